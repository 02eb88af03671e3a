// The Delphi tool lists as the installer edits them, in both stores: the
// entry reused in place, appended once, removed without leaving a gap, a
// count that is not one, and two installers writing at once.

#include "install/transfer_list.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ScopedConfigDir;
using test::ScopedEnv;
using test::ScopedTempDir;

constexpr const char* kProgramme = "/opt/quillmap/bin/quillmap";
// This is the list that EditeOutilRegistre("2.0", ...) edits, so the test with two installers can
// prepare and read it directly through this key.
constexpr const char* kCle = "\\Software\\Borland\\Delphi\\2.0\\Transfer";

enum class Magasin { Ini, Registre };

// A private settings folder and Windows directory, and the list in one of
// the two stores.
class TransferListTest : public ::testing::TestWithParam<Magasin> {
 protected:
  // Runs after the members are built, so the private folders and the environment variable are in
  // place before either store is opened. The ASSERT is fatal: if the key can't be created, the
  // test body is skipped.
  void SetUp() override {
    if (GetParam() == Magasin::Ini) {
      ini_ = std::make_unique<TIniFile>("Delphi.INI");
      liste_ = std::make_unique<IniTransferList>(*ini_);
    } else {
      ASSERT_TRUE(reg_.OpenKey(kCle, true));
      liste_ = std::make_unique<RegistryTransferList>(reg_);
    }
  }

  // Entries count from 0. WorkingDir carries the entry's first number, not its path, so a test can
  // tell where a moved entry came from: "/w2" found at 1 was entry 2. Values already stored past
  // the new count are not erased.
  void Remplit(const std::vector<std::string>& chemins) {
    liste_->Ecrit("Count", std::to_string(chemins.size()));
    for (size_t n = 0; n < chemins.size(); ++n) {
      const std::string i = std::to_string(n);
      liste_->Ecrit("Title" + i, "Tool " + chemins[n]);
      liste_->Ecrit("Path" + i, chemins[n]);
      liste_->Ecrit("WorkingDir" + i, "/w" + i);
      liste_->Ecrit("Params" + i, "$EDNAME");
    }
  }

  // The paths of entries 0 to Count - 1, each checked whole (title and
  // working folder follow their path); and nothing is left past them.
  std::vector<std::string> Chemins() const {
    std::vector<std::string> chemins;
    const int count = liste_->Count();
    for (int n = 0; n < count; ++n) {
      const std::string i = std::to_string(n);
      // A hole in the list shows up as "(none)" in the compared paths instead of stopping the
      // reading.
      const std::string chemin = liste_->Lit("Path" + i).value_or("(none)");
      chemins.push_back(chemin);
      if (chemin == kProgramme) {
        EXPECT_EQ(liste_->Lit("Title" + i), "Quillmap on current file");
        // Lit returns an optional, so this asks for a value that exists and is empty; a missing
        // value would fail.
        EXPECT_EQ(liste_->Lit("WorkingDir" + i), "");
        EXPECT_EQ(liste_->Lit("Params" + i), "$EDNAME $SAVEALL");
      } else {
        EXPECT_EQ(liste_->Lit("Title" + i), "Tool " + chemin) << "entry " << n;
        EXPECT_EQ(liste_->Lit("Params" + i), "$EDNAME") << "entry " << n;
      }
    }
    // Looks at the one number just past the end, the slot that a removal frees. When a list of
    // three shrinks to two, all four values numbered 2 must be gone.
    for (const char* nom : {"Title", "Path", "WorkingDir", "Params"}) {
      EXPECT_EQ(liste_->Lit(nom + std::to_string(count)), std::nullopt) << nom << count << " is left past the list";
    }
    return chemins;
  }

  ScopedConfigDir cfg_;
  ScopedTempDir windows_;
  // Reads windows_.path() while being built, so it must stay declared after windows_.
  ScopedEnv env_windows_{"QUILLMAP_WINDOWS_DIR", windows_.path().c_str()};
  Registry reg_;
  std::unique_ptr<TIniFile> ini_;
  // Declared last and therefore destroyed first, before the ini file or registry object it was
  // built on.
  std::unique_ptr<TransferList> liste_;
};

using Attendu = std::vector<std::string>;

TEST_P(TransferListTest, EntryInTheMiddleIsRewrittenInPlaceThenRemovedWithoutGapThenAppendedOnce) {
  Remplit({"/bin/grep", kProgramme, "/bin/make"});
  // Gives the existing entry wrong parameters. Chemins expects "$EDNAME $SAVEALL" for our program,
  // so an install that only noticed the entry and left it alone would fail.
  liste_->Ecrit("Params1", "stale");
  ASSERT_TRUE(EntreePresente(*liste_, kProgramme));

  InstalleEntree(*liste_, kProgramme);
  EXPECT_EQ(liste_->Lit("Count"), "3") << "in place: the count stays";
  EXPECT_EQ(Chemins(), (Attendu{"/bin/grep", kProgramme, "/bin/make"}));

  RetireEntree(*liste_, kProgramme);
  EXPECT_EQ(liste_->Lit("Count"), "2");
  EXPECT_EQ(Chemins(), (Attendu{"/bin/grep", "/bin/make"}));
  EXPECT_EQ(liste_->Lit("WorkingDir1"), "/w2") << "the last entry moved down whole";
  EXPECT_FALSE(EntreePresente(*liste_, kProgramme));
  RetireEntree(*liste_, kProgramme);
  EXPECT_EQ(Chemins(), (Attendu{"/bin/grep", "/bin/make"})) << "removing what is not there changes nothing";

  InstalleEntree(*liste_, kProgramme);
  // The second install must find the entry the first one appended, otherwise Chemins would list
  // the program twice.
  InstalleEntree(*liste_, kProgramme);
  EXPECT_EQ(Chemins(), (Attendu{"/bin/grep", "/bin/make", kProgramme})) << "one entry, at the end";
  EXPECT_TRUE(EntreePresente(*liste_, kProgramme));
}

TEST_P(TransferListTest, ProgramIsRecognisedWithoutRegardToCase) {
  Remplit({"/OPT/Quillmap/BIN/QUILLMAP", "/bin/make"});
  EXPECT_TRUE(EntreePresente(*liste_, kProgramme));
  RetireEntree(*liste_, kProgramme);
  EXPECT_EQ(Chemins(), (Attendu{"/bin/make"}));
}

// The cases share one store, so every round starts with Remplit, which restores the entry 0 that
// the previous round's install replaced.
TEST_P(TransferListTest, CountThatIsNoCountIsZero) {
  struct Cas {
    const char* count;  // nullptr: no count at all
    const char* quoi;
  };
  // "-2" and "2147483647" are valid numbers and must be refused for their range. The latter is the
  // largest 32-bit int, so adding one entry to such a count would overflow.
  const Cas cas[] = {{nullptr, "missing"}, {"", "empty"}, {"two", "not a number"}, {"-2", "negative"},
                     {"2147483647", "beyond any list"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    Remplit({"/bin/grep"});
    if (c.count) {
      liste_->Ecrit("Count", c.count);
    } else {
      liste_->Efface("Count");
    }
    EXPECT_EQ(liste_->Count(), 0);
    EXPECT_FALSE(EntreePresente(*liste_, "/bin/grep"));
    // With the count taken as 0, the new entry goes to number 0, over grep, and Count becomes "1".
    InstalleEntree(*liste_, kProgramme);
    EXPECT_EQ(liste_->Lit("Count"), "1");
    EXPECT_EQ(liste_->Lit("Path0"), kProgramme);
  }
}

TEST_P(TransferListTest, EntryPastTheCountIsNoneOfTheIdesAndIsWrittenOver) {
  Remplit({"/bin/grep", kProgramme});
  // Entry 1 remains in the store but is outside the list. Removal must ignore it and leave Count
  // at "1"; the install then writes at number 1 and raises the count to 2.
  liste_->Ecrit("Count", "1");
  EXPECT_FALSE(EntreePresente(*liste_, kProgramme)) << "the IDE shows entry 0 only";
  RetireEntree(*liste_, kProgramme);
  EXPECT_EQ(liste_->Lit("Count"), "1");
  InstalleEntree(*liste_, kProgramme);
  EXPECT_EQ(Chemins(), (Attendu{"/bin/grep", kProgramme}));
}

// Runs every TEST_P above once per store. The lambda supplies the last part of the test's name,
// where googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, TransferListTest, ::testing::Values(Magasin::Ini, Magasin::Registre),
                         [](const ::testing::TestParamInfo<Magasin>& i) {
                           return i.param == Magasin::Ini ? "DelphiIni" : "Registry";
                         });

TEST(EditeOutilRegistreTest, AbsentDelphiWritesNothing) {
  ScopedConfigDir cfg;
  // First there is no key for this version, then a key without Transfer. In both cases the edit
  // returns false and must not create the missing key, even though it was asked to install.
  EXPECT_FALSE(EditeOutilRegistre("3.0", kProgramme, true));
  EXPECT_FALSE(Registry().KeyExists("\\Software\\Borland\\Delphi\\3.0"));
  ASSERT_TRUE(Registry().OpenKey("\\Software\\Borland\\Delphi\\3.0", true));
  EXPECT_FALSE(EditeOutilRegistre("3.0", kProgramme, true)) << "Delphi without a tool list";
  EXPECT_FALSE(Registry().KeyExists("\\Software\\Borland\\Delphi\\3.0\\Transfer"));
}

// Two installers, each for its own copy of the program, check and uncheck
// their tool in the same list at the same time: every count they read is
// the one they change, so the list ends with both entries and no gap.
TEST(EditeOutilRegistreTest, TwoInstallersAtOnceLoseNothing) {
  ScopedConfigDir cfg;
  {
    Registry reg;
    ASSERT_TRUE(reg.OpenKey(kCle, true));
    reg.WriteString("Count", "1");
    // This entry has a path only, which the count of value names at the end relies on.
    reg.WriteString("Path0", "/bin/grep");
  }
  constexpr int kFois = 15;
  std::vector<std::function<bool()>> installeurs;
  for (std::string programme : {"/a/quillmap", "/b/quillmap"}) {
    // Captures programme by copy, because the loop variable is gone by the time the function runs.
    installeurs.push_back([programme] {
      bool ok = true;
      for (int i = 0; i < kFois; ++i) {
        // The call stands before "&& ok" so that it is made even after an earlier failure; the
        // other way round, it would be skipped.
        ok = EditeOutilRegistre("2.0", programme, true) && ok;
        ok = EditeOutilRegistre("2.0", programme, false) && ok;
      }
      // Each installer ends by checking its tool, so both entries must be there whatever the order
      // of the 31 edits each one makes.
      return EditeOutilRegistre("2.0", programme, true) && ok;
    });
  }
  ASSERT_TRUE(test::EnProcessusParalleles(installeurs));
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kCle, false));
  RegistryTransferList liste(reg);
  ASSERT_EQ(liste.Count(), 3);
  EXPECT_EQ(liste.Lit("Path0"), "/bin/grep");
  std::vector<std::string> nos = {liste.Lit("Path1").value_or(""), liste.Lit("Path2").value_or("")};
  // Which program comes first depends on whose last install ran first, so the two paths are sorted
  // before comparing.
  std::sort(nos.begin(), nos.end());
  EXPECT_EQ(nos, (std::vector<std::string>{"/a/quillmap", "/b/quillmap"}));
  // Two values plus two entries of four make 10. One more would be a remnant of a removed or moved
  // entry.
  EXPECT_EQ(reg.GetValueNames().size(), 2u + 2u * 4u) << "Count, Path0, and two whole entries";
}

}  // namespace
}  // namespace quillmap
