// The diagram window driven as a user would: load on first paint, menu
// states, clicks on labels, the close sequence, print, save, copy, options.

#include <QClipboard>
#include <QFileInfo>
#include <QCursor>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableWidget>
#include <QMimeData>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <gtest/gtest.h>

#include "bugreport/bug_report_window.h"
#include "model/file.h"
#include "model/file_array.h"
#include "platform/files.h"
#include "ui/basic_units_window.h"
#include "ui/cycles_window.h"
#include "ui/directory_window.h"
#include "ui/files_list_window.h"
#include "ui/locations_editor.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "settings/simplification.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "ui/app_state.h"
#include "ui/app_windows.h"
#include "ui/diagram_view.h"
#include "ui/diagram_window.h"
#include "ui/gui_hooks.h"
#include "ui/source_window.h"
#include "ui/status_panel.h"
#include "ui/unit_window.h"
#include "ui/welcome_window.h"
#include "ui/word_interface.h"
#include "word/clipboard.h"
#include "word/msword.h"
#include "word/recording_server.h"

namespace quillmap {
namespace {

// Records, at every stage of a load, whether the menus could be used.
class EspionHooks : public GuiHooks {
 public:
  struct Etape {
    std::string Texte;
    bool SauverActif;
    bool Charge;
  };
  std::vector<Etape> Etapes;
  void AfficheEtat(const std::string& texte) override {
    if (fQuillmap != nullptr) Etapes.push_back({texte, fQuillmap->Sauver1->isEnabled(), Chargement});
    GuiHooks::AfficheEtat(texte);
  }
};

class DiagramWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ReinitialiseParametres();
    ReinitialiseEtatApplication();
    ChargeParametres();
    LocalisationsImplicites = false;
    OptionsAeration() = TOptionsAeration{};
    dir_.Write("Demo.dpr", "program Demo;\nuses A, B, Missing;\nbegin\nend.\n");
    dir_.Write("A.pas", "unit A;\ninterface\nuses B;\nimplementation\nuses C;\nend.\n");
    dir_.Write("B.pas", "unit B;\ninterface\nimplementation\nend.\n");
    dir_.Write("C.pas", "unit C;\ninterface\nimplementation\nend.\n");
    dir_.Write("Extra.pas", "unit Extra;\ninterface\nimplementation\nend.\n");
    unite_ = std::make_unique<TfUnite>();
    fUnite = unite_.get();
    liste_ = std::make_unique<TfListeFichiers>();
    fListeFichiers = liste_.get();
    accueil_ = std::make_unique<TfAccueil>();
    fAccueil = accueil_.get();
  }

  void TearDown() override {
    fenetre_.reset();
    fAccueil = nullptr;
    fListeFichiers = nullptr;
    fUnite = nullptr;
    LibereProjet();
    ReinitialiseParametres();
    ChangeRepertoireCourant(cwd_);
  }

  TfQuillmap& Cree(const QStringList& arguments = {}) {
    fenetre_ = std::make_unique<TfQuillmap>(arguments);
    fQuillmap = fenetre_.get();
    fenetre_->AfficherPopup = false;
    return *fenetre_;
  }

  QString Demo() const { return QString::fromStdString(dir_.path() + "/Demo.dpr"); }

  // Shows the window and lets it load its file, as at start-up.
  TfQuillmap& CreeEtCharge() {
    TfQuillmap& f = Cree({Demo()});
    f.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&f));
    EXPECT_TRUE(QTest::qWaitFor([] { return Fichiers != nullptr && !Chargement; }, 5000));
    accueil_->TimerTimer();
    return f;
  }

  static TFile* Unite(const char* nom) {
    for (uint16_t i = 0; i < Fichiers->Nombre; ++i) {
      if (Fichiers->Elements[i]->Nom == nom) return Fichiers->Elements[i];
    }
    return nullptr;
  }

  // The middle of a unit's label, in the view's image coordinates.
  QPoint Centre(const TfQuillmap& f, const TFile& u) const {
    const TRect& c = u.Cadre;
    return QPoint(int((c.Left + c.Right) / 2 * f.Image->Largeur() / f.Metafile.Width),
                  int((c.Top + c.Bottom) / 2 * f.Image->Hauteur() / f.Metafile.Height));
  }

  test::ScopedConfigDir config_;
  test::ScopedTempDir dir_;
  test::ScriptedDialogs dialogs_;
  EspionHooks hooks_;
  std::string cwd_ = RepertoireCourant();
  std::unique_ptr<TfUnite> unite_;
  std::unique_ptr<TfListeFichiers> liste_;
  std::unique_ptr<TfAccueil> accueil_;
  std::unique_ptr<TfQuillmap> fenetre_;
};

TEST_F(DiagramWindowTest, WithoutAFileNothingLoadsAndOnlyOpenQuitAndHelpAreUsable) {
  TfQuillmap& f = Cree();
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  QTest::qWait(20);
  EXPECT_EQ(f.windowTitle().size(), 255);
  EXPECT_TRUE(f.windowTitle().endsWith(QStringLiteral("####")));
  EXPECT_EQ(Fichiers, nullptr);
  EXPECT_TRUE(f.Ouvrir1->isEnabled());
  EXPECT_TRUE(f.Quitter1->isEnabled());
  EXPECT_TRUE(f.Aproposde1->isEnabled());
  for (QAction* a : std::initializer_list<QAction*>{f.Sauver1, f.Imprimer1, f.Copier1, f.x21, f.Cycles1, f.Recharge1, f.Zoomx21, f.Options1->menuAction()}) {
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  EXPECT_TRUE(accueil_->isVisible()) << "the welcome window comes with the first show";
}

TEST_F(DiagramWindowTest, LoadsTheFileOfTheCommandLineAfterTheFirstPaint) {
  dialogs_.SurExecute = [](QDialog& d) {
    EXPECT_TRUE(static_cast<TfListeFichiers&>(d).Memo->isVisibleTo(&d)) << "opened automatically: note shown";
    return int(QDialog::Accepted);
  };
  TfQuillmap& f = CreeEtCharge();
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Quillmap - ") + Demo());
  EXPECT_EQ(f.Panneau0->text(), QStringLiteral("Ready"));
  EXPECT_GT(f.Metafile.Width, 0);
  ASSERT_NE(Unite("A"), nullptr);

  std::vector<std::string> etapes;
  for (const auto& e : hooks_.Etapes) etapes.push_back(e.Texte);
  EXPECT_EQ(etapes, (std::vector<std::string>{"Initializing diagram ...", "Sorting diagram's branches ...",
                                              "Composing diagram's metafile ...", "Ready", "Ready"}));
  for (size_t i = 0; i + 2 < hooks_.Etapes.size(); ++i) {
    EXPECT_FALSE(hooks_.Etapes[i].SauverActif) << "menus stay disabled during " << hooks_.Etapes[i].Texte;
    EXPECT_TRUE(hooks_.Etapes[i].Charge);
  }
  EXPECT_TRUE(f.Sauver1->isEnabled());
  EXPECT_TRUE(f.Options1->menuAction()->isEnabled());
  EXPECT_TRUE(f.Unitsdebase1->isEnabled());
  EXPECT_TRUE(f.GnrerunedocumentationsousWord1->isEnabled());

  // Extra.pas lies unused beside the program: the files list came by itself.
  EXPECT_EQ(dialogs_.FenetresVues, (std::vector<QString>{QStringLiteral("Files list")}));
}

TEST_F(DiagramWindowTest, TheFilesListStaysAwayWhenItsOptionIsOffOrTheRootIsAUnit) {
  TfQuillmap& f = Cree({Demo()});
  f.Afficherlalistedesfichiers1->setChecked(false);
  f.ChargeDiagramme();
  EXPECT_TRUE(dialogs_.FenetresVues.empty());

  f.Afficherlalistedesfichiers1->setChecked(true);
  f.NomFichier = QString::fromStdString(dir_.path() + "/A.pas");
  f.ChargeDiagramme();
  EXPECT_TRUE(dialogs_.FenetresVues.empty());
}

TEST_F(DiagramWindowTest, AFileThatCannotBeLoadedLeavesTheWindowIdleAfterAClearMessage) {
  TfQuillmap& f = Cree({QString::fromStdString(dir_.path() + "/Nowhere.dpr")});
  f.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs_.Messages.empty(); }, 5000));
  EXPECT_EQ(dialogs_.Messages[0].Icone, QMessageBox::Critical);
  EXPECT_TRUE(dialogs_.Messages[0].Texte.contains(QStringLiteral("Nowhere.dpr"))) << dialogs_.Messages[0].Texte.toStdString();
  EXPECT_FALSE(Chargement);
  EXPECT_EQ(f.Panneau0->text(), QStringLiteral("Ready"));
  EXPECT_TRUE(f.Sauver1->isEnabled());
}

TEST_F(DiagramWindowTest, ALeftClickMarksTheLabelAndRedrawsWithoutReloading) {
  TfQuillmap& f = CreeEtCharge();
  TFile* a = Unite("A");
  const TFileArray* table = Fichiers;
  const std::string avant = f.Metafile.Dump();
  QPoint p = Centre(f, *a);

  ASSERT_TRUE(f.PointeFichier(p.x(), p.y()));
  EXPECT_EQ(f.Panneau1->text(), QStringLiteral("A"));
  f.ImageMouseDown(Qt::LeftButton, p.x(), p.y());
  EXPECT_TRUE(a->Aere);
  EXPECT_EQ(Fichiers, table) << "no reload";
  EXPECT_NE(f.Metafile.Dump(), avant);
  // With every option on, a marked label is gone and no longer answers.
  EXPECT_FALSE(f.PointeFichier(p.x(), p.y()));
  EXPECT_EQ(f.Panneau1->text(), QString());
}

TEST_F(DiagramWindowTest, ARightClickPopsTheMenuUpWithInspectAndEditOnlyForFoundUnits) {
  TfQuillmap& f = CreeEtCharge();
  QPoint pa = Centre(f, *Unite("A"));
  f.ImageMouseDown(Qt::RightButton, pa.x(), pa.y());
  EXPECT_EQ(f.PointZoom, pa);
  EXPECT_TRUE(f.Inspecter1->isVisible());
  EXPECT_TRUE(f.Editer1->isVisible());

  f.Inspecter1->trigger();
  ASSERT_FALSE(dialogs_.FenetresVues.empty());
  EXPECT_EQ(dialogs_.FenetresVues.back(), QStringLiteral("Inspect - A"));

  QPoint pm = Centre(f, *Unite("Missing"));
  f.ImageMouseDown(Qt::RightButton, pm.x(), pm.y());
  EXPECT_FALSE(f.Inspecter1->isVisible());
  EXPECT_FALSE(f.Editer1->isVisible());

  // Empty space: nothing at all.
  f.ImageMouseDown(Qt::RightButton, 1, 1);
  EXPECT_EQ(f.PointZoom, pm);

  f.ImageMouseDown(Qt::RightButton, pa.x(), pa.y());
  f.ChargeDiagramme();
  EXPECT_EQ(f.FichierPointe, nullptr) << "the reload freed the unit pointed at";
}

TEST_F(DiagramWindowTest, TheFirstCloseShowsTheWelcomeWindowAndClosesAfterIt) {
  TfQuillmap& f = CreeEtCharge();
  EXPECT_FALSE(f.close());
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(FermetureEnCours);
  EXPECT_TRUE(accueil_->isVisible());
  accueil_->TimerTimer();
  EXPECT_FALSE(accueil_->isVisible());
  EXPECT_FALSE(f.isVisible());
}

TEST_F(DiagramWindowTest, ZoomDoublesAndHalvesWithoutLimitAndWindowSizeRestores) {
  TfQuillmap& f = CreeEtCharge();
  const int64_t w = f.Image->Largeur();
  const int64_t h = f.Image->Hauteur();
  for (int i = 0; i < 10; ++i) f.x21Click();
  EXPECT_EQ(f.Image->Largeur(), w * 1024);
  EXPECT_EQ(f.Image->Hauteur(), h * 1024);
  EXPECT_EQ(f.Image->PositionH(), 0) << "no right click yet: centred on (0, 0)";
  f.Image->repaint();  // draws only what is visible

  f.PointZoom = QPoint(int(w / 2), int(h / 2));
  f.Tailledelafentre1Click();
  f.x21Click();
  EXPECT_EQ(f.Image->PositionH(), w - f.Image->viewport()->width() / 2);

  f.Image->FixeTaille(1, 1);
  f.N21Click();
  EXPECT_EQ(f.Image->Largeur(), 0);
  f.x21Click();
  EXPECT_EQ(f.Image->Largeur(), 0);
  f.PointeFichier(0, 0);  // no division by zero
  f.Tailledelafentre1Click();
  EXPECT_EQ(f.Image->Largeur(), f.Image->viewport()->width());
}

// Ctrl and the wheel zoom around the pointer: the point under it stays there.
TEST_F(DiagramWindowTest, CtrlAndTheWheelZoomAroundThePointer) {
  TfQuillmap& f = CreeEtCharge();
  QWidget* vue = f.Image->viewport();
  const int64_t w = f.Image->Largeur();
  const QPoint pointeur(vue->width() / 4, vue->height() / 3);
  auto molette = [&](int delta, Qt::KeyboardModifiers touches) {
    QWheelEvent e(QPointF(pointeur), QPointF(vue->mapToGlobal(pointeur)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  touches, Qt::NoScrollPhase, false);
    QApplication::sendEvent(vue, &e);
  };
  molette(120, Qt::ControlModifier);
  EXPECT_EQ(f.Image->Largeur(), w * 2);
  const QPoint image = pointeur + QPoint(f.Image->PositionH(), f.Image->PositionV());
  EXPECT_NEAR(image.x(), pointeur.x() * 2, 1) << "the point under the pointer stays under it";
  EXPECT_NEAR(image.y(), pointeur.y() * 2, 1);

  molette(240, Qt::ControlModifier);
  EXPECT_EQ(f.Image->Largeur(), w * 8) << "one step a notch";
  molette(60, Qt::ControlModifier);
  EXPECT_EQ(f.Image->Largeur(), w * 8) << "half a notch waits for the other half";
  molette(-60, Qt::ControlModifier);
  molette(-120, Qt::ControlModifier);
  EXPECT_EQ(f.Image->Largeur(), w * 4);
  const int v = f.Image->PositionV();
  molette(-120, Qt::NoModifier);
  EXPECT_EQ(f.Image->Largeur(), w * 4) << "without Ctrl the wheel scrolls";
  EXPECT_GT(f.Image->PositionV(), v);
}

// Shift+F10 and the Menu key open the pop-up of the unit under the pointer,
// or of the root when there is none.
TEST_F(DiagramWindowTest, TheKeyboardOpensThePopUpOfTheUnitUnderThePointerOrOfTheRoot) {
  TfQuillmap& f = CreeEtCharge();
  f.activateWindow();
  QCursor::setPos(f.mapToGlobal(QPoint(-50, -50)));
  QTest::keyClick(&f, Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_NE(f.FichierPointe, nullptr);
  EXPECT_EQ(f.FichierPointe, Fichiers->Racine);
  EXPECT_LE((f.PointZoom - Centre(f, *Fichiers->Racine)).manhattanLength(), 2) << "on the root's label";

  TFile* a = Unite("A");
  QCursor::setPos(f.Image->viewport()->mapToGlobal(Centre(f, *a)));
  ASSERT_EQ(f.Image->viewport()->mapFromGlobal(QCursor::pos()), Centre(f, *a));
  QTest::keyClick(&f, Qt::Key_Menu);
  EXPECT_EQ(f.FichierPointe, a);
  EXPECT_EQ(f.PointZoom, Centre(f, *a));
  EXPECT_TRUE(f.Inspecter1->isVisible());
}

// The status bar's first panel shows every stage of the work whole at the
// window's first size; the second gives way, shortening a long name.
TEST_F(DiagramWindowTest, TheStatusPanelsShareTheWidthWithoutOverlapping) {
  TfQuillmap& f = Cree();
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  auto* p0 = static_cast<TPanneauEtat*>(f.Panneau0);
  auto* p1 = static_cast<TPanneauEtat*>(f.Panneau1);
  for (int largeur : {640, 1000, 420}) {
    SCOPED_TRACE(largeur);
    f.resize(largeur, 480);
    QApplication::processEvents();
    EXPECT_LE(p0->geometry().right(), p1->geometry().left()) << "no overlap";
    for (const char* etape : {"Initializing diagram ...", "Implicit locations found, restarting...",
                              "Sorting diagram's branches ...", "Composing diagram's metafile ...", "Ready"}) {
      p0->setText(QString::fromLatin1(etape));
      EXPECT_EQ(p0->TexteVisible(), p0->text());
    }
    p1->setText(QStringLiteral("uFrmWarehouseAlertEditorWithAVeryLongNameIndeed"));
    const QString vu = p1->TexteVisible();
    if (p1->contentsRect().width() < p1->fontMetrics().horizontalAdvance(p1->text())) {
      EXPECT_TRUE(vu.endsWith(QChar(0x2026))) << vu.toStdString();
    } else {
      EXPECT_EQ(vu, p1->text());
    }
    if (largeur == 1000) EXPECT_GE(p0->width(), 400);
  }
}

// Ctrl+G writes the book: one chapter per found unit as the diagram draws
// its labels, the diagram on the clipboard for the paste and written beside
// the project, the save questions only for files that exist, the window
// back to rest at the end.
TEST_F(DiagramWindowTest, GenerateWritesTheBookThroughTheWordProcessor) {
  TfQuillmap& f = CreeEtCharge();
  test::RecordingServer word95("Word.Basic", "WordBasic");
  test::RecordingServer word97("Word.Application", "WordApplication");
  for (const char* nombre : {"ActiveWindow.View.SplitSpecial", "ActiveWindow.ActivePane.View.Type",
                             "Documents.Add().Content.End", "Selection.Start"}) {
    word97.Valeurs[std::string("WordApplication.") + nombre] = TVariant(int32_t(1));
  }
  for (const char* longueur : {"PageWidth", "PageHeight", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin"}) {
    word97.Valeurs[std::string("WordApplication.Documents.Add().Sections.First.PageSetup.") + longueur] = TVariant(10.0f);
  }
  InterfaceWordFenetre interface_word;
  TMSWord word(interface_word);
  MSWord = &word;
  Parametres().MSWord95 = true;
  f.GnrerunedocumentationsousWord1->trigger();
  std::string chapitres;
  for (const std::string& l : word95.Journal) {
    if (l.rfind("call WordBasic.Style(", 0) == 0) chapitres += "|";
    if (l.rfind("call WordBasic.Insertion(\"", 0) == 0 && l.size() > 30 && l.compare(l.size() - 4, 4, "\\r\")") == 0) {
      chapitres += l.substr(26, l.size() - 30);
    }
  }
  std::string attendus;
  for (uint16_t i = Fichiers->NbSpeciaux; i < Fichiers->Nombre; ++i) attendus += Fichiers->Elements[i]->Nom + "|";
  EXPECT_EQ(attendus.find("Missing"), std::string::npos);
  EXPECT_EQ(chapitres, attendus) << "the order the labels are drawn in";
  EXPECT_NE(word95.Lignes().find("call WordBasic.FichierEnregistrerSous(Nom:=\"" + dir_.path() + "/Demo.DOC\")"),
            std::string::npos);
  EXPECT_EQ(DiagrammeDepose().substr(40, 4), " EMF");
  ASSERT_NE(QGuiApplication::clipboard()->mimeData(), nullptr);
  EXPECT_TRUE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/emf")));
  EXPECT_FALSE(GenerationWord);
  EXPECT_EQ(f.Panneau0->text(), QStringLiteral("Ready"));
  EXPECT_TRUE(f.Sauver1->isEnabled()) << "menus back";
  EXPECT_TRUE(dialogs_.Messages.empty());

  // The switch to Word 97 keeps the open connection, whose Word 97 object
  // was never obtained: the next generation fails once, and says where.
  f.Word->trigger();
  EXPECT_FALSE(Parametres().MSWord95);
  f.GnrerunedocumentationsousWord1->trigger();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_TRUE(dialogs_.Messages[0].Texte.startsWith(
      QStringLiteral("A problem has occurred while generating document while initializing new document :")));
  EXPECT_FALSE(word.Ouvert);

  // Word 97: the diagram file is written beside the project; an existing
  // document is the user's to rename, here cancelled, leaving it unsaved.
  dir_.Write("Demo.DOC", "old");
  dialogs_.Fichiers = {std::nullopt};
  f.GnrerunedocumentationsousWord1->trigger();
  EXPECT_TRUE(QFileInfo(QString::fromStdString(dir_.path() + "/Demo.EMF")).size() > 0);
  ASSERT_EQ(dialogs_.SpecsVues.size(), 1u);
  EXPECT_EQ(dialogs_.SpecsVues[0].Titre, QStringLiteral("Save document"));
  EXPECT_EQ(word97.Lignes().find("SaveAs"), std::string::npos);
  EXPECT_NE(word97.Lignes().find("put WordApplication.Visible = -1"), std::string::npos);
  EXPECT_EQ(test::ReadFile(dir_.path() + "/Demo.DOC"), "old");
  EXPECT_EQ(dialogs_.Messages.size(), 1u) << "no other message";
  MSWord = nullptr;
}

TEST_F(DiagramWindowTest, TheOrientationQuestionIsAskedOnceAndStored) {
  TfQuillmap& f = CreeEtCharge();
  const std::string pdf = dir_.path() + "/out.pdf";
  dialogs_.AvantImpression = [&](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString::fromStdString(pdf));
  };

  dialogs_.Impressions = {false};
  f.Imprimer1Click();
  EXPECT_TRUE(dialogs_.Messages.empty()) << "a cancelled print asks nothing";
  EXPECT_EQ(Registre()->ReadString("Options", "Portrait_Paysage_Automatique", "#"), "#");

  dialogs_.Reponses = {QMessageBox::Yes};
  f.Imprimer1Click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Titre, QStringLiteral("Question"));
  EXPECT_EQ(dialogs_.Messages[0].Icone, QMessageBox::Question);
  EXPECT_TRUE(Registre()->ReadBool("Options", "Portrait_Paysage_Automatique", false));
  EXPECT_TRUE(f.RglagePortraitPaysageautomatiquedelimpression1->isChecked());
  EXPECT_TRUE(test::ReadFile(pdf).rfind("%PDF", 0) == 0);
  // The diagram is wider than tall: the page was turned.
  EXPECT_EQ(f.Imprimante->pageLayout().orientation(), QPageLayout::Landscape);

  f.Imprimer1Click();
  EXPECT_EQ(dialogs_.Messages.size(), 1u) << "asked once";
}

TEST_F(DiagramWindowTest, PrintingWithNoPrinterGivesAClearMessage) {
  TfQuillmap& f = CreeEtCharge();
  Registre()->WriteBool("Options", "Portrait_Paysage_Automatique", false);
  dialogs_.AvantImpression = [](QPrinter& p) {
    p.setOutputFormat(QPrinter::PdfFormat);
    p.setOutputFileName(QString());
  };
  f.Imprimer1->trigger();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Icone, QMessageBox::Critical);
}

TEST_F(DiagramWindowTest, SaveProposesTheFileNameWithEmfAndWritesThePicture) {
  TfQuillmap& f = CreeEtCharge();
  const std::string cible = dir_.path() + "/pic.emf";
  dialogs_.Fichiers = {QString::fromStdString(cible), QString::fromStdString(dir_.path() + "/no/such/dir/x.EMF")};
  f.Sauver1->trigger();
  ASSERT_EQ(dialogs_.SpecsVues.size(), 1u);
  EXPECT_EQ(dialogs_.SpecsVues[0].NomFichier, QString::fromStdString(dir_.path() + "/Demo.EMF"));
  EXPECT_EQ(dialogs_.SpecsVues[0].Titre, QStringLiteral("Save diagram picture"));
  std::string emf = test::ReadFile(cible);
  ASSERT_GT(emf.size(), 88u);
  EXPECT_EQ(emf.substr(40, 4), std::string(" EMF"));

  f.Sauver1->trigger();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_TRUE(dialogs_.Messages[0].Texte.contains(QStringLiteral("x.EMF")));
}

TEST_F(DiagramWindowTest, CopyPutsThePictureOnTheClipboardAtTheAskedSize) {
  TfQuillmap& f = CreeEtCharge();
  const int32_t largeur = f.Metafile.Width;
  auto cadre = [] {
    const QMimeData* d = QGuiApplication::clipboard()->mimeData();
    if (d == nullptr || !d->hasFormat(QStringLiteral("image/emf"))) return std::pair<int32_t, int32_t>{-1, -1};
    QByteArray emf = d->data(QStringLiteral("image/emf"));
    int32_t frame[4];
    std::memcpy(frame, emf.constData() + 24, sizeof frame);
    return std::pair<int32_t, int32_t>{frame[2] - frame[0], frame[3] - frame[1]};
  };
  struct Cas {
    const char* largeur;
    const char* hauteur;
    std::pair<int32_t, int32_t> attendu;
  };
  // A decimal comma or point; any other text counts as 10.
  for (const Cas& c : {Cas{"12.5", "8", {12500, 8000}}, Cas{"12,5", "8", {12500, 8000}},
                       Cas{"7 cm", "8", {10000, 8000}}}) {
    dialogs_.Saisies = {QString::fromLatin1(c.largeur), QString::fromLatin1(c.hauteur)};
    f.Copier1->trigger();
    EXPECT_EQ(cadre(), c.attendu) << c.largeur;
  }
  EXPECT_EQ(dialogs_.InvitesVues.front(), QStringLiteral("Graph width in cm"));
  EXPECT_EQ(f.Metafile.Width, largeur) << "the diagram keeps its own size";

  for (const char* mauvais : {"-3", "1e9"}) {
    dialogs_.Saisies = {QString::fromLatin1(mauvais), QStringLiteral("8")};
    f.Copier1->trigger();
    EXPECT_EQ(cadre(), (std::pair<int32_t, int32_t>{10000, 8000})) << mauvais << ": clipboard unchanged";
    ASSERT_FALSE(dialogs_.Messages.empty());
    EXPECT_EQ(dialogs_.Messages.back().Icone, QMessageBox::Warning);
  }
}

TEST_F(DiagramWindowTest, AStoreOpenedReadOnlyKeepsTheWindowsOptionsUnwritten) {
  Registre()->SetLectureSeule(true);
  Cree().Afficherlalistedesfichiers1->setChecked(false);
  fenetre_.reset();
  Registre()->SetLectureSeule(false);
  EXPECT_EQ(Registre()->ReadString("Options", "AfficherListeDeFichiers", "#"), "#");
}

TEST_F(DiagramWindowTest, AFileWhoseNameTheModelCannotHoldIsRefusedClearly) {
  const std::string dossier = dir_.MakeDir("\xE6\x97\xA5\xE6\x9C\xAC");  // two CJK characters
  dir_.Write("\xE6\x97\xA5\xE6\x9C\xAC/P.dpr", "program P;\nbegin\nend.\n");
  TfQuillmap& f = Cree({QString::fromStdString(dossier + "/P.dpr")});
  f.Recharge1->trigger();
  EXPECT_EQ(Fichiers, nullptr);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_TRUE(dialogs_.Messages[0].Texte.contains(QStringLiteral("Windows-1252")));
  EXPECT_TRUE(dialogs_.Messages[0].Texte.contains(QStringLiteral("P.dpr")));
  EXPECT_EQ(f.Panneau0->text(), QStringLiteral("Ready"));
}

TEST_F(DiagramWindowTest, OptionsPersistAcrossARestart) {
  {
    TfQuillmap& f = Cree();
    (void)f;
    fenetre_.reset();
  }
  EXPECT_EQ(Registre()->ReadString("Options", "Portrait_Paysage_Automatique", "#"), "#")
      << "never decided: stays absent";
  EXPECT_TRUE(Registre()->ReadBool("Options", "AfficherListeDeFichiers", false));

  {
    TfQuillmap& f = Cree();
    f.Afficherlalistedesfichiers1->trigger();
    f.RglagePortraitPaysageautomatiquedelimpression1->trigger();
    fenetre_.reset();
  }
  TfQuillmap& f = Cree();
  EXPECT_FALSE(f.Afficherlalistedesfichiers1->isChecked());
  EXPECT_TRUE(f.RglagePortraitPaysageautomatiquedelimpression1->isChecked());
}

TEST_F(DiagramWindowTest, OpenLoadsTheChosenFileWithAllPascalFilesProposed) {
  TfQuillmap& f = Cree();
  dialogs_.Fichiers = {std::nullopt, QString::fromStdString(dir_.path() + "/A.pas")};
  f.Ouvrir1->trigger();
  EXPECT_EQ(Fichiers, nullptr) << "cancelled";
  f.Ouvrir1->trigger();
  ASSERT_EQ(dialogs_.SpecsVues.size(), 2u);
  EXPECT_EQ(dialogs_.SpecsVues[0].IndexFiltre, 3);
  EXPECT_TRUE(dialogs_.SpecsVues[0].Filtre.startsWith(QStringLiteral("*.DPR - Borland Delphi(tm) projects|*.dpr|")));
  EXPECT_TRUE(FiltresQt(dialogs_.SpecsVues[0].Filtre).contains(QStringLiteral("Lazarus programs (*.lpr *.LPR)")));
  ASSERT_NE(Fichiers, nullptr);
  EXPECT_EQ(Fichiers->Racine->Nom, "A");
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Quillmap - ") + QString::fromStdString(dir_.path() + "/A.pas"));
}

TEST_F(DiagramWindowTest, HelpOpensTheShippedManualAndPlenumSaysWhenItIsMissing) {
  TfQuillmap& f = Cree();
  f.Rubriquesdaide1->trigger();
  ASSERT_EQ(dialogs_.Urls.size(), 1u);
  EXPECT_TRUE(dialogs_.Urls[0].isLocalFile());
  EXPECT_TRUE(dialogs_.Urls[0].toLocalFile().endsWith(QStringLiteral("manual/index.html")));

  f.Plenum1->trigger();
  EXPECT_EQ(dialogs_.Urls.size(), 1u);
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_TRUE(dialogs_.Messages[0].Texte.contains(QStringLiteral("not installed")));
}

TEST_F(DiagramWindowTest, BothBugReportItemsOpenTheBugReportWindowMadeAtTheFirstUse) {
  TfQuillmap& f = CreeEtCharge();
  ASSERT_NE(FenetreBugReport(), nullptr);
  EXPECT_EQ(fBugReport->windowTitle(), QStringLiteral("Buf report"));
  for (QAction* a : {f.Rapportdebogue1, f.Rapportdebogue2}) {
    SCOPED_TRACE(a->text().toStdString());
    EXPECT_TRUE(a->isVisible());
    ASSERT_TRUE(a->isEnabled());
    dialogs_.FenetresVues.clear();
    a->trigger();
    EXPECT_EQ(dialogs_.FenetresVues, (std::vector<QString>{QStringLiteral("Buf report")}));
  }
  fenetre_.reset();
  EXPECT_EQ(fBugReport, nullptr) << "gone with the diagram window";
}

TEST_F(DiagramWindowTest, TheWordItemNamesTheVersionItSwitchesTo) {
  TfQuillmap& f = Cree();
  ASSERT_TRUE(Parametres().MSWord95);
  EXPECT_EQ(f.Word->text(), QStringLiteral("Microsoft &Word 97 (tm)"));
  f.Word->trigger();
  EXPECT_FALSE(Parametres().MSWord95);
  EXPECT_EQ(f.Word->text(), QStringLiteral("Microsoft &Word 95 (tm)"));
}

// The editing windows, end to end from the diagram window's commands.

TEST_F(DiagramWindowTest, EditSaveAndCloseASourceFromThePopUpMenu) {
  TfQuillmap& f = CreeEtCharge();
  TFile* a = Unite("A");
  QPoint p = Centre(f, *a);
  f.ImageMouseDown(Qt::RightButton, p.x(), p.y());
  f.Editer1->trigger();
  auto* editeur = dynamic_cast<TfEditeur*>(a->Editeur);
  ASSERT_NE(editeur, nullptr);
  f.Editer1->trigger();
  EXPECT_EQ(a->Editeur, editeur) << "one window per unit";

  editeur->Source->appendPlainText(QStringLiteral("// edited"));
  editeur->Save1Click();
  EXPECT_NE(test::ReadFile(dir_.path() + "/A.pas").find("// edited"), std::string::npos);
  QPointer<TfEditeur> garde(editeur);
  EXPECT_TRUE(editeur->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(garde.isNull()) << "closing frees the window";
  EXPECT_EQ(a->Editeur, nullptr);
  EXPECT_TRUE(dialogs_.Messages.empty()) << "saved: no question";
}

TEST_F(DiagramWindowTest, CancelAtTheCloseQuestionKeepsTheSourceWindowAndItsText) {
  TfQuillmap& f = CreeEtCharge();
  TFile* a = Unite("A");
  a->Edite();
  auto* editeur = dynamic_cast<TfEditeur*>(a->Editeur);
  ASSERT_NE(editeur, nullptr);
  editeur->Source->appendPlainText(QStringLiteral("// not yet saved"));
  dialogs_.Reponses = {QMessageBox::Cancel};
  EXPECT_FALSE(editeur->close());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Texte,
            QStringLiteral("Save modifications in %1?").arg(QString::fromStdString(dir_.path() + "/A.pas")));
  EXPECT_TRUE(editeur->Source->toPlainText().contains(QStringLiteral("// not yet saved")));
  EXPECT_EQ(test::ReadFile(dir_.path() + "/A.pas").find("not yet saved"), std::string::npos);

  // A reload frees the units; the window stays, with its text, on its own.
  f.ChargeDiagramme();
  EXPECT_EQ(editeur->Fichier, nullptr);
  EXPECT_TRUE(editeur->Source->toPlainText().contains(QStringLiteral("// not yet saved")));
  dialogs_.Reponses = {QMessageBox::No};
  EXPECT_TRUE(editeur->close());
}

TEST_F(DiagramWindowTest, UnsavedSourceTextKeepsTheProgramOpenWhenItsQuestionIsCancelled) {
  TfQuillmap& f = CreeEtCharge();
  Unite("A")->Edite();
  auto* editeur = dynamic_cast<TfEditeur*>(Unite("A")->Editeur);
  ASSERT_NE(editeur, nullptr);
  editeur->Source->appendPlainText(QStringLiteral("// typed"));
  EXPECT_FALSE(f.close()) << "the first close shows the welcome window";
  dialogs_.Reponses = {QMessageBox::Cancel};
  accueil_->TimerTimer();
  EXPECT_TRUE(f.isVisible());
  EXPECT_TRUE(editeur->isVisible());
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_TRUE(dialogs_.Messages[0].Texte.startsWith(QStringLiteral("Save modifications in ")));

  dialogs_.Reponses = {QMessageBox::No};
  EXPECT_TRUE(f.close()) << "later requests are granted once the sources are settled";
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(f.isVisible()) << "the source window going does not bring the closed diagram back";
}

TEST_F(DiagramWindowTest, BasicUnitsAddedAndDeletedTakeEffectAtTheReload) {
  TfUnitsdebase basiques;
  fUnitsdebase = &basiques;
  TfQuillmap& f = CreeEtCharge();
  ASSERT_EQ(Unite("Missing")->Localisation, -1);

  dialogs_.Saisies = {QStringLiteral("Missing")};
  dialogs_.SurExecute = [](QDialog& d) {
    auto& fenetre = dynamic_cast<TfUnitsdebase&>(d);
    fenetre.Rafraichit();
    fenetre.bAjouterClick();
    return int(QDialog::Accepted);
  };
  f.Unitsdebase1->trigger();
  EXPECT_EQ(Unite("Missing")->Localisation, -2) << "now one of the basic units";

  dialogs_.SurExecute = [](QDialog& d) {
    auto& fenetre = dynamic_cast<TfUnitsdebase&>(d);
    fenetre.Rafraichit();
    fenetre.ListBox->setCurrentRow(0);
    fenetre.bSupprimerClick();
    return int(QDialog::Accepted);
  };
  f.Unitsdebase1->trigger();
  EXPECT_EQ(Unite("Missing")->Localisation, -1);
  EXPECT_EQ(Parametres().NbUnitesDeBase, 0);
  fUnitsdebase = nullptr;
}

TEST_F(DiagramWindowTest, LocationsInsertedMovedAndDeletedTakeEffectAtTheReload) {
  dir_.Write("lib/Missing.pas", "unit Missing;\ninterface\nimplementation\nend.\n");
  const QString lib = QString::fromStdString(dir_.path() + "/lib");
  TfRepertoire repertoire;
  fRepertoire = &repertoire;
  TfLocalisations localisations;
  fLocalisations = &localisations;
  TfQuillmap& f = CreeEtCharge();
  ASSERT_EQ(Unite("Missing")->Localisation, -1);

  using Action = std::function<void(TfLocalisations&)>;
  auto edite = [&](const Action& action) {
    dialogs_.SurExecute = [&, action](QDialog& d) {
      if (auto* r = dynamic_cast<TfRepertoire*>(&d)) {
        EXPECT_TRUE(r->OuvreDossier(lib));
        return int(QDialog::Accepted);
      }
      auto& fenetre = dynamic_cast<TfLocalisations&>(d);
      fenetre.MiseEnPage();
      action(fenetre);
      return int(QDialog::Accepted);
    };
    f.Localisations1->trigger();
  };

  edite([](TfLocalisations& l) {
    l.DrawGrid->setCurrentCell(0, 0);
    l.bInsererClick();
  });
  ASSERT_EQ(Parametres().NbLocalisations, 2);
  EXPECT_EQ(Parametres().ListeLocalisations[0]->Chemin, dir_.path() + "/lib");
  EXPECT_EQ(Unite("Missing")->Localisation, 0) << "found in the new location after the reload";

  // Only the current-directory row below it: Down does nothing, Up neither.
  edite([](TfLocalisations& l) {
    l.DrawGrid->setCurrentCell(0, 0);
    l.BasClick();
    l.HautClick();
  });
  EXPECT_EQ(Parametres().ListeLocalisations[0]->Chemin, dir_.path() + "/lib");

  edite([](TfLocalisations& l) {
    l.DrawGrid->setCurrentCell(0, 0);
    l.bSupprimerClick();
  });
  EXPECT_EQ(Parametres().NbLocalisations, 1);
  EXPECT_EQ(Unite("Missing")->Localisation, -1);
  fLocalisations = nullptr;
  fRepertoire = nullptr;
}

// A project past both limits: one message for the whole load (not one per
// folder, nor one per build), naming what was left out; the load goes on to
// "Ready" with what fitted.
TEST_F(DiagramWindowTest, ALoadPastTheLimitsShowsOneMessageAndGoesOnToReady) {
  std::string uses = "program Demo;\nuses A";
  for (int i = 0; i < 12; ++i) {
    const std::string n = std::to_string(i);
    dir_.Write("d" + n + "/V" + n + ".pas", "unit V" + n + "; interface implementation end.");
    uses += ", V" + n + " in 'd" + n + "\\V" + n + ".pas'";
  }
  dir_.Write("Demo.dpr", uses + ";\nbegin\nend.\n");
  Parametres().MaxLocalisations = 5;
  Parametres().MaxUnites = 10;
  TfQuillmap& f = CreeEtCharge();
  EXPECT_EQ(f.Panneau0->text(), QStringLiteral("Ready"));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  const QString texte = dialogs_.Messages[0].Texte;
  EXPECT_TRUE(texte.startsWith(
      QStringLiteral("Insufficient room in units array\r\n6 units were left out: V8, V9, V10, V11, B, C.")))
      << texte.toStdString();
  EXPECT_TRUE(texte.contains(QStringLiteral("Maximal locations number is reached !"))) << texte.toStdString();
  EXPECT_TRUE(texte.contains(QStringLiteral("4 folders were left out:"))) << texte.toStdString();
  EXPECT_EQ(dialogs_.Messages[0].Boutons, QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(Fichiers->Nombre, 10);
  EXPECT_EQ(Parametres().NbLocalisations, 5);
  EXPECT_GT(f.Metafile.Width, 0);

  // Raised in the settings, the next load takes them all and says nothing.
  dialogs_.Messages.clear();
  Parametres().MaxLocalisations = 20;
  Parametres().MaxUnites = 20;
  f.ChargeDiagramme();
  EXPECT_TRUE(dialogs_.Messages.empty()) << dialogs_.Messages[0].Texte.toStdString();
  EXPECT_EQ(Fichiers->Nombre, 16);
  EXPECT_EQ(f.Panneau0->text(), QStringLiteral("Ready"));
}

// The cycles window lists both kinds; the chosen cycle's links are drawn
// again in red over a drawing that keeps every record it had, until another
// is chosen or the window closes; a reload lists the cycles anew and keeps
// the choice when the cycle is still there.
TEST_F(DiagramWindowTest, TheCyclesWindowDrawsTheChosenCycleInRedUntilItCloses) {
  dir_.Write("B.pas", "unit B;\ninterface\nuses A;\nimplementation\nend.\n");
  dir_.Write("C.pas", "unit C;\ninterface\nimplementation\nuses C;\nend.\n");
  TfQuillmap& f = CreeEtCharge();
  const std::string simple = f.Metafile.Dump();
  EXPECT_TRUE(f.Cycles1->isEnabled());

  f.Cycles1->trigger();
  ASSERT_NE(f.FenetreCycles, nullptr);
  CyclesWindow& fenetre = *f.FenetreCycles;
  EXPECT_TRUE(fenetre.isVisible());
  EXPECT_FALSE(fenetre.isModal()) << "the diagram stays in reach";
  QStringList lignes;
  for (int i = 0; i < fenetre.lbCycles->count(); ++i) lignes << fenetre.lbCycles->item(i)->text();
  ASSERT_EQ(lignes, QStringList({QStringLiteral("interface: B -> A -> B"), QStringLiteral("cycle: C -> C"),
                                 QStringLiteral("cycle: B -> A -> B")}));
  EXPECT_TRUE(f.LiensEnRouge.empty()) << "nothing is chosen yet";
  EXPECT_EQ(f.Metafile.Dump(), simple);

  fenetre.lbCycles->setCurrentRow(0);
  ASSERT_EQ(f.LiensEnRouge.size(), 2u);
  EXPECT_EQ(f.LiensEnRouge[0].De, Unite("B"));
  EXPECT_EQ(f.LiensEnRouge[0].Vers, Unite("A"));
  EXPECT_EQ(f.LiensEnRouge[0].Genre, UseKind::Interface);
  const std::string interface = f.Metafile.Dump();
  ASSERT_GT(interface.size(), simple.size());
  EXPECT_TRUE(interface.starts_with(simple));
  EXPECT_NE(interface.find("color=255,0,0", simple.size()), std::string::npos);
  EXPECT_EQ(f.Image->Image()->Dump(), interface) << "the view shows it";

  fenetre.lbCycles->setCurrentRow(1);
  ASSERT_EQ(f.LiensEnRouge.size(), 1u);
  EXPECT_EQ(f.LiensEnRouge[0].Genre, UseKind::Implementation);
  const std::string autre = f.Metafile.Dump();
  EXPECT_TRUE(autre.starts_with(simple));
  EXPECT_NE(autre, interface);

  // A reload: new units, the same cycle still chosen and drawn.
  f.ChargeDiagramme();
  EXPECT_EQ(fenetre.lbCycles->count(), 3);
  ASSERT_EQ(f.LiensEnRouge.size(), 1u);
  EXPECT_EQ(f.LiensEnRouge[0].De, Unite("C"));
  EXPECT_EQ(f.Metafile.Dump(), autre);

  // The cycle gone from the sources: the reload lists what is left and
  // draws nothing in red.
  dir_.Write("C.pas", "unit C;\ninterface\nimplementation\nend.\n");
  f.ChargeDiagramme();
  EXPECT_EQ(fenetre.lbCycles->count(), 2);
  EXPECT_TRUE(fenetre.lbCycles->selectedItems().isEmpty());
  EXPECT_TRUE(f.LiensEnRouge.empty());
  EXPECT_EQ(f.Metafile.Dump().find("color=255,0,0"), std::string::npos);

  fenetre.lbCycles->setCurrentRow(0);
  EXPECT_FALSE(f.LiensEnRouge.empty());
  const std::string sans_c = f.Metafile.Dump();
  fenetre.close();
  EXPECT_TRUE(f.LiensEnRouge.empty());
  EXPECT_LT(f.Metafile.Dump().size(), sans_c.size());
  EXPECT_TRUE(sans_c.starts_with(f.Metafile.Dump()));
  EXPECT_EQ(f.Metafile.Dump().find("color=255,0,0"), std::string::npos);
}

}  // namespace
}  // namespace quillmap
