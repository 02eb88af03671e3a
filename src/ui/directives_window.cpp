#include "ui/directives_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

#include "analysis/targets.h"
#include "platform/hooks.h"
#include "settings/directive_options.h"
#include "ui/app_state.h"
#include "ui/app_windows.h"
#include "ui/dialog_service.h"
#include "ui/directory_window.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

void Erreur(QWidget* parent, const QString& texte) {
  Dialogs().Message(parent, QMessageBox::Warning, QStringLiteral("Quillmap"), texte, QMessageBox::Ok, true);
}

}  // namespace

TfDirectives::TfDirectives(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Conditional compilation"));
  resize(560, 520);

  Cible = new QComboBox(this);
  Cible->addItem(QStringLiteral("(none)"), QString());
  for (const TCible& c : Cibles()) {
    Cible->addItem(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(c.Nom), QString::fromLatin1(c.Description)),
                   QString::fromLatin1(c.Nom));
  }
  Definis = new QLineEdit(this);
  Definis->setPlaceholderText(QStringLiteral("DEBUG;USE_CACHE"));
  Indefinis = new QLineEdit(this);
  Inclusions = new QListWidget(this);
  bAjouter = new QPushButton(QStringLiteral("&Add..."), this);
  bSupprimer = new QPushButton(QStringLiteral("&Remove"), this);
  Etat = new QLabel(this);
  Etat->setWordWrap(true);
  Symboles = new QPlainTextEdit(this);
  Symboles->setReadOnly(true);
  bOK = new QPushButton(QStringLiteral("OK"), this);
  bOK->setDefault(true);
  bAnnuler = new QPushButton(QStringLiteral("Cancel"), this);

  auto* champs = new QFormLayout;
  champs->addRow(QStringLiteral("&Compiler:"), Cible);
  champs->addRow(QStringLiteral("&Define:"), Definis);
  champs->addRow(QStringLiteral("&Undefine:"), Indefinis);
  auto* boutonsInclusions = new QVBoxLayout;
  boutonsInclusions->addWidget(bAjouter);
  boutonsInclusions->addWidget(bSupprimer);
  boutonsInclusions->addStretch();
  auto* inclusions = new QHBoxLayout;
  inclusions->addWidget(Inclusions, 1);
  inclusions->addLayout(boutonsInclusions);
  champs->addRow(QStringLiteral("&Include folders:"), inclusions);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(bOK);
  bas->addWidget(bAnnuler);
  auto* colonne = new QVBoxLayout(this);
  colonne->addLayout(champs);
  colonne->addWidget(Etat);
  colonne->addWidget(new QLabel(QStringLiteral("Symbols every unit starts with:"), this));
  colonne->addWidget(Symboles, 1);
  colonne->addLayout(bas);

  connect(Cible, &QComboBox::currentIndexChanged, this, &TfDirectives::MontreSymboles);
  connect(Definis, &QLineEdit::textChanged, this, &TfDirectives::MontreSymboles);
  connect(Indefinis, &QLineEdit::textChanged, this, &TfDirectives::MontreSymboles);
  connect(bAjouter, &QPushButton::clicked, this, &TfDirectives::bAjouterClick);
  connect(bSupprimer, &QPushButton::clicked, this, &TfDirectives::bSupprimerClick);
  connect(bOK, &QPushButton::clicked, this, &TfDirectives::OKClick);
  connect(bAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

TfDirectives::~TfDirectives() {
  if (fDirectives == this) fDirectives = nullptr;
}

void TfDirectives::Relit() {
  ChargeOptionsDirectives();
  const TOptionsDirectives& o = OptionsDirectives();
  const TCible* cible = TrouveCible(o.Cible);
  Cible->setCurrentIndex(cible ? Cible->findData(QString::fromLatin1(cible->Nom)) : 0);
  Definis->setText(DeModele(JoinsListe(o.Definis)));
  Indefinis->setText(DeModele(JoinsListe(o.Indefinis)));
  Inclusions->clear();
  for (const std::string& d : o.Inclusions) Inclusions->addItem(DeModele(d));
  MontreSymboles();
}

TOptionsDirectives TfDirectives::Options() const {
  TOptionsDirectives o;
  o.Cible = VersModele(Cible->currentData().toString());
  o.Definis = DecoupeListe(VersModele(Definis->text()));
  o.Indefinis = DecoupeListe(VersModele(Indefinis->text()));
  for (int i = 0; i < Inclusions->count(); ++i) o.Inclusions.push_back(VersModele(Inclusions->item(i)->text()));
  return o;
}

void TfDirectives::MontreSymboles() {
  const TOptionsDirectives o = Options();
  Etat->setText(o.Active() ? QStringLiteral("The directives are evaluated and include files are read, as the "
                                            "compiler does.")
                           : QStringLiteral("Nothing is given: every branch of the conditional directives is "
                                            "read, and include files are not followed."));
  QStringList noms;
  if (o.Active()) {
    for (const std::string& s : SymbolesDeDepart(o).Noms()) noms << DeModele(s);
  }
  Symboles->setPlainText(noms.join(QStringLiteral(" ")));
}

void TfDirectives::OKClick() {
  const TOptionsDirectives o = Options();
  const std::string erreur = VerifieOptionsDirectives(o);
  if (!erreur.empty()) {
    Erreur(this, DeModele(erreur));
    return;
  }
  OptionsDirectives() = o;
  try {
    SauveOptionsDirectives();
  } catch (const std::exception& e) {
    // The options hold for this run all the same.
    Avertissement(e.what());
  }
  accept();
}

void TfDirectives::bAjouterClick() {
  TfRepertoire* repertoire = FenetreRepertoire();
  if (repertoire == nullptr) return;
  std::string dossier;
  if (QListWidgetItem* courant = Inclusions->currentItem()) dossier = VersModele(courant->text());
  try {
    if (!repertoire->Execute(QStringLiteral("Include folder"), dossier)) return;
  } catch (const std::exception& e) {
    Erreur(this, QString::fromUtf8(e.what()));
    return;
  }
  Inclusions->addItem(DeModele(dossier));
  Inclusions->setCurrentRow(Inclusions->count() - 1);
}

void TfDirectives::bSupprimerClick() { delete Inclusions->takeItem(Inclusions->currentRow()); }

}  // namespace quillmap
