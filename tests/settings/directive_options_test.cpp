/*
 * Checks the directive options from the store to their use: a save and reload through the hive,
 * the symbols a parse starts with, the messages for unusable options, and the splitting of lists.
 * The options live in shared state that ReinitialiseParametres clears, so the round trip resets,
 * loads the parameters and then loads the options, in that order. The other tests work on values
 * they build themselves and need no store.
 */
#include "settings/directive_options.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/settings.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

TEST(OptionsDirectives, StoredUnderTheirOwnKeyAndReadBack) {
  test::ScopedConfigDir config;
  ReinitialiseParametres();
  ChargeParametres();
  ChargeOptionsDirectives();
  EXPECT_FALSE(OptionsDirectives().Active()) << "nothing stored: every branch is read";

  // The values follow the field order Cible, Definis, Indefinis, Inclusions. The path with a space
  // checks that a space inside an item does not split it.
  OptionsDirectives() = {"fpc-linux-x64", {"DEBUG", "R+"}, {"CPU64"}, {"/src/inc", "/src/more inc"}};
  SauveOptionsDirectives();
  // Reading the hive file itself proves that the save reached the disk and not just the record in
  // memory.
  const std::string hive = test::ReadFile(config.path() + "/HKEY_CURRENT_USER.reg");
  EXPECT_NE(hive.find("[HKEY_CURRENT_USER\\Software\\Brannoch\\Quillmap\\Directives]"), std::string::npos) << hive;
  EXPECT_NE(hive.find("\"Definis\"=\"DEBUG;R+\""), std::string::npos) << hive;

  ReinitialiseParametres();
  EXPECT_FALSE(OptionsDirectives().Active()) << "a fresh start has none until they are read";
  ChargeParametres();
  ChargeOptionsDirectives();
  const TOptionsDirectives& o = OptionsDirectives();
  EXPECT_EQ(o.Cible, "fpc-linux-x64");
  EXPECT_EQ(o.Definis, (std::vector<std::string>{"DEBUG", "R+"}));
  EXPECT_EQ(o.Indefinis, std::vector<std::string>{"CPU64"});
  EXPECT_EQ(o.Inclusions, (std::vector<std::string>{"/src/inc", "/src/more inc"}));

  // A read-only store, as the command line opens it, writes nothing.
  Registre()->SetLectureSeule(true);
  // Memory is emptied before the save. Had the save reached the store, the reload would bring back
  // an empty target in place of the old one.
  OptionsDirectives() = {};
  SauveOptionsDirectives();
  ChargeOptionsDirectives();
  EXPECT_EQ(OptionsDirectives().Cible, "fpc-linux-x64");
  ReinitialiseParametres();
}

TEST(OptionsDirectives, StartSymbolsAreTheTargetsThenTheDefinedLessTheUndefined) {
  // Symbols are matched without regard to case: "Debug" is found as DEBUG, and "unix" removes the
  // target's UNIX. Undefining a name that was never defined does no harm.
  TOptionsDirectives o{"fpc-linux-x64", {"Debug", "UNIX2"}, {"unix", "UNIX2", "NEVER_DEFINED"}, {}};
  const TSymboles s = SymbolesDeDepart(o);
  EXPECT_TRUE(s.EstDefini("LINUX"));
  EXPECT_TRUE(s.EstDefini("DEBUG"));
  EXPECT_FALSE(s.EstDefini("UNIX")) << "-U takes a target's symbol away";
  EXPECT_FALSE(s.EstDefini("UNIX2")) << "-U wins over -D";
  EXPECT_EQ(s.Valeur("FPC_FULLVERSION"), 30202);
  const std::vector<std::string> noms = s.Noms();
  EXPECT_TRUE(std::is_sorted(noms.begin(), noms.end()));

  // An empty target adds no symbols of its own, so "A" stands alone and FPC_FULLVERSION has no
  // value, which differs from a value of 0.
  const TSymboles seuls = SymbolesDeDepart({"", {"A"}, {}, {}});
  EXPECT_EQ(seuls.Noms(), std::vector<std::string>{"A"});
  EXPECT_EQ(seuls.Valeur("FPC_FULLVERSION"), std::nullopt);
}

TEST(OptionsDirectives, WhatCannotBeUsedIsSaid) {
  // An empty erreur means the options are accepted. A switch such as "Q+" may be defined, but "R+"
  // among the undefined names is refused.
  struct Cas {
    TOptionsDirectives options;
    const char* erreur;
  } cas[] = {
      {{"delphi-win64", {"DEBUG", "Q+"}, {"WIN64"}, {"x"}}, ""},
      {{"FPC-LINUX-X64", {}, {}, {}}, ""},
      {{"delphi7", {}, {}, {}},
       "no target 'delphi7'; the targets are delphi-win32, delphi-win64, fpc-linux-x64, fpc-win64"},
      {{"", {"1X"}, {}, {}}, "'1X' is not a symbol name"},
      {{"", {}, {"R+"}, {}}, "'R+' is not a symbol name"},
  };
  for (const Cas& c : cas) EXPECT_EQ(VerifieOptionsDirectives(c.options), c.erreur) << c.erreur;
}

TEST(OptionsDirectives, ListsAreSplitAtSemicolons) {
  // Items are trimmed and empty ones dropped, so the doubled and the trailing semicolon yield
  // nothing.
  EXPECT_EQ(DecoupeListe(" A; B;;C ;"), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(DecoupeListe("").empty());
  EXPECT_EQ(JoinsListe({"A", "B"}), "A;B");
  EXPECT_EQ(JoinsListe({}), "");
}

}  // namespace
}  // namespace quillmap
