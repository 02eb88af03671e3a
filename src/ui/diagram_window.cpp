#include "ui/diagram_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPrinter>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <cmath>
#include <cstdio>

#include "bugreport/bug_report_window.h"
#include "expert/tool_entries.h"
#include "model/diagram.h"
#include "model/file.h"
#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/emf_writer.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/registry.h"
#include "settings/directive_options.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "ui/about_window.h"
#include "ui/app_state.h"
#include "ui/app_windows.h"
#include "ui/basic_units_window.h"
#include "ui/cycles_window.h"
#include "ui/diagram_view.h"
#include "ui/directives_window.h"
#include "ui/dialog_service.h"
#include "ui/directory_window.h"
#include "ui/files_list_window.h"
#include "ui/locations_editor.h"
#include "ui/manual.h"
#include "ui/picture_output.h"
#include "ui/print_module.h"
#include "ui/qt_text.h"
#include "ui/simplification_window.h"
#include "ui/source_window.h"
#include "ui/status_panel.h"
#include "ui/unit_window.h"
#include "ui/welcome_window.h"
#include "ui/word_interface.h"
#include "word/clipboard.h"
#include "word/msword.h"

namespace quillmap {

namespace {

constexpr const char* kSectionOptions = "Options";
constexpr const char* kPortraitPaysage = "Portrait_Paysage_Automatique";
constexpr const char* kAfficherListe = "AfficherListeDeFichiers";

const QString kFiltreOuvrir = QStringLiteral(
    "*.DPR - Borland Delphi(tm) projects|*.dpr|*.PAS - Pascal files |*.pas|"
    "*.DPR ; *.PAS - All pascal files|*.dpr;*.pas|Lazarus programs|*.lpr|*.* All files|*.*");
const QString kFiltreEmf = QStringLiteral("*.EMF - Enhanced Windows Metafile|*.EMF");

constexpr int kLargeurPanneau = 400;
// What the load and the drawing show in the first panel, each to be read whole.
const QStringList kEtapes = {
    QStringLiteral("Initializing diagram ..."), QStringLiteral("Implicit locations found, restarting..."),
    QStringLiteral("Sorting diagram's branches ..."), QStringLiteral("Composing diagram's metafile ..."),
    QStringLiteral("Ready")};

QString Q(const char* s) { return QString::fromLatin1(s); }

// Windows' MulDiv: a * b / c computed in 64 bits, rounded to the nearest;
// a division by zero gives -1 as it does there.
int64_t MulDiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return -1;
  return std::llround(double(a) * double(b) / double(c));
}

}  // namespace

TfQuillmap::TfQuillmap(const QStringList& arguments, QWidget* parent) : QMainWindow(parent), Metafile(Mesure) {
  // A program started again by the session's restart entry removes it at
  // once: the restart happens only once.
  OublieRedemarrage();

  QString titre = Q("Quillmap - ");
  setWindowTitle(titre + QString(255 - titre.size(), QLatin1Char('#')));
  if (!ModeExpert && !arguments.isEmpty() && !arguments.first().isEmpty()) {
    // Kept absolute: the load makes the file's folder the current directory,
    // so a relative name would no longer name the file at the next reload.
    NomFichier = QFileInfo(arguments.first()).absoluteFilePath();
    ChargementDemande = true;
    setWindowTitle(titre + arguments.first());
  }

  resize(640, 480);
  if (QScreen* ecran = QGuiApplication::primaryScreen()) {
    move(ecran->availableGeometry().center() - rect().center());
  }

  Image = new TImageDiagramme(Mesure, this);
  setCentralWidget(Image);
  Image->SurMouvement = [this](int x, int y) { PointeFichier(x, y); };
  Image->SurEnfoncement = [this](Qt::MouseButton b, int x, int y) {
    Execute([&] { ImageMouseDown(b, x, y); });
  };
  Image->SurMolette = [this](int crans, QPoint image, QPoint vue) { ZoomMolette(crans, image, vue); };

  QFont police(Q("Courier New"));
  police.setStyleHint(QFont::TypeWriter);
  police.setPixelSize(13);
  // 400 pixels each when the window leaves room; narrower, the first panel
  // keeps the width of the longest stage of the work and the second gives
  // way, cutting a long unit name short rather than drawing over the first.
  Panneau0 = new TPanneauEtat(kLargeurPanneau, kEtapes, this);
  Panneau1 = new TPanneauEtat(kLargeurPanneau, {}, this);
  for (QLabel* panneau : {Panneau0, Panneau1}) {
    panneau->setFont(police);
    statusBar()->addWidget(panneau, panneau == Panneau1 ? 1 : 0);
  }

  CreeMenus();
  // The units' source windows belong to this window, and the
  // documentation's save questions are its own.
  InstalleEditeurs(this);
  InstalleDemandeNomFichier();

  const RegIniFile* store = Registre();
  if (store != nullptr && store->ReadString(kSectionOptions, kPortraitPaysage, "#") != "#") {
    RglagePortraitPaysageautomatiquedelimpression1->setChecked(store->ReadBool(kSectionOptions, kPortraitPaysage, false));
  }
  Afficherlalistedesfichiers1->setChecked(store == nullptr || store->ReadBool(kSectionOptions, kAfficherListe, true));
  EtiquetteWord();
  PremierAffichage = true;

  // The end of the desktop session: note how to come back on the same file.
  connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
    NoteRedemarrage(VersModele(QCoreApplication::applicationFilePath()), VersModele(NomFichier));
  });
}

TfQuillmap::~TfQuillmap() {
  try {
    if (ModeExpert || Registre() == nullptr) {
      // Inside the IDE the shared store is closed by now: use one of our own.
      RegIniFile propre(RootKey::CurrentUser, kCleProduit);
      SauveOptions(propre);
    } else {
      // A store opened read-only (a benchmark, a look at the settings)
      // ignores the writes, as it promised.
      SauveOptions(*Registre());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quillmap: %s\n", e.what());
  }
  // The cycles window goes with this window's children, after its members:
  // it must not reach them on its way out.
  if (FenetreCycles != nullptr) FenetreCycles->SurChoix = nullptr;
  if (fQuillmap == this) fQuillmap = nullptr;
  CreateurEditeur = nullptr;
  DemandeNomFichier = nullptr;
}

void TfQuillmap::CreeMenus() {
  QMenuBar* barre = menuBar();
  auto item = [this](QMenu* menu, const char* texte, const char* raccourci, void (TfQuillmap::*commande)()) {
    QAction* a = menu->addAction(Q(texte));
    if (raccourci != nullptr) a->setShortcut(QKeySequence(Q(raccourci)));
    connect(a, &QAction::triggered, this, [this, commande] { Execute([&] { (this->*commande)(); }); });
    return a;
  };

  Fichier1 = barre->addMenu(Q("&File"));
  Ouvrir1 = item(Fichier1, "&Open", "Ctrl+O", &TfQuillmap::Ouvrir1Click);
  Sauver1 = item(Fichier1, "&Save", "Ctrl+S", &TfQuillmap::Sauver1Click);
  Imprimante1 = item(Fichier1, "P&rinter", nullptr, &TfQuillmap::Imprimante1Click);
  Imprimer1 = item(Fichier1, "&Print", "Ctrl+P", &TfQuillmap::Imprimer1Click);
  Quitter1 = Fichier1->addAction(Q("&Quit"));
  Quitter1->setShortcut(QKeySequence(Q("Ctrl+Q")));
  connect(Quitter1, &QAction::triggered, this, &QWidget::close);

  Edition1 = barre->addMenu(Q("&Edit"));
  Copier1 = item(Edition1, "&Copy", "Ctrl+C", &TfQuillmap::Copier1Click);
  GnrerunedocumentationsousWord1 = item(Edition1, "&Generate a document with Microsoft Word(tm)", "Ctrl+G",
                                        &TfQuillmap::GnrerunedocumentationsousWord1Click);

  Zoom1 = barre->addMenu(Q("&Display"));
  x21 = item(Zoom1, "Zoom &x 2", "Ctrl+I", &TfQuillmap::x21Click);
  N21 = item(Zoom1, "Zoom &/ 2", "Ctrl+U", &TfQuillmap::N21Click);
  Tailledelafentre1 = item(Zoom1, "&Window size", "Ctrl+A", &TfQuillmap::Tailledelafentre1Click);
  Listedesfichiers1 = item(Zoom1, "&Files list", nullptr, &TfQuillmap::Listedesfichiers1Click);
  Cycles1 = item(Zoom1, "&Cycles...", nullptr, &TfQuillmap::Cycles1Click);

  Recharge1 = barre->addAction(Q("&Reload !"));
  connect(Recharge1, &QAction::triggered, this, [this] { Execute([this] { ChargeDiagramme(); }); });
  Redessinne1 = barre->addAction(Q("Re&draw !"));
  connect(Redessinne1, &QAction::triggered, this, [this] { Execute([this] { ComposeMetafile(); }); });

  Options1 = barre->addMenu(Q("&Options"));
  Unitsdebase1 = item(Options1, "&Basic units", nullptr, &TfQuillmap::Unitsdebase1Click);
  Localisations1 = item(Options1, "&Locations", nullptr, &TfQuillmap::Localisations1Click);
  Arationdudiagramme1 = item(Options1, "&Diagram simplification", nullptr, &TfQuillmap::Arationdudiagramme1Click);
  Compilationconditionnelle1 =
      item(Options1, "&Conditional compilation...", nullptr, &TfQuillmap::Compilationconditionnelle1Click);
  Afficherlalistedesfichiers1 = Options1->addAction(Q("Display &files list"));
  Afficherlalistedesfichiers1->setCheckable(true);
  RglagePortraitPaysageautomatiquedelimpression1 =
      Options1->addAction(Q("Automatic &Portrait/Landscape printer setting"));
  RglagePortraitPaysageautomatiquedelimpression1->setCheckable(true);
  Rpertoiredimagespourladocumentation1 = item(Options1, "Directory of pictures for document", nullptr,
                                              &TfQuillmap::Rpertoiredimagespourladocumentation1Click);
  InstallerdansBorlandDelphicommeoutil1 = item(Options1, "Install in Borland &Delphi(tm) as Tool", nullptr,
                                               &TfQuillmap::InstallerdansBorlandDelphicommeoutil1Click);
  InstallerdansBorlandDelphicommeoutil1->setVisible(!ModeExpert);
  Word = item(Options1, "Microsoft &Word 97 (tm)", nullptr, &TfQuillmap::WordClick);

  Aide1 = barre->addMenu(Q("&Help"));
  Rubriquesdaide1 = item(Aide1, "&Contents", nullptr, &TfQuillmap::Rubriquesdaide1Click);
  Rubriquesdaide1->setShortcut(QKeySequence::HelpContents);
  Aproposde1 = item(Aide1, "&About ...", nullptr, &TfQuillmap::Aproposde1Click);
  Rapportdebogue1 = item(Aide1, "&Bug report", nullptr, &TfQuillmap::Rapportdebogue1Click);
  Plenum1 = item(Aide1, "Plenum", nullptr, &TfQuillmap::Plenum1Click);

  PopupMenu = new QMenu(this);
  Zoomx21 = item(PopupMenu, "Zoom x2", nullptr, &TfQuillmap::x21Click);
  Zoom21 = item(PopupMenu, "Zoom /2", nullptr, &TfQuillmap::N21Click);
  truc1 = item(PopupMenu, "Window size", nullptr, &TfQuillmap::Tailledelafentre1Click);
  Inspecter1 = item(PopupMenu, "Inspect", nullptr, &TfQuillmap::Inspecter1Click);
  Editer1 = item(PopupMenu, "Edit", nullptr, &TfQuillmap::Editer1Click);
  Rapportdebogue2 = item(PopupMenu, "Bug report", nullptr, &TfQuillmap::Rapportdebogue2Click);

  // The keyboard's right click: the pop-up of the unit under the pointer.
  MenuClavier = new QAction(this);
  MenuClavier->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
  connect(MenuClavier, &QAction::triggered, this, [this] { Execute([this] { MenuAuClavier(); }); });
  addAction(MenuClavier);
}

namespace {

// The menu bar's items and those one level below, and the pop-up's items.
QList<QAction*> DeuxNiveaux(const TfQuillmap& f) {
  QList<QAction*> actions;
  for (QAction* a : f.menuBar()->actions()) {
    actions << a;
    if (a->menu() != nullptr) actions << a->menu()->actions();
  }
  actions << f.PopupMenu->actions();
  return actions;
}

}  // namespace

void TfQuillmap::DesactiveMenus() {
  for (QAction* a : DeuxNiveaux(*this)) a->setEnabled(false);
}

void TfQuillmap::ActiveMenus() {
  for (QAction* a : DeuxNiveaux(*this)) a->setEnabled(true);
}

void TfQuillmap::MenusDeDepart() {
  DesactiveMenus();
  for (QAction* a : {Fichier1->menuAction(), Ouvrir1, Quitter1, Aide1->menuAction()}) a->setEnabled(true);
  for (QAction* a : Aide1->actions()) a->setEnabled(true);
}

void TfQuillmap::EtiquetteWord() {
  Word->setText(Parametres().MSWord95 ? Q("Microsoft &Word 97 (tm)") : Q("Microsoft &Word 95 (tm)"));
}

void TfQuillmap::SauveOptions(RegIniFile& store) {
  bool coche = RglagePortraitPaysageautomatiquedelimpression1->isChecked();
  // A user who never answered the question and never checked the item keeps
  // the value absent, so the first print still asks.
  if (store.ReadString(kSectionOptions, kPortraitPaysage, "#") != "#" || coche) {
    store.WriteBool(kSectionOptions, kPortraitPaysage, coche);
  }
  store.WriteBool(kSectionOptions, kAfficherListe, Afficherlalistedesfichiers1->isChecked());
}

void TfQuillmap::DemandeChargement(const QString& fichier) {
  NomFichier = fichier.isEmpty() ? QString() : QFileInfo(fichier).absoluteFilePath();
  ChargementDemande = !fichier.isEmpty();
  if (ChargementDemande) setWindowTitle(Q("Quillmap - ") + fichier);
  update();
}

void TfQuillmap::Execute(const std::function<void()>& commande) {
  try {
    commande();
  } catch (const FatalError&) {
    // Already shown by the hooks; the window stays usable.
  } catch (const std::exception& e) {
    MontreErreur(QString::fromUtf8(e.what()));
  }
}

void TfQuillmap::MontreErreur(const QString& texte) {
  Dialogs().Message(FenetreActive(), QMessageBox::Critical, Q("Quillmap"), texte, QMessageBox::Ok);
}

// ---------------------------------------------------------------------------
// Life of the window

void TfQuillmap::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (!PremierAffichage) return;
  if (fAccueil != nullptr) fAccueil->Montre();
  InstallerdansBorlandDelphicommeoutil1->setVisible(!ModeExpert);
  MenusDeDepart();
  PremierAffichage = false;
}

void TfQuillmap::paintEvent(QPaintEvent* e) {
  QMainWindow::paintEvent(e);
  if (!ChargementDemande) return;
  ChargementDemande = false;
  // Loading processes events; it must not run inside a paint.
  QTimer::singleShot(0, this, [this] { Execute([this] { ChargeDiagramme(); }); });
}

bool TfQuillmap::event(QEvent* e) {
  // A request made while the window is hidden (or already exposed) still
  // needs a paint to run.
  if (e->type() == QEvent::UpdateRequest && ChargementDemande) update();
  return QMainWindow::event(e);
}

void TfQuillmap::closeEvent(QCloseEvent* e) {
  if (!FermetureEnCours && fAccueil != nullptr) {
    // The first close shows the welcome window once more; it ends the
    // program when its five seconds are over.
    FermetureEnCours = true;
    e->ignore();
    fAccueil->Montre();
    return;
  }
  FermetureEnCours = true;
  // Source windows with unsaved text ask first; one kept open keeps this
  // window open too, so that nothing typed is lost.
  if (!TfEditeur::FermeTous(this)) {
    e->ignore();
    return;
  }
  e->accept();
}

// ---------------------------------------------------------------------------
// Load and drawing

void TfQuillmap::ChargeDiagramme() {
  if (Chargement || Composition) return;
  bool termine = false;
  // The load frees every unit: nothing may point at the old ones.
  FichierPointe = nullptr;
  DesactiveMenus();
  Chargement = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  auto nettoyage = [this] {
    Chargement = false;
    QApplication::restoreOverrideCursor();
    ActiveMenus();
    AfficheEtat("Ready");
  };
  // Nor may the red links and the cycles window's lines.
  LiensEnRouge.clear();
  if (FenetreCycles != nullptr) FenetreCycles->Oublie();
  try {
    if (NomFichier.isEmpty() || !QFileInfo(NomFichier).isFile()) {
      throw IoError("Cannot open " + NomFichier.toStdString() + ": no such file");
    }
    const std::string fichier = VersModeleNom(NomFichier);
    // Read at every load: another window may have changed them.
    ChargeOptionsDirectives();
    ChargeEtTrie(fichier);
    // The open cycles window lists the new project's cycles, and keeps its
    // choice in red when that cycle is still there.
    if (FenetreCycles != nullptr && FenetreCycles->isVisible()) FenetreCycles->Actualise();
    ComposeMetafile();
    setWindowTitle(Q("Quillmap - ") + NomFichier);
    termine = true;
  } catch (...) {
    nettoyage();
    throw;
  }
  nettoyage();
  if (termine && CompteTousOrphelins() > 0 && Fichiers != nullptr && Fichiers->Racine != nullptr &&
      !Fichiers->Racine->EstUnite && Afficherlalistedesfichiers1->isChecked()) {
    if (TfListeFichiers* liste = FenetreListeFichiers()) liste->Execute(true);
  }
}

void TfQuillmap::ComposeMetafile() {
  if (Composition) return;
  DesactiveMenus();
  Composition = true;
  auto nettoyage = [this] {
    // Whatever was recorded is shown, and the window goes back to rest.
    Image->MontreImage(Metafile);
    // A document being generated takes the diagram from the clipboard.
    if (GenerationWord) DeposeDiagrammeSurPressePapiers();
    update();
    Composition = false;
    QApplication::restoreOverrideCursor();
    ActiveMenus();
    AfficheEtat("Ready");
  };
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    if (!GenerationWord) AfficheEtat("Composing diagram's metafile ...");
    ProcessMessages();
    ComposeDiagramme(Metafile, LiensEnRouge.empty() ? nullptr : &LiensEnRouge);
  } catch (...) {
    nettoyage();
    throw;
  }
  nettoyage();
}

bool TfQuillmap::PointeFichier(int X, int Y) {
  if (Fichiers == nullptr || Chargement || Composition) {
    FichierPointe = nullptr;
    return false;
  }
  int64_t w = Image->Largeur();
  int64_t h = Image->Hauteur();
  FichierPointe = nullptr;
  if (w > 0 && h > 0) {
    FichierPointe = Fichiers->ItemAtPos(int32_t(MulDiv(X, Metafile.Width, w)), int32_t(MulDiv(Y, Metafile.Height, h)));
  }
  // Straight into the panel: processing events from inside a mouse event
  // would let the next one in before this one is done.
  Panneau1->setText(FichierPointe != nullptr ? DeModele(FichierPointe->Nom) : QString());
  return FichierPointe != nullptr;
}

void TfQuillmap::ImageMouseDown(Qt::MouseButton bouton, int X, int Y) {
  if (!PointeFichier(X, Y)) return;
  if (bouton == Qt::LeftButton) {
    FichierPointe->Aere = !FichierPointe->Aere;
    ComposeMetafile();
  } else if (bouton == Qt::RightButton) {
    PointZoom = QPoint(X, Y);
    Inspecter1->setVisible(FichierPointe->Trouve);
    Editer1->setVisible(FichierPointe->Trouve);
    PositionPopup = Image->viewport()->mapToGlobal(QPoint(X - Image->PositionH(), Y - Image->PositionV()));
    if (AfficherPopup) PopupMenu->popup(PositionPopup);
  }
}

void TfQuillmap::MenuAuClavier() {
  if (Fichiers == nullptr || Chargement || Composition) return;
  QWidget* vue = Image->viewport();
  const QPoint curseur = vue->mapFromGlobal(QCursor::pos());
  QPoint p = curseur + QPoint(Image->PositionH(), Image->PositionV());
  if (!vue->rect().contains(curseur) || !PointeFichier(p.x(), p.y())) {
    const TFile* racine = Fichiers->Racine;
    if (racine == nullptr || Metafile.Width <= 0 || Metafile.Height <= 0) return;
    p = QPoint(int(MulDiv((racine->Cadre.Left + racine->Cadre.Right) / 2, Image->Largeur(), Metafile.Width)),
               int(MulDiv((racine->Cadre.Top + racine->Cadre.Bottom) / 2, Image->Hauteur(), Metafile.Height)));
    // The menu opens on the root's label: bring it into view first.
    if (!QRect(Image->PositionH(), Image->PositionV(), vue->width(), vue->height()).contains(p)) {
      Image->FixePositions(p.x() - vue->width() / 2, p.y() - vue->height() / 2);
    }
  }
  ImageMouseDown(Qt::RightButton, p.x(), p.y());
}

void TfQuillmap::ZoomMolette(int crans, QPoint image, QPoint vue) {
  for (; crans != 0; crans += crans > 0 ? -1 : 1) {
    const int64_t w0 = Image->Largeur();
    const int64_t h0 = Image->Hauteur();
    if (w0 <= 0 || h0 <= 0) return;
    if (crans > 0) {
      Image->FixeTaille(w0 * 2, h0 * 2);
    } else {
      Image->FixeTaille(w0 / 2, h0 / 2);
    }
    // The scroll bars come or go with the new size before the view moves.
    QCoreApplication::processEvents();
    image = QPoint(int(MulDiv(image.x(), Image->Largeur(), w0)), int(MulDiv(image.y(), Image->Hauteur(), h0)));
    Image->FixePositions(image.x() - vue.x(), image.y() - vue.y());
  }
}

// ---------------------------------------------------------------------------
// Commands

void TfQuillmap::Ouvrir1Click() {
  FileDialogSpec spec;
  spec.Filtre = kFiltreOuvrir;
  spec.IndexFiltre = 3;
  spec.NomFichier = NomFichier;
  std::optional<QString> choix = Dialogs().OuvreFichier(this, spec);
  if (!choix) return;
  NomFichier = QFileInfo(*choix).absoluteFilePath();
  ChargeDiagramme();
}

void TfQuillmap::Sauver1Click() {
  FileDialogSpec spec;
  spec.Titre = Q("Save diagram picture");
  spec.Filtre = kFiltreEmf;
  spec.ExtensionParDefaut = Q("EMF");
  spec.NomFichier = NomImagePropose(NomFichier);
  spec.ConfirmeEcrasement = true;
  spec.CheminDoitExister = true;
  std::optional<QString> choix = Dialogs().SauveFichier(this, spec);
  if (!choix) return;
  EmfOptions options;
  options.Measurer = &Mesure;
  EcritEmf(Metafile, choix->toStdString(), options);
}

QPrinter& TfQuillmap::ImprimanteDuDiagramme() {
  if (!Imprimante) Imprimante = NouvelleImprimante(QPrinter::HighResolution);
  return *Imprimante;
}

void TfQuillmap::Imprimante1Click() { Dialogs().RegleImprimante(this, ImprimanteDuDiagramme()); }

void TfQuillmap::Imprimer1Click() {
  if (!Dialogs().Imprime(this, ImprimanteDuDiagramme())) return;
  RegIniFile* store = Registre();
  if (store != nullptr && store->ReadString(kSectionOptions, kPortraitPaysage, "#") == "#") {
    auto reponse = Dialogs().Message(
        FenetreActive(), QMessageBox::Question, Q("Question"),
        Q("Do you want that Quillmap sets automatically Portrait/Landscape option according to the diagram's "
          "shape you want to print ?"),
        QMessageBox::Yes | QMessageBox::No);
    store->WriteBool(kSectionOptions, kPortraitPaysage, reponse == QMessageBox::Yes);
    RglagePortraitPaysageautomatiquedelimpression1->setChecked(
        store->ReadBool(kSectionOptions, kPortraitPaysage, false));
  }
  if (RglagePortraitPaysageautomatiquedelimpression1->isChecked()) {
    QRect page = Imprimante->pageLayout().paintRectPixels(ResolutionImprimante(*Imprimante));
    if (OrientationABasculer(page.width(), page.height(), Metafile.Width, Metafile.Height)) {
      BasculeOrientation(*Imprimante);
    }
  }
  ImprimeMetafile(*Imprimante, Metafile, Mesure);
}

void TfQuillmap::Copier1Click() {
  std::optional<QString> largeur = Dialogs().Saisie(this, Q("Quillmap"), Q("Graph width in cm"), Q("10"));
  if (!largeur) return;
  std::optional<QString> hauteur = Dialogs().Saisie(this, Q("Quillmap"), Q("Graph height in cm"), Q("10"));
  if (!hauteur) return;
  double w = LitCentimetres(*largeur);
  double h = LitCentimetres(*hauteur);
  if (!CentimetresValides(w) || !CentimetresValides(h)) {
    Dialogs().Message(FenetreActive(), QMessageBox::Warning, Q("Quillmap"),
                      QStringLiteral("The picture cannot measure %1 cm by %2 cm: each side must be above 0 and "
                                     "at most %3 cm.")
                          .arg(w)
                          .arg(h)
                          .arg(kCentimetresMax),
                      QMessageBox::Ok);
    return;
  }
  QGuiApplication::clipboard()->setMimeData(DonneesPressePapiers(Metafile, Mesure, w, h));
}

void TfQuillmap::x21Click() {
  int64_t w0 = Image->Largeur();
  int64_t h0 = Image->Hauteur();
  Image->FixeTaille(w0 * 2, h0 * 2);
  QCoreApplication::processEvents();
  Image->FixePositions(MulDiv(PointZoom.x(), Image->Largeur(), w0) - Image->viewport()->width() / 2,
                       MulDiv(PointZoom.y(), Image->Hauteur(), h0) - Image->viewport()->height() / 2);
}

void TfQuillmap::N21Click() {
  int64_t w0 = Image->Largeur();
  int64_t h0 = Image->Hauteur();
  Image->FixeTaille(w0 / 2, h0 / 2);
  Image->FixePositions(MulDiv(PointZoom.x(), Image->Largeur(), w0) - Image->viewport()->width() / 2,
                       MulDiv(PointZoom.y(), Image->Hauteur(), h0) - Image->viewport()->height() / 2);
}

void TfQuillmap::Tailledelafentre1Click() { Image->Aligner(); }

void TfQuillmap::Listedesfichiers1Click() {
  if (TfListeFichiers* liste = FenetreListeFichiers()) liste->Execute(false);
}

void TfQuillmap::Cycles1Click() {
  if (FenetreCycles == nullptr) {
    FenetreCycles = new CyclesWindow(this);
    FenetreCycles->SurChoix = [this](const std::vector<DiagramLink>& liens) {
      LiensEnRouge = liens;
      // A load under way draws the diagram itself once the table is sorted.
      if (!Chargement) Execute([this] { ComposeMetafile(); });
    };
  }
  FenetreCycles->Actualise();
  FenetreCycles->show();
  FenetreCycles->raise();
  FenetreCycles->activateWindow();
}

void TfQuillmap::Unitsdebase1Click() {
  TfUnitsdebase* fenetre = FenetreUnitsdebase();
  if (fenetre != nullptr && Dialogs().Execute(*fenetre) == QDialog::Accepted) ChargeDiagramme();
}

void TfQuillmap::Localisations1Click() {
  TfLocalisations* fenetre = FenetreLocalisations();
  if (fenetre != nullptr && Dialogs().Execute(*fenetre) == QDialog::Accepted) ChargeDiagramme();
}

void TfQuillmap::Arationdudiagramme1Click() {
  if (fAeration != nullptr) Dialogs().Execute(*fAeration);
}

void TfQuillmap::Compilationconditionnelle1Click() {
  TfDirectives* fenetre = FenetreDirectives();
  if (fenetre == nullptr) return;
  fenetre->Relit();
  if (Dialogs().Execute(*fenetre) == QDialog::Accepted) ChargeDiagramme();
}

void TfQuillmap::Rpertoiredimagespourladocumentation1Click() {
  TfRepertoire* fenetre = FenetreRepertoire();
  if (fenetre == nullptr) return;
  std::string dossier = Parametres().RepertoireImages;
  if (fenetre->Execute(Q("Directory of pictures for document"), dossier)) Parametres().RepertoireImages = dossier;
}

void TfQuillmap::InstallerdansBorlandDelphicommeoutil1Click() {
  InstalleDansDelphi(VersModele(QCoreApplication::applicationFilePath()), [this](const std::string& texte) {
    return Dialogs().Message(this, QMessageBox::Question, Q("Quillmap"), DeModele(texte),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  });
}

void TfQuillmap::GnrerunedocumentationsousWord1Click() {
  if (Chargement || Composition || MSWord == nullptr) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    GenereDocumentation(*MSWord, [this] { ComposeMetafile(); });
  } catch (...) {
    QApplication::restoreOverrideCursor();
    throw;
  }
  QApplication::restoreOverrideCursor();
}

void TfQuillmap::DeposeDiagrammeSurPressePapiers() {
  EmfOptions options;
  options.Measurer = &Mesure;
  DeposeDiagramme(EmfBytes(Metafile, options));
  // The picture at its own size: 96 units an inch.
  const double cm = 2.54 / 96;
  QGuiApplication::clipboard()->setMimeData(
      DonneesPressePapiers(Metafile, Mesure, Metafile.Width * cm, Metafile.Height * cm));
}

void TfQuillmap::WordClick() {
  Parametres().MSWord95 = !Parametres().MSWord95;
  EtiquetteWord();
}

void TfQuillmap::Rubriquesdaide1Click() { OuvreManuel(this); }

void TfQuillmap::Aproposde1Click() {
  if (TfAProposDe* fenetre = FenetreAProposDe()) Dialogs().Execute(*fenetre);
}

void TfQuillmap::Rapportdebogue1Click() {
  TfBugReport* fenetre = nullptr;
  try {
    fenetre = FenetreBugReport();
  } catch (...) {
    fenetre = nullptr;
  }
  if (fenetre == nullptr) {
    // Without it (its mail control could not be made) the two items go; the
    // program does without and says nothing.
    Rapportdebogue1->setVisible(false);
    Rapportdebogue2->setVisible(false);
    return;
  }
  Dialogs().Execute(*fenetre);
}

void TfQuillmap::Rapportdebogue2Click() { Rapportdebogue1Click(); }

void TfQuillmap::Plenum1Click() {
  const QString fichier = QCoreApplication::applicationDirPath() + Q("/Plenum.HLP");
  if (!QFileInfo(fichier).isFile()) {
    Dialogs().Message(this, QMessageBox::Information, Q("Quillmap"),
                      QStringLiteral("Plenum's help file is not installed: there is no %1.").arg(fichier),
                      QMessageBox::Ok);
    return;
  }
  if (!Dialogs().OuvreUrl(QUrl::fromLocalFile(fichier))) {
    MontreErreur(QStringLiteral("No program of the desktop could open %1.").arg(fichier));
  }
}

void TfQuillmap::Inspecter1Click() {
  if (FichierPointe == nullptr) return;
  if (TfUnite* fenetre = FenetreUnite()) fenetre->Inspecte(*FichierPointe);
}

void TfQuillmap::Editer1Click() {
  if (FichierPointe != nullptr) FichierPointe->Edite();
}

}  // namespace quillmap
