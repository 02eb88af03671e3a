/*
 * Keeps a window of check boxes in step with the disk. A one-second timer calls Refresh, which
 * reads the registry, the profile file, the Lazarus options and the link files, and sets the boxes
 * to match. A click goes the other way: its handler writes or removes the item, and a later
 * refresh confirms or corrects the box. Both directions share Busy, since setting a box from code
 * runs the same handler as a click. They also share reg_, which moves from key to key, so a key
 * must be opened just before it is used.
 */
#include "install/install_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <QCheckBox>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "install/lazarus_tools.h"
#include "install/transfer_list.h"
#include "platform/desktop_entry.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/profile_file.h"
#include "ui/dialog_service.h"
#include "ui/directory_window.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

constexpr const char* kCleDelphi = "\\Software\\Borland\\Delphi\\";
constexpr const char* kCleBrannoch = "\\Software\\Brannoch";
// Lies under kCleBrannoch: FormDestroy deletes this key first, then the parent if no other subkey
// is left there.
constexpr const char* kCleProduit = "\\Software\\Brannoch\\Quillmap";
constexpr const char* kCleDisque = "\\Software\\Brannoch\\Quillmap\\Disque";
constexpr const char* kDescriptionLien = "truc";

QString Titre() { return QStringLiteral("Quillmap's Installer/Uninstaller"); }

// Something (a file or a folder) is at chemin, a system path.
bool CheminExiste(const std::string& chemin) {
  // stat follows symbolic links, so a link whose target is gone counts as absent. An empty path is
  // answered without asking the system.
  struct stat st;
  return !chemin.empty() && ::stat(chemin.c_str(), &st) == 0;
}

// The same for p, a model name, spelt exactly so.
bool Existe(const std::string& p) { return !p.empty() && CheminExiste(NomSysteme(p)); }

// Stricter than Existe: a folder of that name does not count, since the product's files must be
// regular ones.
bool FichierPresent(const std::string& p) {
  struct stat st;
  return !p.empty() && ::stat(NomSysteme(p).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A memo as the window shows its notes: text without a frame, not
// editable, sized to its lines.
QPlainTextEdit* Memo(const QStringList& lignes, QWidget* parent, const QFont& police = QFont()) {
  auto* memo = new QPlainTextEdit(lignes.join(QLatin1Char('\n')), parent);
  memo->setFont(police);
  memo->setReadOnly(true);
  memo->setFrameShape(QFrame::NoFrame);
  memo->setFocusPolicy(Qt::NoFocus);
  memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lines do not wrap and the scroll bars are off, so the widget must be wide enough for its
  // longest line and tall enough for them all, or text would be cut. With Qt's usual document
  // margin of 4, marges is 2 * 4 + 4 = 12, and a two-line memo is two line spacings plus 12 high.
  const QFontMetrics mesure(police);
  int largeur = 0;
  for (const QString& l : lignes) largeur = std::max(largeur, mesure.horizontalAdvance(l));
  const int marges = 2 * int(memo->document()->documentMargin()) + 4;
  memo->setMinimumWidth(largeur + marges);
  memo->setFixedHeight(int(lignes.size()) * mesure.lineSpacing() + marges);
  return memo;
}

// Busy for the life of the object, then as it was: a handler that the
// refresh runs leaves the refresh's own flag in place.
class Occupe {
 public:
  explicit Occupe(bool& busy) : busy_(busy), avant_(busy) { busy_ = true; }
  ~Occupe() { busy_ = avant_; }

 private:
  // A reference to the caller's flag, which must therefore outlive the guard.
  bool& busy_;
  bool avant_;
};

}  // namespace

// ---------------------------------------------------------------------------

CircleShape::CircleShape(QWidget* parent) : QWidget(parent) { setFixedSize(7, 7); }

void CircleShape::SetCouleur(const QColor& c) {
  couleur_ = c;
  // Only schedules a repaint; paintEvent then draws with the colour stored above.
  update();
}

void CircleShape::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::black);
  p.setBrush(couleur_);
  // The half-pixel inset keeps the one-pixel outline inside the widget: on the 7 by 7 square the
  // ellipse runs from 0.5 to 6.5, and the pen covers 0 to 7.
  p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

// ---------------------------------------------------------------------------

TfInstall::TfInstall(const QString& installDir, const QString& installeur, TfRepertoire& repertoire,
                     QWidget* parent)
    : QWidget(parent), repertoire_(repertoire) {
  setWindowTitle(Titre());
  resize(391, 480);
  // The order matters: the layout and the connections need the controls to exist, FormCreate
  // derives its paths from InstallDir, and its first refresh sets boxes whose handlers are already
  // connected. The timer starts last, once there is a state to refresh.
  CreeControles();
  DisposeControles();
  RelieEvenements();
  InstallDir = VersModeleNom(installDir);
  // Later paths are made by plain concatenation, so the slash must be there: "/opt/q/bin" becomes
  // "/opt/q/bin/", and ProgramFile "/opt/q/bin/quillmap".
  if (InstallDir.empty() || InstallDir.back() != '/') InstallDir += '/';
  InstallerFile = VersModeleNom(installeur);
  FormCreate();
  TimerExpert->start();
}

void TfInstall::CreeControles() {
  Memo1 = Memo({QStringLiteral("This installer doesn't copy any files. it only allows you :"),
                QStringLiteral("\u2022 to add or remove entries in the registry"),
                QStringLiteral("\u2022 to add or remove shortcuts in Start Menu"), QString(),
                QStringLiteral("To  install or modify installation, check or uncheck all the checkboxes "),
                QStringLiteral("you want and click on OK."),
                QStringLiteral("To uninstalll all: uncheck every checkbox. Then, you can delete"),
                QStringLiteral("the files of Quillmap.")},
               this, QFont(QStringLiteral("Arial"), 8));
  QPalette fond = Memo1->palette();
  // Gives the text area the button colour, so that the note does not stand out as an input field.
  fond.setColor(QPalette::Base, fond.color(QPalette::Button));
  Memo1->setPalette(fond);

  LED = new CircleShape(this);
  Label1 = new QLabel(QStringLiteral("Automatic reading of the registry"), this);

  Experts = new QGroupBox(QStringLiteral("Experts"), this);
  D2 = new QCheckBox(QStringLiteral("for Delphi 2"), Experts);
  D3 = new QCheckBox(QStringLiteral("for Delphi 3"), Experts);
  Memo2 = Memo({QStringLiteral("Installation of expert variants in "), QStringLiteral("Delphi in menu View / Quillmap")},
               Experts);

  Programme = new QGroupBox(QStringLiteral("Program"), this);
  OD1 = new QCheckBox(QStringLiteral("Tool in Delphi 1"), Programme);
  OD2 = new QCheckBox(QStringLiteral("Tool in Delphi 2"), Programme);
  OD3 = new QCheckBox(QStringLiteral("Tool in Delphi 3"), Programme);
  ODLazarus = new QCheckBox(QStringLiteral("Tool in Lazarus"), Programme);
  Memo3 = Memo({QStringLiteral("Installation of program variant in "), QStringLiteral("Delphi in Tools/Quillmap menu ")},
               Programme);

  cbGroupe = new QCheckBox(QStringLiteral("Quillmap group in Start/Programs menu"), this);
  Groupe = new QGroupBox(QStringLiteral("Group in Start/Programs menu"), this);
  cbQuillmap = new QCheckBox(QStringLiteral("Shortcut to Quillmap"), Groupe);
  cbAide = new QCheckBox(QStringLiteral("Shortcut to Quillmap Help"), Groupe);
  cbPlenum = new QCheckBox(QStringLiteral("Shortcut to Plenum Help"), Groupe);
  cbInstall = new QCheckBox(QStringLiteral("Shortcut to this installer / uninstaller"), Groupe);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setDefault(true);
}

void TfInstall::DisposeControles() {
  // Top to bottom: the notes, the LED, the experts, the tools, the group.
  auto* ligneLed = new QHBoxLayout;
  ligneLed->addWidget(LED);
  ligneLed->addWidget(Label1);
  ligneLed->addStretch();
  auto* experts = new QHBoxLayout(Experts);
  auto* casesExperts = new QVBoxLayout;
  casesExperts->addWidget(D2);
  casesExperts->addWidget(D3);
  casesExperts->addStretch();
  experts->addLayout(casesExperts);
  // The stretch of 1 hands the spare width to the note, while the boxes keep their natural width.
  experts->addWidget(Memo2, 1, Qt::AlignTop);
  auto* programme = new QHBoxLayout(Programme);
  auto* casesOutils = new QVBoxLayout;
  for (QCheckBox* c : {OD1, OD2, OD3, ODLazarus}) casesOutils->addWidget(c);
  casesOutils->addStretch();
  programme->addLayout(casesOutils);
  programme->addWidget(Memo3, 1, Qt::AlignTop);
  auto* groupe = new QVBoxLayout(Groupe);
  for (QCheckBox* c : {cbQuillmap, cbAide, cbPlenum, cbInstall}) groupe->addWidget(c);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(BitBtn1);
  auto* tout = new QVBoxLayout(this);
  tout->addWidget(Memo1);
  tout->addLayout(ligneLed);
  tout->addWidget(Experts);
  tout->addWidget(Programme);
  tout->addWidget(cbGroupe);
  tout->addWidget(Groupe);
  // Takes up the height left when the refresh hides a group, so the OK button stays at the bottom.
  tout->addStretch();
  tout->addLayout(bas);
}

void TfInstall::RelieEvenements() {
  // A box's handler runs at every change of the box, the window's own
  // changes included, as the platform's click event does.
  const auto relie = [this](QCheckBox* c, void (TfInstall::*handler)()) {
    // toggled is emitted only when the state really changes: a refresh that finds everything as
    // before runs no handler.
    connect(c, &QCheckBox::toggled, this, [this, handler] { (this->*handler)(); });
  };
  relie(D2, &TfInstall::D2Click);
  relie(D3, &TfInstall::D3Click);
  relie(OD1, &TfInstall::OD1Click);
  relie(OD2, &TfInstall::OD2Click);
  relie(OD3, &TfInstall::OD3Click);
  relie(ODLazarus, &TfInstall::ODLazarusClick);
  relie(cbGroupe, &TfInstall::cbGroupeClick);
  relie(cbQuillmap, &TfInstall::cbQuillmapClick);
  relie(cbAide, &TfInstall::cbAideClick);
  relie(cbPlenum, &TfInstall::cbPlenumClick);
  relie(cbInstall, &TfInstall::cbInstallClick);
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

  TimerExpert = new QTimer(this);
  TimerExpert->setInterval(1000);
  connect(TimerExpert, &QTimer::timeout, this, [this] { TimerExpertTimer(); });
}

// Runs before the QWidget base destroys the child widgets, so FormDestroy can still read the
// boxes.
TfInstall::~TfInstall() { FormDestroy(); }

void TfInstall::FormCreate() {
  reg_ = Registry(RootKey::CurrentUser);
  ini_ = std::make_unique<TIniFile>("Delphi.INI");

  ProgramFile = InstallDir + "quillmap";
  // With InstallDir "/opt/q/bin/", the path given to ExpandeChemin is
  // "/opt/q/bin/../lib/quillmap/libQuillmap_Expert2.so", that is, the lib folder beside bin.
  Expert2File = ExpandeChemin(InstallDir + "../lib/quillmap/libQuillmap_Expert2.so");
  Expert3File = ExpandeChemin(InstallDir + "../lib/quillmap/libQuillmap_Expert.so");
  HelpFile = ExpandeChemin(InstallDir + "../share/doc/quillmap/manual/index.html");
  PlenumHelpFile = ExpandeChemin(InstallDir + "../share/doc/plenum/index.html");
  // Tested once, here. The refreshes reuse these flags, so a product file that appears or vanishes
  // while the window is open changes nothing until the next start.
  ProgramExiste = FichierPresent(ProgramFile);
  Expert2Existe = FichierPresent(Expert2File);
  Expert3Existe = FichierPresent(Expert3File);
  HelpExiste = FichierPresent(HelpFile);
  PlenumHelpExiste = FichierPresent(PlenumHelpFile);
  LazarusFile = FichierOptionsLazarus();

  AssureDossiersShell();
  {
    // A Registry of its own, so that reg_ is not moved. A missing key or value gives an empty
    // folder name.
    Registry shell(RootKey::CurrentUser);
    ProgramsFolder = shell.OpenKey(kCleShellFolders, false) ? shell.ReadString("Programs").value_or("") : "";
  }
  try {
    reg_.OpenKey(kCleDisque, true);
    // Takes up the group folder that FormDestroy recorded in an earlier run. A missing value or a
    // failed read means no group.
    GroupDir = reg_.ReadString("Repertoire_Raccourcis").value_or("");
  } catch (const std::exception&) {
    GroupDir.clear();
  }
  // Must follow the choice of GroupDir and precede the refresh, which looks for the links at these
  // paths.
  CalculeLiens();
  Refresh();
}

void TfInstall::CalculeLiens() {
  // Without a group there is nowhere to put a link: never the file system's
  // root.
  const auto lien = [this](const char* nom) { return GroupDir.empty() ? std::string() : GroupDir + "/" + nom; };
  // With GroupDir "/m/Quillmap" this is "/m/Quillmap/Quillmap.desktop". The paths are not kept in
  // step by themselves: a change of GroupDir has to be followed by a call to this method.
  LienQuillmap = lien("Quillmap.desktop");
  LienAide = lien("Help on Quillmap.desktop");
  LienPlenum = lien("Help on Plenum.desktop");
  LienInstall = lien("Installer-Uninstaller.desktop");
}

// ---------------------------------------------------------------------------
// The refresh

void TfInstall::Refresh() {
  // A timer tick that arrives while cbGroupeClick is at work is dropped here; otherwise it would
  // reset the very boxes being handled.
  if (Busy) return;
  Busy = true;
  // A store that cannot be read shows its items as not installed; the
  // other items are read all the same.
  for (void (TfInstall::*etape)() :
       {&TfInstall::RafraichitExperts, &TfInstall::RafraichitOutils, &TfInstall::RafraichitRaccourcis}) {
    try {
      (this->*etape)();
    } catch (const std::exception&) {
    }
  }
  const QColor face = palette().color(QPalette::Button);
  // The LED blinks as a sign of life, changing at each completed refresh: from its initial white
  // to the window's button colour, then red, then the button colour again.
  LED->SetCouleur(LED->Couleur() == face ? QColor(Qt::red) : face);
  Busy = false;
}

void TfInstall::RafraichitExperts() {
  const auto expert = [this](QCheckBox* box, const char* version, const char* valeur, bool existe) {
    // The box is offered when that Delphi has an Experts key and the library was found at start.
    // reg_ stays on the key for the read below.
    const bool present = reg_.OpenKey(std::string(kCleDelphi) + version + "\\Experts", false) && existe;
    box->setVisible(present);
    if (!present) return;
    std::optional<std::string> fichier = reg_.ReadString(valeur);
    // Checked when the value names a file that exists, whichever it is; the path is not compared
    // with the product's own library.
    box->setChecked(fichier && FichierExiste(*fichier));
  };
  expert(D3, "3.0", "Quillmap_Expert", Expert3Existe);
  expert(D2, "2.0", "Quillmap_Expert2", Expert2Existe);
  // isHidden tells what was set on the box itself. isVisible would also depend on the parents, and
  // would be false for both boxes while the window is not yet shown.
  Experts->setVisible(!D2->isHidden() || !D3->isHidden());
}

void TfInstall::RafraichitOutils() {
  Programme->setVisible(ProgramExiste);
  if (!ProgramExiste) return;
  // "#" cannot be a count, so it tells a missing entry from an empty list: "Count=0" gives "0" and
  // the box is shown, no Count gives "#" and it is hidden.
  const bool delphi1 = ini_->ReadString("Transfer", "Count", "#") != "#";
  OD1->setVisible(delphi1);
  if (delphi1) {
    IniTransferList liste(*ini_);
    OD1->setChecked(EntreePresente(liste, ProgramFile));
  }
  for (auto [box, version] : {std::pair{OD2, "2.0"}, std::pair{OD3, "3.0"}}) {
    const bool present = reg_.OpenKey(std::string(kCleDelphi) + version + "\\Transfer", false);
    box->setVisible(present);
    if (present) {
      // The list receives no key name: it works on the one reg_ has just opened, so nothing may
      // move reg_ in between.
      RegistryTransferList liste(reg_);
      box->setChecked(EntreePresente(liste, ProgramFile));
    }
  }
  // Lazarus has been set up for this user once its options file exists.
  const bool lazarus = CheminExiste(LazarusFile);
  ODLazarus->setVisible(lazarus);
  if (lazarus) {
    bool present = false;
    try {
      // The path is converted because the options file is compared as UTF-8: an e acute is the
      // byte E9 in ProgramFile but C3 A9 there. A file that cannot be read or parsed leaves the
      // box visible and unchecked.
      present = OutilLazarusPresent(LazarusFile, Cp1252ToUtf8(ProgramFile));
    } catch (const IoError&) {
    }
    ODLazarus->setChecked(present);
  }
}

void TfInstall::RafraichitRaccourcis() {
  if (GroupDir.empty()) {
    cbGroupe->setChecked(false);
    Groupe->hide();
    return;
  }
  // The folder itself decides: if it was deleted by other means, the box is cleared and the
  // shortcuts are hidden, though GroupDir keeps its path.
  cbGroupe->setChecked(Existe(GroupDir));
  Groupe->setVisible(cbGroupe->isChecked());
  if (!cbGroupe->isChecked()) return;
  const auto raccourci = [](QCheckBox* box, bool offert, const std::string& lien) {
    box->setVisible(offert);
    // Looks for the link file alone, without reading its target. A change made here runs
    // ClicRaccourci, which does not stop on Busy.
    if (offert) box->setChecked(Existe(lien));
  };
  raccourci(cbQuillmap, ProgramExiste, LienQuillmap);
  raccourci(cbAide, HelpExiste, LienAide);
  raccourci(cbPlenum, PlenumHelpExiste, LienPlenum);
  raccourci(cbInstall, true, LienInstall);
}

// ---------------------------------------------------------------------------
// The experts and the tools

void TfInstall::D2Click() { ClicExpert(D2, "2.0", "Quillmap_Expert2", Expert2File); }
void TfInstall::D3Click() { ClicExpert(D3, "3.0", "Quillmap_Expert", Expert3File); }

void TfInstall::ClicExpert(QCheckBox* box, const char* version, const char* valeur, const std::string& fichier) {
  if (Busy) return;
  try {
    // The installer never makes an Experts key: without one, that Delphi is
    // not there.
    if (!reg_.OpenKey(std::string(kCleDelphi) + version + "\\Experts", false)) {
      Message(QStringLiteral("Delphi %1 doesn't seem to be installed.").arg(QLatin1String(version)));
      return;
    }
    // The box has already changed when its handler runs, so its state is what the user asks for.
    // If the write fails, the next refresh puts the box back to what the registry holds.
    if (box->isChecked()) {
      reg_.WriteString(valeur, fichier);
    } else {
      reg_.DeleteValue(valeur);
    }
  } catch (const std::exception& e) {
    Erreur(e);
  }
}

void TfInstall::OD1Click() {
  if (Busy) return;
  try {
    // Tested again at the click, since the profile may have changed after the last refresh.
    if (ini_->ReadString("Transfer", "Count", "#") == "#") {
      Message(QStringLiteral("Delphi 1.0 doesn't seem to be installed."));
      return;
    }
    IniTransferList liste(*ini_);
    if (OD1->isChecked()) {
      InstalleEntree(liste, ProgramFile);
    } else {
      RetireEntree(liste, ProgramFile);
    }
  } catch (const std::exception& e) {
    Erreur(e);
  }
}

void TfInstall::OD2Click() { ClicOutilRegistre(OD2, "2.0"); }
void TfInstall::OD3Click() { ClicOutilRegistre(OD3, "3.0"); }

void TfInstall::ClicOutilRegistre(QCheckBox* box, const char* version) {
  if (Busy) return;
  try {
    // False is taken to mean that this Delphi is absent; other failures arrive as exceptions.
    if (!EditeOutilRegistre(version, ProgramFile, box->isChecked())) {
      Message(QStringLiteral("Delphi %1 doesn't seem to be installed.").arg(QLatin1String(version)));
    }
  } catch (const std::exception& e) {
    Erreur(e);
  }
}

void TfInstall::ODLazarusClick() {
  if (Busy) return;
  try {
    if (!CheminExiste(LazarusFile)) {
      Message(QStringLiteral("Lazarus doesn't seem to be installed."));
      return;
    }
    if (ODLazarus->isChecked()) {
      // Must be the same converted text that the refresh searches for: entries are matched by
      // exact comparison of the path, so another spelling would be added but never found again.
      InstalleOutilLazarus(LazarusFile, Cp1252ToUtf8(ProgramFile));
    } else {
      RetireOutilLazarus(LazarusFile, Cp1252ToUtf8(ProgramFile));
    }
  } catch (const std::exception& e) {
    Erreur(e);
  }
}

// ---------------------------------------------------------------------------
// The group and its shortcuts

void TfInstall::cbGroupeClick() {
  if (Busy) return;
  // Held until the end, so that the setChecked calls below do not start this handler again and no
  // refresh steps in halfway.
  Busy = true;
  try {
    if (cbGroupe->isChecked()) {
      std::string parent = ProgramsFolder;
      bool choisi = false;
      try {
        // parent goes in as the folder to start from and is read back as the one chosen.
        choisi = repertoire_.Execute(QStringLiteral("Where putting Quillmap group ?"), parent);
      } catch (const IoError& e) {
        // The programs folder named in the registry is gone: the list
        // cannot open on it.
        Erreur(e);
      }
      if (choisi) {
        // A choice of "/home/u/menu" gives the group "/home/u/menu/Quillmap".
        if (parent.empty() || parent.back() != '/') parent += '/';
        GroupDir = parent + "Quillmap";
        // An existing folder serves as it is; one that cannot be made shows
        // as no group at the refresh.
        ::mkdir(NomSysteme(GroupDir).c_str(), 0777);
      } else {
        GroupDir.clear();
        cbGroupe->setChecked(false);
      }
      CalculeLiens();
    } else {
      for (auto [box, lien] : {std::pair{cbQuillmap, LienQuillmap}, std::pair{cbAide, LienAide},
                               std::pair{cbPlenum, LienPlenum}, std::pair{cbInstall, LienInstall}}) {
        if (!box->isChecked()) continue;
        // The links go before the folder, because rmdir refuses a folder that still holds files.
        if (!lien.empty()) ::unlink(NomSysteme(lien).c_str());
        // This runs ClicRaccourci within this handler. It finds the link already gone, its guard
        // puts Busy back to true, and its Refresh returns at once.
        box->setChecked(false);
      }
      // Only an empty folder goes: a file of someone else's keeps it.
      if (!GroupDir.empty()) ::rmdir(NomSysteme(GroupDir).c_str());
      // Forgotten even when the folder stays because of other files; otherwise the refresh would
      // find it and check the box again.
      GroupDir.clear();
      CalculeLiens();
    }
  } catch (const std::exception& e) {
    Erreur(e);
  }
  // Has to come before the call, as Refresh does nothing while Busy is set.
  Busy = false;
  Refresh();
}

void TfInstall::cbQuillmapClick() { ClicRaccourci(cbQuillmap, LienQuillmap, ProgramFile); }
void TfInstall::cbAideClick() { ClicRaccourci(cbAide, LienAide, HelpFile); }
void TfInstall::cbPlenumClick() { ClicRaccourci(cbPlenum, LienPlenum, PlenumHelpFile); }
void TfInstall::cbInstallClick() { ClicRaccourci(cbInstall, LienInstall, InstallerFile); }

void TfInstall::ClicRaccourci(QCheckBox* box, const std::string& lien, const std::string& cible) {
  {
    // The inner block ends the guard before the Refresh below. After a user's click Busy is false
    // again and the refresh runs; when the change came from a refresh, Busy is still true and that
    // call returns, so the two do not recurse.
    Occupe occupe(Busy);
    // Without a group the link path is empty: nothing is written or removed, and the refresh
    // corrects the box.
    if (!lien.empty() && box->isChecked()) {
      // A link that cannot be made is not reported: the refresh shows the
      // box unchecked.
      try {
        ShellLink l;
        l.SetPath(cible);
        l.SetDescription(kDescriptionLien);
        l.Save(lien);
      } catch (const IoError&) {
      }
    } else if (!lien.empty()) {
      ::unlink(NomSysteme(lien).c_str());
    }
  }
  Refresh();
}

// There is nothing to apply, since each click has already acted. The folders are recorded when the
// window object is destroyed.
void TfInstall::BitBtn1Click() { close(); }

// ---------------------------------------------------------------------------
// The end

void TfInstall::FormDestroy() {
  // Stopped first, so that no tick can change the boxes while they are counted or while the
  // question below is open.
  TimerExpert->stop();
  try {
    bool installe = false;
    for (QCheckBox* c : {D2, D3, OD1, OD2, OD3, ODLazarus, cbGroupe, cbQuillmap, cbAide, cbPlenum, cbInstall}) {
      installe = installe || c->isChecked();
    }
    if (installe) {
      reg_.OpenKey(kCleDisque, true);
      reg_.WriteString("Repertoire_Quillmap", InstallDir);
      // Without a group the value already stored is left alone; at the next start the refresh
      // checks whether that folder exists.
      if (cbGroupe->isChecked()) reg_.WriteString("Repertoire_Raccourcis", GroupDir);
    } else if (reg_.KeyExists(kCleProduit) &&
               Dialogs().Message(nullptr, QMessageBox::NoIcon, QStringLiteral("Uninstaller"),
                                 QStringLiteral("Do you want to delete your Quillmap's parameters inthe registry ?"),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
      // The product's key goes first, so that it does not count among the parent's subkeys in the
      // next test. The parent is kept as soon as one other subkey remains.
      reg_.DeleteKey(kCleProduit);
      if (reg_.OpenKey(kCleBrannoch, false) && reg_.GetKeyNames().empty()) {
        // reg_ is still open on the key about to be deleted, so it lets go of it first.
        reg_.CloseKey();
        reg_.DeleteKey(kCleBrannoch);
      }
    }
  } catch (const std::exception& e) {
    // Reported here because this runs in the destructor, where an escaping exception would end the
    // program. The box has no parent, as the window is going away.
    Dialogs().Message(nullptr, QMessageBox::Critical, Titre(), QString::fromUtf8(e.what()), QMessageBox::Ok);
  }
  ini_.reset();
}

void TfInstall::Message(const QString& texte) {
  Dialogs().Message(this, QMessageBox::NoIcon, Titre(), texte, QMessageBox::Ok);
}

void TfInstall::Erreur(const std::exception& e) {
  // The exception's text is read as UTF-8, so messages built from model names need converting
  // before they are thrown.
  Dialogs().Message(this, QMessageBox::Critical, Titre(), QString::fromUtf8(e.what()), QMessageBox::Ok);
}

}  // namespace quillmap
