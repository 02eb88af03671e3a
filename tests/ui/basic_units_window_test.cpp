// The basic units editor: the list shown from the settings, add and delete
// through it, the band's colour, title and mark.

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "model/project_fixture.h"
#include "ui/basic_units_window.h"
#include "support/gui_test_support.h"
#include "ui/qt_text.h"

namespace quillmap {
namespace {

using Noms = std::vector<std::string>;

// The accent is the single byte E9, as the model and the settings hold it, while Qt texts are
// Unicode. The escape ends at s, which is not a hexadecimal digit.
const char* const kSection = "Unit\xE9s de base";

// Records the colour each dialog was opened with.
class DialoguesCouleur : public test::ScriptedDialogs {
 public:
  std::optional<QColor> Couleur(QWidget* parent, const QColor& initiale) override {
    Proposees.push_back(initiale);
    return ScriptedDialogs::Couleur(parent, initiale);
  }
  std::vector<QColor> Proposees;
};

// Adds the window side to ProjectTest: the QApplication, a scripted dialog service, and helpers
// that read and write the names in the parameters or read the lines shown.
class BasicUnitsWindowTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ProjectTest::SetUp();
  }

  // A one-file project, so that the band exists.
  void ChargeProjetMinimal() {
    Ecris("P.dpr", "program P;\nuses SysUtils;\nbegin end.\n");
    Charge("P.dpr");
    ASSERT_NE(UBase, nullptr);
  }

  // Writes the parameters directly, bypassing the window and its checks, so a test can start from
  // a list the Add button would refuse.
  static void Liste(const Noms& noms) {
    TParametres& p = Parametres();
    p.NbUnitesDeBase = uint16_t(noms.size());
    // Names start at entry 1: three names fill entries 1 to 3, and entry 0 is left alone.
    for (size_t i = 0; i < noms.size(); ++i) p.ListeUnitesDeBase[i + 1] = noms[i];
  }
  static Noms Liste() {
    const TParametres& p = Parametres();
    return {p.ListeUnitesDeBase.begin() + 1, p.ListeUnitesDeBase.begin() + 1 + p.NbUnitesDeBase};
  }
  // Converts the lines back to the model's bytes, so they compare directly with the names in the
  // parameters.
  static Noms Lignes(const TfUnitsdebase& f) {
    Noms l;
    for (int i = 0; i < f.ListBox->count(); ++i) l.push_back(VersModele(f.ListBox->item(i)->text()));
    return l;
  }
  // Numerotes(3) gives U0, U1 and U2; the names all differ, so none counts as a duplicate.
  static Noms Numerotes(int n) {
    Noms noms;
    for (int i = 0; i < n; ++i) noms.push_back("U" + std::to_string(i));
    return noms;
  }
  // The row selected, -1 for none.
  static int Selection(const TfUnitsdebase& f) {
    const QListWidgetItem* i = f.ListBox->currentItem();
    // Qt keeps the current row and the selection apart; a current row that is not selected counts
    // as none here.
    return i && i->isSelected() ? f.ListBox->currentRow() : -1;
  }

  DialoguesCouleur dialogs_;
};

TEST_F(BasicUnitsWindowTest, ShowingFillsTheListTitleAndMark) {
  Registre()->WriteString(kSection, "Titre", "Biblioth\xE8que");
  Registre()->WriteBool(kSection, "Cacher", true);
  ChargeProjetMinimal();
  Liste({"SysUtils", "Forms", "Classes"});

  TfUnitsdebase f;
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Basic units"));
  // No call to Rafraichit comes before this: the list, title and mark checked below are filled by
  // showing the window.
  f.show();
  EXPECT_EQ(Lignes(f), (Noms{"SysUtils", "Forms", "Classes"}));
  EXPECT_EQ(Selection(f), 0);
  EXPECT_EQ(f.Titre->text(), QStringLiteral("Bibliothèque"));
  EXPECT_TRUE(f.Cacher->isChecked());
  // Setting the controls wrote back what the band held.
  EXPECT_EQ(UBase->Nom, "Biblioth\xE8que");
  EXPECT_TRUE(UBase->Aere);

  // The next refill replaces the lines instead of adding to them.
  Liste({"Windows"});
  f.Rafraichit();
  EXPECT_EQ(Lignes(f), Noms{"Windows"});
  f.hide();
}

// Each case sets the list to avant, answers the name question with saisie, then compares the
// parameters, the lines, the selection and the warning.
TEST_F(BasicUnitsWindowTest, AddAppendsOrRefusesWithoutTouchingTheList) {
  const char* const kPlein = "Maximal number of basic units is reached !";
  const char* const kDouble = "This basic unit is already in the list !";
  struct Cas {
    const char* nom;
    Noms avant;
    std::optional<QString> saisie;
    Noms apres;  // empty: unchanged
    const char* avertissement;
  };
  // An addition is already refused at 49 names, although a stored list of 50 is shown whole, as
  // the last test checks.
  Noms quaranteNeuf = Numerotes(49);
  const Cas cas[] = {
      {"appended", {"A", "B"}, QStringLiteral("C"), {"A", "B", "C"}, nullptr},
      {"spaces kept", {"A", "B"}, QStringLiteral(" Qt Gui "), {"A", "B", " Qt Gui "}, nullptr},
      {"other case", {"A", "B"}, QStringLiteral("a"), {"A", "B", "a"}, nullptr},
      {"empty", {"A", "B"}, QString(), {"A", "B", ""}, nullptr},
      {"accented", {"A", "B"}, QStringLiteral("Unités"), {"A", "B", "Unit\xE9s"}, nullptr},
      {"cancelled", {"A", "B"}, std::nullopt, {}, nullptr},
      {"duplicate", {"A", "B"}, QStringLiteral("B"), {}, kDouble},
      {"full", quaranteNeuf, QStringLiteral("X"), {}, kPlein},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // The hooks and dialogs outlive the loop, so the records of the case before are dropped.
    hooks_.avertissements.clear();
    dialogs_.InvitesVues.clear();
    Liste(c.avant);
    TfUnitsdebase f;
    f.Rafraichit();
    // Row 1 and not 0, because a refill selects row 0: the selection afterwards tells whether the
    // list was refilled.
    f.ListBox->setCurrentRow(1);

    dialogs_.Saisies = {c.saisie};
    f.bAjouter->click();
    // The question is asked in each case, even with a full list: the refusal comes after the
    // answer.
    EXPECT_EQ(dialogs_.InvitesVues, std::vector<QString>{QStringLiteral("What is the name of the new basic unit ?")});
    const Noms attendu = c.apres.empty() ? c.avant : c.apres;
    EXPECT_EQ(Liste(), attendu);
    EXPECT_EQ(Lignes(f), attendu);
    // A refill selects the first line; a refused name leaves the selection.
    EXPECT_EQ(Selection(f), c.apres.empty() ? 1 : 0);
    EXPECT_EQ(hooks_.avertissements, c.avertissement ? Noms{c.avertissement} : Noms{});
  }
}

TEST_F(BasicUnitsWindowTest, DeleteRemovesTheSelectedLineOnly) {
  // The name in the middle is empty, so the delete has to go by row and not by whether there is a
  // text.
  Liste({"A", "", "B"});
  TfUnitsdebase f;
  f.Rafraichit();
  f.ListBox->setCurrentRow(1);
  f.bSupprimer->click();
  EXPECT_EQ(Liste(), (Noms{"A", "B"}));
  EXPECT_EQ(Lignes(f), (Noms{"A", "B"}));
  EXPECT_EQ(Selection(f), 0);

  // A current line that is not selected, then no current line at all.
  f.ListBox->setCurrentRow(1);
  f.ListBox->clearSelection();
  f.bSupprimer->click();
  f.ListBox->setCurrentRow(-1);
  f.bSupprimer->click();
  EXPECT_EQ(Liste(), (Noms{"A", "B"}));
  EXPECT_EQ(Lignes(f), (Noms{"A", "B"}));

  // Each delete selects the first line again, until nothing is left.
  f.Rafraichit();
  // Two names are left for three clicks: A goes, then B, and the last click finds an empty list
  // and must do nothing.
  for (int i = 0; i < 3; ++i) f.bSupprimer->click();
  EXPECT_TRUE(Liste().empty());
  EXPECT_EQ(f.ListBox->count(), 0);
  EXPECT_TRUE(hooks_.avertissements.empty());
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(BasicUnitsWindowTest, ColourDialogOffersWhatItReturnedLast) {
  Parametres().CouleurUnitesDeBase = RGB(1, 2, 3);
  TfUnitsdebase f;
  // One answer for each click: red, a cancel, then a colour with three different bytes.
  dialogs_.Couleurs = {QColor(255, 0, 0), std::nullopt, QColor(0x12, 0x34, 0x56)};
  f.bCouleur->click();
  EXPECT_EQ(Parametres().CouleurUnitesDeBase, 0x0000FFu);
  f.bCouleur->click();
  EXPECT_EQ(Parametres().CouleurUnitesDeBase, 0x0000FFu);
  f.bCouleur->click();
  // Red sits in the low byte: 0x12, 0x34, 0x56 is stored as 0x563412, and pure red as 0x0000FF.
  EXPECT_EQ(Parametres().CouleurUnitesDeBase, 0x563412u);
  // The first proposal is white although the parameter held RGB(1, 2, 3). After the cancel, red is
  // proposed again.
  EXPECT_EQ(dialogs_.Proposees, (std::vector<QColor>{Qt::white, QColor(255, 0, 0), QColor(255, 0, 0)}));
}

TEST_F(BasicUnitsWindowTest, TitleAndMarkGoToTheBandAtOnce) {
  ChargeProjetMinimal();
  TfUnitsdebase f;
  f.Rafraichit();
  f.Titre->setText(QStringLiteral("Système"));
  EXPECT_EQ(UBase->Nom, "Syst\xE8me");
  f.Titre->clear();
  EXPECT_EQ(UBase->Nom, "");

  // The test does not set the mark's starting value, so it checks that one click inverts it and a
  // second restores it.
  const bool avant = UBase->Aere;
  f.Cacher->click();
  EXPECT_EQ(UBase->Aere, !avant);
  f.Cacher->click();
  EXPECT_EQ(UBase->Aere, avant);
}

TEST_F(BasicUnitsWindowTest, WithoutADiagramTheBandControlsAreInert) {
  Liste({"A"});
  TfUnitsdebase f;
  f.Rafraichit();
  EXPECT_EQ(Lignes(f), Noms{"A"});
  EXPECT_FALSE(f.Titre->isEnabled());
  EXPECT_FALSE(f.Cacher->isEnabled());
  // Changes made from code still emit their signals on disabled controls, so the handlers run here
  // and must cope with a null UBase.
  f.Titre->setText(QStringLiteral("x"));
  f.Cacher->setChecked(true);
  EXPECT_EQ(UBase, nullptr);
}

TEST_F(BasicUnitsWindowTest, FiftyNamesFromTheStoreAreShownWhole) {
  // Fifty names cannot be reached through the Add button, so they are put in place directly and
  // then pass through a save, a reset and a load.
  Liste(Numerotes(50));
  SauveParametres();
  ReinitialiseParametres();
  ChargeParametres();
  ASSERT_EQ(Parametres().NbUnitesDeBase, 50);

  TfUnitsdebase f;
  f.show();
  EXPECT_EQ(Lignes(f), Numerotes(50));
  f.hide();
}

}  // namespace
}  // namespace quillmap
