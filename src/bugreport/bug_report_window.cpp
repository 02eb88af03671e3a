#include "bugreport/bug_report_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <memory>

#include "bugreport/mail_message.h"
#include "bugreport/midi_module.h"
#include "bugreport/smtp_control.h"
#include "bugreport/tune_player.h"
#include "platform/registry.h"
#include "settings/settings.h"
#include "ui/app_state.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace quillmap {

const char* const AdresseDestinataire = "bugs@quillmap.example.org";

namespace {

constexpr const char* kSectionInternet = "Internet";
constexpr const char* kServeurSMTP = "ServeurSMTP";
constexpr const char* kAdresse = "Adresse";
constexpr const char* kCleNetscapeConference = "\\Software\\Netscape\\Conference\\CurrentVersion\\User user";
constexpr const char* kCleNetscapeNavigator = "\\SOFTWARE\\Netscape\\Netscape Navigator\\Users";

QString Q(const char* s) { return QString::fromUtf8(s); }

// The shared store while the program runs; a store of our own otherwise
// (inside the IDE, once the library has closed the shared one).
template <class Action>
void AvecRegistre(Action action) {
  if (RegIniFile* store = Registre()) {
    action(*store);
  } else {
    RegIniFile propre(RootKey::CurrentUser, kCleProduit);
    action(propre);
  }
}

// A non-empty text value of a key that is opened, never created.
QString ValeurNetscape(RootKey racine, const char* cle, const char* valeur) {
  Registry r(racine);
  if (!r.OpenKey(cle, false)) return {};
  std::optional<std::string> texte = r.ReadString(valeur);
  return texte ? DeModele(*texte) : QString();
}

// "smtp." and what follows the first "@" of the address (all of it without "@").
QString ServeurDe(const QString& adresse) {
  const qsizetype arobase = adresse.indexOf(QLatin1Char('@'));
  return Q("smtp.") + (arobase < 0 ? adresse : adresse.mid(arobase + 1));
}

// Blanks and control characters off both ends, as the platform's Trim.
QString Rogne(const QString& s) {
  qsizetype debut = 0;
  qsizetype fin = s.size();
  while (debut < fin && s[debut].unicode() <= 32) ++debut;
  while (fin > debut && s[fin - 1].unicode() <= 32) --fin;
  return s.mid(debut, fin - debut);
}

bool AControle(const QString& s) { return ContientControle(s.toStdString()); }

bool EstAscii(const QString& s) {
  for (QChar c : s) {
    if (c.unicode() >= 0x80) return false;
  }
  return true;
}

}  // namespace

TfBugReport::TfBugReport(QWidget* parent) : QDialog(parent) {
  setWindowTitle(Q("Buf report"));
  resize(349, 292);

  Label1 = new QLabel(Q("Please type you bug report below"), this);
  Memo = new QPlainTextEdit(this);
  Memo->setMinimumSize(329, 89);
  Label2 = new QLabel(Q("Then click on Send to send it to me by e-mail"), this);
  Envoyer = new QPushButton(Q("Send"), this);
  Envoyer->setAutoDefault(false);
  connect(Envoyer, &QPushButton::clicked, this, &TfBugReport::EnvoyerClick);
  Label3 = new QLabel(Q("at    ") + Q(AdresseDestinataire), this);
  Annuler = new QPushButton(Q("Cancel"), this);
  Annuler->setAutoDefault(false);
  connect(Annuler, &QPushButton::clicked, this, &TfBugReport::reject);
  Label4 = new QLabel(Q("Your SMTP server :"), this);
  ServeurSMTP = new QComboBox(this);
  ServeurSMTP->setEditable(true);
  ServeurSMTP->setInsertPolicy(QComboBox::NoInsert);
  Label5 = new QLabel(Q("Your e-mail address :"), this);
  email = new QComboBox(this);
  email->setEditable(true);
  email->setInsertPolicy(QComboBox::NoInsert);
  cbCouperLeSon = new QCheckBox(Q("Stop the music !!!"), this);
  connect(cbCouperLeSon, &QCheckBox::clicked, this, &TfBugReport::cbCouperLeSonClick);
  StatusBar = new QStatusBar(this);
  StatusBar->setSizeGripEnabled(false);

  Exorciste = new QTimer(this);
  Exorciste->setInterval(250);
  connect(Exorciste, &QTimer::timeout, this, &TfBugReport::ExorcisteTimer);

  SMTP = new TSMTP(this);
  SMTP->OnError = [this](int numero, const QString& description, bool& annule) {
    pSMTPError(numero, description, annule);
  };
  SMTP->OnStateChanged = [this](int16_t etat) { SMTPStateChanged(etat); };
  SMTP->OnDocInput = [this](const TDocInput& d) { SMTPDocInput(d); };
  SMTP->OnVerify = [this] { SMTPVerify(); };

  auto* envoi = new QHBoxLayout;
  envoi->addWidget(Label2, 1);
  envoi->addWidget(Envoyer);
  auto* adresse = new QHBoxLayout;
  adresse->addWidget(Label3, 1);
  adresse->addWidget(Annuler);
  auto* grille = new QGridLayout;
  grille->addWidget(Label4, 0, 0);
  grille->addWidget(ServeurSMTP, 0, 1);
  grille->addWidget(Label5, 1, 0);
  grille->addWidget(email, 1, 1);
  grille->setColumnStretch(1, 1);
  auto* colonne = new QVBoxLayout(this);
  colonne->addWidget(Label1);
  colonne->addWidget(Memo, 1);
  colonne->addLayout(envoi);
  colonne->addLayout(adresse);
  colonne->addLayout(grille);
  colonne->addWidget(cbCouperLeSon);
  colonne->addWidget(StatusBar);
}

TfBugReport::~TfBugReport() {
  // Destroyed while shown (the program ends): the tune stops all the same.
  if (isVisible()) FormHide();
  if (fBugReport == this) fBugReport = nullptr;
}

void TfBugReport::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!e->spontaneous()) FormShow();  // not at a restore from the task bar
}

void TfBugReport::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  if (!e->spontaneous()) FormHide();
}

void TfBugReport::reject() {
  if (!Annuler->isEnabled()) return;
  QDialog::reject();
}

// ---------------------------------------------------------------------------
// Show and hide

void TfBugReport::FormShow() {
  ServeurSMTP->clear();
  email->clear();
  AvecRegistre([this](RegIniFile& store) {
    const std::string serveur = store.ReadString(kSectionInternet, kServeurSMTP, "#");
    const std::string adresse = store.ReadString(kSectionInternet, kAdresse, "#");
    if (serveur != "#") ServeurSMTP->addItem(DeModele(serveur));
    if (adresse != "#") email->addItem(DeModele(adresse));
  });
  const QString conference = ValeurNetscape(RootKey::CurrentUser, kCleNetscapeConference, "Email");
  if (!conference.isEmpty()) {
    email->addItem(conference);
    ServeurSMTP->addItem(ServeurDe(conference));
  }
  const QString navigator = ValeurNetscape(RootKey::LocalMachine, kCleNetscapeNavigator, "CurrentUser");
  if (!navigator.isEmpty()) {
    ServeurSMTP->addItem(ServeurDe(navigator));
    email->addItem(navigator);
  }
  for (QComboBox* liste : {ServeurSMTP, email}) {
    if (liste->count() > 0) {
      liste->setCurrentIndex(0);
    } else {
      liste->setEditText(QString());
    }
  }

  OuvreMidi();
  if (MidiOK()) {
    // A user who stopped the music finds it stopped, as the box says.
    if (!cbCouperLeSon->isChecked()) Exorciste->start();
    cbCouperLeSon->setVisible(true);
  } else {
    Exorciste->stop();
    cbCouperLeSon->setVisible(false);
    // No device is no news; synthesisers that cannot even be reached are.
    const std::string raison = SynthesiseursInaccessibles();
    if (!raison.empty()) StatusBar->showMessage(Q("The tune cannot start: ") + QString::fromUtf8(raison));
  }
}

void TfBugReport::FormHide() {
  Exorciste->stop();
  FermeMidi();
}

void TfBugReport::cbCouperLeSonClick() {
  if (cbCouperLeSon->isChecked()) {
    Exorciste->stop();
  } else {
    Exorciste->start();
  }
}

void TfBugReport::ExorcisteTimer() { Exorciste->setInterval(PlayStep()); }

// ---------------------------------------------------------------------------
// Sending

template <class Condition>
void TfBugReport::Attends(Condition fini) {
  for (;;) {
    if (fini()) return;
    if (SMTP->Busy()) {
      // The control's time-out guarantees an event while it is busy.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      continue;
    }
    QCoreApplication::processEvents();
    if (!fini() && !SMTP->Busy()) return;  // nothing left that could change it
  }
}

void TfBugReport::EnvoyerClick() {
  Envoyer->setEnabled(false);
  Annuler->setEnabled(false);
  std::shared_ptr<void> reactive(nullptr, [this](void*) {
    Envoyer->setEnabled(true);
    Annuler->setEnabled(true);
  });

  const QString serveur = ServeurSMTP->currentText();
  const QString adresse = email->currentText();
  if (serveur.isEmpty()) {
    Dialogs().Message(this, QMessageBox::NoIcon, Q("Quillmap"), Q("You must give the address of your SMTP server."),
                      QMessageBox::Ok);
    return;
  }
  if (adresse.isEmpty()) {
    Dialogs().Message(this, QMessageBox::NoIcon, Q("Quillmap"), Q("You must give you e-mail adress."),
                      QMessageBox::Ok);
    return;
  }
  // A line break would end a header or a command early, and what follows
  // would be read as another one.
  if (AControle(serveur) || AControle(adresse)) {
    Dialogs().Message(this, QMessageBox::NoIcon, Q("Quillmap"),
                      AControle(serveur)
                          ? Q("The SMTP server cannot hold line breaks or other control characters.")
                          : Q("The e-mail address cannot hold line breaks or other control characters."),
                      QMessageBox::Ok);
    return;
  }
  AvecRegistre([&](RegIniFile& store) {
    store.WriteString(kSectionInternet, kServeurSMTP, VersModele(serveur));
    store.WriteString(kSectionInternet, kAdresse, VersModele(adresse));
  });

  if (SMTP->State() == TSMTP::Connecte && SMTP->RemoteHost != serveur) {
    // The user chose another server since the connection was made.
    SMTP->Quit();
  }
  switch (SMTP->State()) {
    case TSMTP::Connecte:
      SMTP->Reset();
      break;
    case TSMTP::Deconnecte:
      SMTP->RemoteHost = serveur;
      Erreur = false;
      SMTP->Connect();
      break;
    default:
      break;
  }
  Attends([this] { return SMTP->State() == TSMTP::Connecte || Erreur; });
  Attends([this] { return !SMTP->Busy(); });
  if (SMTP->State() != TSMTP::Connecte) {
    MontreErreur(Q("Not connected to SMTP server"));
    return;
  }

  Verifie = false;
  Erreur = false;
  SMTP->Verify(Q(AdresseDestinataire));
  Attends([this] { return !SMTP->Busy(); });
  if (Verifie && !Erreur) {
    Dialogs().Message(this, QMessageBox::Information, Q("Quillmap"), Q("Your bug-report has been sent."),
                      QMessageBox::Ok);
    done(QDialog::Accepted);
  } else if (!Erreur) {
    MontreErreur(Q("Incorrect address format"));
  }
  // An error on the way was shown as it came; the report stays for another try.
}

void TfBugReport::SMTPVerify() {
  EnvoieMessage();
  Verifie = true;
}

void TfBugReport::EnvoieMessage() {
  PrepareEntetes();
  SMTP->SendDoc(QVariant(), SMTP->DocInput().Headers, Memo->toPlainText(), QString(), QString());
}

void TfBugReport::PrepareEntetes() {
  THeaders& entetes = SMTP->DocInput().Headers;
  const QString adresse = email->currentText();
  // The system's formats, written with plain digits: a header is ASCII.
  const QLocale systeme = QLocale::system();
  const QString quand = QLocale::c().toString(
      QDateTime::currentDateTime(),
      systeme.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') + systeme.timeFormat(QLocale::LongFormat));
  entetes.Clear();
  entetes.Add(Q("To"), Q(AdresseDestinataire));
  entetes.Add(Q("From"), adresse);
  entetes.Add(Q("CC"), QString());
  entetes.Add(Q("Subject"), Q("Bug-Quillmap"));
  entetes.Add(Q("Message-Id"),
              QStringLiteral("%1_%2_%3").arg(QGuiApplication::applicationDisplayName(), quand, adresse));
  // The charset the text needs, so that accents arrive as they were typed.
  entetes.Add(Q("Content-Type"), EstAscii(Memo->toPlainText()) ? Q("text/plain; charset=US-ASCII")
                                                                : Q("text/plain; charset=UTF-8"));
}

// ---------------------------------------------------------------------------
// The control's events

void TfBugReport::SMTPStateChanged(int16_t etat) {
  const QString hote = SMTP->RemoteHost;
  switch (etat) {
    case TSMTP::Connexion: StatusBar->showMessage(QStringLiteral("Connecting to SMTP server: %1...").arg(hote)); break;
    case TSMTP::Resolution: StatusBar->showMessage(Q("Resolving Host")); break;
    case TSMTP::HoteResolu: StatusBar->showMessage(Q("Host Resolved")); break;
    case TSMTP::Connecte: StatusBar->showMessage(Q("Connected to SMTP server: ") + hote); break;
    case TSMTP::Deconnexion:
      StatusBar->showMessage(QStringLiteral("Disconnecting from SMTP server: %1...").arg(hote));
      break;
    case TSMTP::Deconnecte: StatusBar->showMessage(Q("Disconnected from SMTP server: ") + hote); break;
    default: break;
  }
  StatusBar->repaint();
}

void TfBugReport::SMTPDocInput(const TDocInput& d) {
  switch (d.State) {
    case TDocInput::Debut: StatusBar->showMessage(Q("Initialize document transfer")); break;
    case TDocInput::EnTetes: StatusBar->showMessage(Q("Sending headers")); break;
    case TDocInput::Donnees:
      if (d.BytesTotal > 0) {
        StatusBar->showMessage(QString::asprintf("Sending data: %d of %d bytes (%d%%)",
                                                 static_cast<int>(std::lround(d.BytesTransferred)),
                                                 static_cast<int>(std::lround(d.BytesTotal)),
                                                 static_cast<int>(std::lround(d.BytesTransferred / d.BytesTotal * 100))));
      } else {
        StatusBar->showMessage(Q("Sending..."));
      }
      break;
    case TDocInput::Fin:
      if (Erreur) {
        StatusBar->showMessage(Q("Broken transfer"));
      } else {
        StatusBar->showMessage(QString::asprintf("Mail sent to %s (%d bytes of data)", AdresseDestinataire,
                                                 static_cast<int>(std::lround(d.BytesTransferred))));
      }
      break;
    default: break;
  }
  StatusBar->repaint();
}

void TfBugReport::pSMTPError(int numero, const QString& description, bool& annule_affichage) {
  Erreur = true;
  annule_affichage = true;
  QString details;
  const TErreursSMTP& erreurs = SMTP->Errors();
  for (int i = 1; i <= erreurs.Count(); ++i) details += QStringLiteral("\r(%1)").arg(erreurs.Item(i).Description);
  MontreErreur(QStringLiteral("%1 - %2%3").arg(QString::number(numero), description, Rogne(details)));
}

void TfBugReport::MontreErreur(const QString& texte) {
  Dialogs().Message(this, QMessageBox::Critical, Q("Error"), texte, QMessageBox::Ok);
}

}  // namespace quillmap
