// The locations editor: one row per location with its flags and colour,
// insertion before the selected row, deletion and moves that never touch the
// current-directory row, a path edit that rebuilds the location, cell edits,
// and cancelled or failing dialogs that change nothing.

#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <optional>

#include "platform/encoding.h"
#include "ui/directory_window.h"
#include "settings/locations.h"
#include "ui/locations_editor.h"
#include "settings/settings.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "ui/app_state.h"

namespace quillmap {
namespace {

class LocationsEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fRepertoire = &repertoire_;
    Recommence();
  }
  void TearDown() override {
    fRepertoire = nullptr;
    ReinitialiseParametres();
  }

  // The list a, b, c and the current directory, shown, first row selected.
  void Recommence() {
    ReinitialiseParametres();
    ChargeParametres();
    ChargeLocalisations();
    for (const char* d : {"a", "b", "c"}) AjouteLocalisation(-1, dir_.MakeDir(d), false);
    f_.MiseEnPage();
    f_.DrawGrid->setCurrentCell(0, 0);
  }

  static TLocation& Loc(int i) { return *Parametres().ListeLocalisations[i]; }
  std::string Chemin(const std::string& nom) const { return dir_.path() + "/" + nom; }

  // The rows as "path active basic"; a path inside the test folder by its
  // name, the current directory as ".".
  std::vector<std::string> Lignes() const {
    std::vector<std::string> lignes;
    for (int r = 0; r < f_.DrawGrid->rowCount(); ++r) {
      std::string chemin = f_.DrawGrid->item(r, 0)->text().toStdString();
      if (chemin == dir_.path()) chemin = ".";
      if (chemin.rfind(dir_.path() + "/", 0) == 0) chemin.erase(0, dir_.path().size() + 1);
      lignes.push_back(chemin + " " + f_.DrawGrid->item(r, 2)->text().toStdString() + " " +
                       f_.DrawGrid->item(r, 3)->text().toStdString());
    }
    return lignes;
  }
  QColor Couleur(int r) const { return f_.DrawGrid->item(r, 1)->data(Qt::UserRole).value<QColor>(); }

  // The directory window's next answer: it must open captioned titre on
  // depart; then choix (a folder of the test) is confirmed, or nothing
  // cancels it.
  void Repond(const QString& titre, const std::string& depart, std::optional<std::string> choix) {
    dialogs_.SurExecute = [=, this](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), titre);
      EXPECT_EQ(repertoire_.DossierSurligne().toStdString(), depart);
      if (!choix) return int(QDialog::Rejected);
      EXPECT_TRUE(repertoire_.OuvreDossier(QString::fromStdString(Chemin(*choix))));
      return int(QDialog::Accepted);
    };
  }

  // The windows below need the application before they are made.
  struct Application {
    Application() { test::AssureApplication(); }
  } application_;
  test::ScopedConfigDir config_;
  test::ScopedTempDir dir_;
  test::ScopedCurrentDir ici_{dir_.path()};
  test::ScriptedHooks hooks_;
  test::ScriptedDialogs dialogs_;
  TfRepertoire repertoire_;
  TfLocalisations f_;
};

TEST_F(LocationsEditorTest, ShowsEveryLocationWithItsFlagsAndColourTheCurrentDirectoryLast) {
  Loc(1).ActiveLocalisation = false;
  Loc(2).BaseLocalisation = true;
  Loc(0).Couleur = RGB(10, 20, 30);
  f_.MiseEnPage();
  EXPECT_EQ(Lignes(), (std::vector<std::string>{"a Yes No", "b No No", "c Yes Yes", ". Yes No"}));
  EXPECT_EQ(Couleur(0), QColor(10, 20, 30));
  QStringList titres;
  for (int c = 0; c < 4; ++c) titres << f_.DrawGrid->horizontalHeaderItem(c)->text();
  EXPECT_EQ(titres, QStringList({QStringLiteral("Path"), QStringLiteral("Color"), QStringLiteral("Active"),
                                 QStringLiteral("Basic")}));
  f_.DrawGrid->setCurrentCell(2, 3);
  EXPECT_EQ(f_.LigneCourante(), 2);
}

TEST_F(LocationsEditorTest, ThePathColumnTakesTheRestOfTheWidthAndTheColourIsInset) {
  Loc(1).Couleur = RGB(200, 0, 0);
  f_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f_));
  QTableWidget& g = *f_.DrawGrid;
  EXPECT_EQ(g.columnWidth(3), g.columnWidth(2));
  EXPECT_EQ(g.columnWidth(0), g.viewport()->width() - g.columnWidth(1) - g.columnWidth(2) - g.columnWidth(3) - 5);
  EXPECT_EQ(g.rowCount(), 4);

  const QRect cellule = g.visualRect(g.model()->index(1, 1));
  const QImage image = g.viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(cellule.center()), QColor(200, 0, 0));
  EXPECT_EQ(image.pixelColor(cellule.topLeft() + QPoint(2, 2)), QColor(200, 0, 0));
  EXPECT_NE(image.pixelColor(cellule.topLeft() + QPoint(1, 1)), QColor(200, 0, 0));
  EXPECT_NE(image.pixelColor(cellule.bottomRight() - QPoint(1, 1)), QColor(200, 0, 0));
  f_.hide();
}

TEST_F(LocationsEditorTest, AResizeWidensThePathColumnAndLeavesTheFocusAndSelection) {
  f_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f_));
  QTableWidget& g = *f_.DrawGrid;
  g.setCurrentCell(2, 1);
  f_.bEditer->setFocus();
  const int avant = g.columnWidth(0);
  f_.resize(f_.width() + 120, f_.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(g.columnWidth(0), avant + 120);
  EXPECT_EQ(g.columnWidth(0), g.viewport()->width() - g.columnWidth(1) - g.columnWidth(2) - g.columnWidth(3) - 5);
  EXPECT_EQ(f_.focusWidget(), f_.bEditer);
  EXPECT_EQ(g.currentRow(), 2);
  EXPECT_EQ(g.currentColumn(), 1);
  f_.hide();
}

TEST_F(LocationsEditorTest, InsertPutsTheChosenFolderBeforeTheSelectedRow) {
  dir_.MakeDir("n1");
  dir_.MakeDir("n2");
  f_.DrawGrid->setCurrentCell(1, 0);
  Repond(QStringLiteral("New Location"), Chemin("b"), "n1");
  f_.bInserer->click();
  EXPECT_EQ(Lignes(), (std::vector<std::string>{"a Yes No", "n1 Yes No", "b Yes No", "c Yes No", ". Yes No"}));
  EXPECT_EQ(f_.LigneCourante(), 1);

  f_.DrawGrid->setCurrentCell(4, 2);  // the current directory: just before it
  Repond(QStringLiteral("New Location"), dir_.path(), "n2");
  f_.bInserer->click();
  EXPECT_EQ(Lignes(),
            (std::vector<std::string>{"a Yes No", "n1 Yes No", "b Yes No", "c Yes No", "n2 Yes No", ". Yes No"}));
  EXPECT_FALSE(Loc(4).Implicite);
}

TEST_F(LocationsEditorTest, AListedFolderOrAFullListAddsNoRow) {
  Loc(1).Implicite = true;
  const std::vector<std::string> avant = Lignes();
  Repond(QStringLiteral("New Location"), Chemin("a"), "b");
  f_.bInserer->click();
  EXPECT_EQ(Lignes(), avant);
  EXPECT_FALSE(Loc(1).Implicite);
  EXPECT_TRUE(hooks_.avertissements.empty());
  EXPECT_TRUE(dialogs_.Messages.empty());

  for (int i = 0; Parametres().NbLocalisations < 99; ++i) AjouteLocalisation(-1, "/nowhere/" + std::to_string(i), false);
  f_.MiseEnPage();
  dir_.MakeDir("new");
  Repond(QStringLiteral("New Location"), Chemin("a"), "new");
  f_.bInserer->click();
  EXPECT_EQ(hooks_.avertissements,
            std::vector<std::string>{"Maximal locations number is reached !\r\n"
                                     "Please delete some by mean of Options/Locations menu\r\n"
                                     "otherwise diagram will be invalid."});
  EXPECT_EQ(Parametres().NbLocalisations, 99);
  EXPECT_EQ(f_.DrawGrid->rowCount(), 99);
}

// The limits of a load: their fields show the record, keep within the
// settings' bounds, and change the record as they change.
TEST_F(LocationsEditorTest, TheLimitFieldsChangeTheRecordWithinTheirBounds) {
  Parametres().MaxUnites = 2500;
  f_.MiseEnPage();
  EXPECT_EQ(f_.seMaxUnites->value(), 2500);
  EXPECT_EQ(f_.seMaxLocalisations->value(), 99);
  struct Cas {
    QSpinBox* champ;
    int min, max;
    uint16_t TParametres::*valeur;
  };
  for (const Cas& c : {Cas{f_.seMaxUnites, 1, 65000, &TParametres::MaxUnites},
                       Cas{f_.seMaxLocalisations, 1, 9999, &TParametres::MaxLocalisations}}) {
    SCOPED_TRACE(c.champ == f_.seMaxUnites ? "units" : "locations");
    EXPECT_EQ(c.champ->minimum(), c.min);
    EXPECT_EQ(c.champ->maximum(), c.max);
    c.champ->setValue(c.max + 1);
    EXPECT_EQ(Parametres().*c.valeur, c.max);
    c.champ->setValue(0);
    EXPECT_EQ(Parametres().*c.valeur, c.min);
    c.champ->setFocus();
    c.champ->selectAll();
    QTest::keyClicks(c.champ, QStringLiteral("150"));
    EXPECT_EQ(Parametres().*c.valeur, 150);
  }
  // A list as long as the new limit refuses the next folder.
  for (int i = 0; Parametres().NbLocalisations < 150; ++i) {
    AjouteLocalisation(-1, "/nowhere/" + std::to_string(i), false);
  }
  f_.MiseEnPage();
  f_.DrawGrid->setCurrentCell(0, 0);
  dir_.MakeDir("new");
  Repond(QStringLiteral("New Location"), Chemin("a"), "new");
  f_.bInserer->click();
  EXPECT_EQ(hooks_.avertissements.size(), 1u);
  EXPECT_EQ(f_.DrawGrid->rowCount(), 150);
}

TEST_F(LocationsEditorTest, DeleteAndMovesNeverTouchTheCurrentDirectoryRow) {
  struct Cas {
    const char* commande;
    QAbstractButton* bouton;
    int ligne;
    std::vector<std::string> attendu;
  };
  const std::vector<std::string> intact = {"a Yes No", "b Yes No", "c Yes No", ". Yes No"};
  const Cas cas[] = {
      {"delete", f_.bSupprimer, 1, {"a Yes No", "c Yes No", ". Yes No"}},
      {"delete", f_.bSupprimer, 3, intact},
      {"up", f_.Haut, 0, intact},
      {"up", f_.Haut, 2, {"a Yes No", "c Yes No", "b Yes No", ". Yes No"}},
      {"up", f_.Haut, 3, intact},
      {"down", f_.Bas, 0, {"b Yes No", "a Yes No", "c Yes No", ". Yes No"}},
      {"down", f_.Bas, 2, intact},
      {"down", f_.Bas, 3, intact},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.commande) + " on row " + std::to_string(c.ligne));
    Recommence();
    f_.DrawGrid->setCurrentCell(c.ligne, 0);
    c.bouton->click();
    EXPECT_EQ(Lignes(), c.attendu);
    EXPECT_EQ(f_.LigneCourante(), c.ligne) << "the selection keeps its row number";
    EXPECT_EQ(Loc(Parametres().NbLocalisations - 1).Chemin, dir_.path());
  }
}

TEST_F(LocationsEditorTest, EditingAPathRebuildsTheLocationOnTheNewFolder) {
  dir_.Write("new/x.pas", "");
  Loc(1).Couleur = RGB(1, 2, 3);
  Loc(1).ActiveLocalisation = false;
  f_.MiseEnPage();
  f_.DrawGrid->setCurrentCell(1, 0);
  Repond(QStringLiteral("Location n\u00b0 1"), Chemin("b"), "new");
  f_.bEditer->click();
  EXPECT_EQ(Lignes(), (std::vector<std::string>{"a Yes No", "new No No", "c Yes No", ". Yes No"}));
  ASSERT_EQ(Loc(1).Dir.size(), 1u);
  EXPECT_EQ(Loc(1).Dir[0].Nom, Chemin("new/x.pas"));
  EXPECT_EQ(Loc(1).Couleur, RGB(1, 2, 3));
  EXPECT_EQ(TrouveLocalisation(Chemin("new")), 1);
  EXPECT_EQ(TrouveLocalisation(Chemin("b")), -1);
}

TEST_F(LocationsEditorTest, EditingTheOtherCellsChangesColourAndFlags) {
  f_.DrawGrid->setCurrentCell(2, 1);
  dialogs_.Couleurs.push_back(QColor(40, 50, 60));
  QTest::keyClick(f_.DrawGrid, Qt::Key_Return);
  EXPECT_EQ(Loc(2).Couleur, RGB(40, 50, 60));
  EXPECT_EQ(Couleur(2), QColor(40, 50, 60));

  for (int colonne : {2, 3}) {
    SCOPED_TRACE(colonne);
    f_.DrawGrid->setCurrentCell(3, colonne);
    const bool avant = colonne == 2 ? Loc(3).ActiveLocalisation : Loc(3).BaseLocalisation;
    f_.bEditer->click();
    EXPECT_EQ(colonne == 2 ? Loc(3).ActiveLocalisation : Loc(3).BaseLocalisation, !avant);
    EXPECT_EQ(f_.DrawGrid->item(3, colonne)->text(), avant ? QStringLiteral("No") : QStringLiteral("Yes"));
    f_.bEditer->click();
    EXPECT_EQ(f_.DrawGrid->item(3, colonne)->text(), avant ? QStringLiteral("Yes") : QStringLiteral("No"));
  }
}

TEST_F(LocationsEditorTest, CancelledDialogsChangeNothing) {
  Loc(0).Couleur = RGB(7, 8, 9);
  f_.MiseEnPage();
  const std::vector<std::string> avant = Lignes();
  f_.DrawGrid->setCurrentCell(0, 0);
  Repond(QStringLiteral("New Location"), Chemin("a"), std::nullopt);
  f_.bInserer->click();
  Repond(QStringLiteral("Location n\u00b0 0"), Chemin("a"), std::nullopt);
  f_.bEditer->click();
  f_.DrawGrid->setCurrentCell(0, 1);
  f_.bEditer->click();  // the colour dialog, cancelled
  EXPECT_EQ(dialogs_.FenetresVues.size(), 2u);
  EXPECT_EQ(Lignes(), avant);
  EXPECT_EQ(Loc(0).Couleur, RGB(7, 8, 9));
  EXPECT_EQ(Couleur(0), QColor(7, 8, 9));
}

TEST_F(LocationsEditorTest, AFolderThatCannotBeOpenedIsReportedAndChangesNothing) {
  AjouteLocalisation(0, "/nowhere/gone", false);
  f_.MiseEnPage();
  const std::vector<std::string> avant = Lignes();
  f_.DrawGrid->setCurrentCell(0, 0);
  f_.bInserer->click();
  f_.bEditer->click();
  EXPECT_TRUE(dialogs_.FenetresVues.empty());
  ASSERT_EQ(dialogs_.Messages.size(), 2u);
  for (const test::MessageVu& m : dialogs_.Messages) {
    EXPECT_EQ(m.Icone, QMessageBox::Critical);
    EXPECT_TRUE(m.Texte.contains(QStringLiteral("/nowhere/gone"))) << m.Texte.toStdString();
  }
  EXPECT_EQ(Lignes(), avant);
}

TEST_F(LocationsEditorTest, KeysAndDoubleClickRunTheCommands) {
  f_.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f_));
  f_.DrawGrid->setCurrentCell(0, 0);
  QTest::keyClick(f_.DrawGrid, Qt::Key_Delete);
  EXPECT_EQ(Lignes(), (std::vector<std::string>{"b Yes No", "c Yes No", ". Yes No"}));

  dir_.MakeDir("new");
  Repond(QStringLiteral("New Location"), Chemin("b"), "new");
  QTest::keyClick(f_.DrawGrid, Qt::Key_Insert);
  EXPECT_EQ(Lignes(), (std::vector<std::string>{"new Yes No", "b Yes No", "c Yes No", ". Yes No"}));

  const QRect cellule = f_.DrawGrid->visualRect(f_.DrawGrid->model()->index(1, 2));
  // What the system sends for a double click: a click, then the double click.
  QTest::mouseClick(f_.DrawGrid->viewport(), Qt::LeftButton, {}, cellule.center());
  QTest::mouseDClick(f_.DrawGrid->viewport(), Qt::LeftButton, {}, cellule.center());
  EXPECT_FALSE(Loc(1).ActiveLocalisation);
  EXPECT_TRUE(f_.isVisible()) << "Enter and double click edit; they do not close the window";
  f_.hide();
}

TEST_F(LocationsEditorTest, BeforeTheFirstLoadThereIsNothingToEdit) {
  ReinitialiseParametres();
  f_.MiseEnPage();
  EXPECT_EQ(f_.DrawGrid->rowCount(), 0);
  EXPECT_EQ(f_.LigneCourante(), -1);
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{f_.bInserer, f_.bSupprimer, f_.bEditer,
                                                                   f_.Haut, f_.Bas}) {
    b->click();
  }
  EXPECT_TRUE(dialogs_.FenetresVues.empty());
  EXPECT_EQ(Parametres().NbLocalisations, 0);
}

TEST_F(LocationsEditorTest, HelpOpensTheManualAtTheMenus) {
  f_.BitBtn2->click();
  ASSERT_EQ(dialogs_.Urls.size(), 1u);
  EXPECT_TRUE(dialogs_.Urls[0].isLocalFile());
  EXPECT_EQ(dialogs_.Urls[0].fileName(), QStringLiteral("index.html"));
  EXPECT_EQ(dialogs_.Urls[0].fragment(), QStringLiteral("menus"));
}

}  // namespace
}  // namespace quillmap
