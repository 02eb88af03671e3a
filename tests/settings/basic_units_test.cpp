// The two list operations on the basic unit names: the limit, exact
// comparison, and which occurrence a delete removes.

#include "settings/basic_units.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/settings.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

// The parameter record is shared by the whole process, so each test resets it before and after.
// Without that, a list left by one test would change the counts seen by the next.
class BasicUnitsTest : public ::testing::Test {
 protected:
  void SetUp() override { ReinitialiseParametres(); }
  void TearDown() override { ReinitialiseParametres(); }

  // Names occupy slots 1 to NbUnitesDeBase, and slot 0 is skipped: {"A", "#"} gives a count of 2
  // and fills slots 1 and 2. Slots beyond the new count keep their old text, so the count alone
  // marks the end of the list.
  static void SetList(const std::vector<std::string>& noms) {
    TParametres& p = Parametres();
    p.NbUnitesDeBase = uint16_t(noms.size());
    for (size_t i = 0; i < noms.size(); ++i) p.ListeUnitesDeBase[i + 1] = noms[i];
  }
  static std::vector<std::string> List() {
    const TParametres& p = Parametres();
    return {p.ListeUnitesDeBase.begin() + 1, p.ListeUnitesDeBase.begin() + 1 + p.NbUnitesDeBase};
  }
  static std::vector<std::string> Numbered(int n) {
    std::vector<std::string> noms;
    for (int i = 0; i < n; ++i) noms.push_back("U" + std::to_string(i));
    return noms;
  }

  test::ScriptedHooks hooks_;
};

TEST_F(BasicUnitsTest, AddStopsAt49) {
  // With slots 1 to 48 filled, the next name lands in slot 49. The second add then meets a count
  // of 49 and is refused.
  SetList(Numbered(48));
  EXPECT_TRUE(AjouteUniteDeBase("Quarante-neuf"));
  EXPECT_EQ(Parametres().NbUnitesDeBase, 49);
  EXPECT_EQ(Parametres().ListeUnitesDeBase[49], "Quarante-neuf");
  EXPECT_TRUE(hooks_.avertissements.empty());

  EXPECT_FALSE(AjouteUniteDeBase("Cinquante"));
  EXPECT_EQ(Parametres().NbUnitesDeBase, 49);
  EXPECT_EQ(hooks_.avertissements, std::vector<std::string>{"Maximal number of basic units is reached !"});

  // A list of 50 read from the store refuses too, even a name it holds.
  hooks_.avertissements.clear();
  // "U0" is already in slot 1, yet the warning is the one about the limit, so the limit is tested
  // before duplicates.
  SetList(Numbered(50));
  EXPECT_FALSE(AjouteUniteDeBase("U0"));
  EXPECT_EQ(hooks_.avertissements, std::vector<std::string>{"Maximal number of basic units is reached !"});
}

TEST_F(BasicUnitsTest, OnlyExactDuplicatesAreRefused) {
  SetList({"SysUtils"});
  EXPECT_FALSE(AjouteUniteDeBase("SysUtils"));
  EXPECT_EQ(hooks_.avertissements, std::vector<std::string>{"This basic unit is already in the list !"});
  EXPECT_TRUE(AjouteUniteDeBase("SYSUTILS"));
  // An empty name counts as a name: it is accepted once, then refused as a duplicate.
  EXPECT_TRUE(AjouteUniteDeBase(""));
  EXPECT_TRUE(AjouteUniteDeBase(" SysUtils"));
  EXPECT_FALSE(AjouteUniteDeBase(""));
  EXPECT_EQ(List(), (std::vector<std::string>{"SysUtils", "SYSUTILS", "", " SysUtils"}));
}

TEST_F(BasicUnitsTest, DeleteRemovesTheLastOccurrence) {
  SetList({"A", "#", "B", "#", "C"});
  // "#" sits in slots 2 and 4. Slot 4 goes, and "C" moves from slot 5 to 4 to close the gap.
  SupprimeUniteDeBase("#");
  EXPECT_EQ(List(), (std::vector<std::string>{"A", "#", "B", "C"}));
  SupprimeUniteDeBase("A");
  EXPECT_EQ(List(), (std::vector<std::string>{"#", "B", "C"}));
  SupprimeUniteDeBase("C");
  EXPECT_EQ(List(), (std::vector<std::string>{"#", "B"}));
  EXPECT_TRUE(hooks_.avertissements.empty());
}

TEST_F(BasicUnitsTest, DeleteOfAMissingNameWarns) {
  SetList({"Forms", "Classes"});
  // Deletion compares case too, so "forms" does not match "Forms" and the list stays whole.
  SupprimeUniteDeBase("forms");
  EXPECT_EQ(hooks_.avertissements, std::vector<std::string>{"forms cannot be found in the list."});
  EXPECT_EQ(List(), (std::vector<std::string>{"Forms", "Classes"}));
}

}  // namespace
}  // namespace quillmap
