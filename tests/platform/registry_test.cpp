/*
 * Runs RegIniFile and Registry against a real hive file and checks both the values read back and
 * the exact text on disk. The registry tests declare a ScopedConfigDir first, so the hive path
 * computed afterwards falls in a folder of their own. Objects share nothing but that file: a write
 * through one is expected to show in another object or process at its next read. HiveUpdate and
 * HiveSnapshot change this for their scope, one holding writes back until Commit, the other fixing
 * the version that reads see. The HiveFormat test works on the parsed hive in memory, with no file
 * at all.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/hive_format.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedConfigDir;
using namespace std::string_literals;

// Base key of most tests. A RegIniFile section is a subkey of it, so section S is the key
// Software\Test\S in the file.
constexpr const char* kCle = "Software\\Test";

// Walks from lead byte to lead byte. It checks how the sequences are built, not which code points
// they encode.
bool IsValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    // Unsigned, because a plain char may be signed, and bytes from 0x80 up would then be below
    // 0x80 and pass as ASCII.
    unsigned char b = s[i];
    // The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes; 0xE9 >> 4 is
    // 14, so three. A stray continuation byte such as 0x80 matches no pattern and gives 0.
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    // Also rejects a sequence cut off by the end of the string, which keeps the loop below within
    // bounds.
    if (len == 0 || i + len > s.size()) return false;
    for (size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

// Runs body in a child process, as another program using the same hive would.
void InAnotherProcess(void (*body)()) {
  // The body is a plain function pointer, so callers pass lambdas without captures and the child
  // hands its results back through the hive alone. A failed assertion returns from this helper
  // only, and the calling test goes on.
  ASSERT_TRUE(test::EnProcessusParalleles({[body] {
    body();
    return true;
  }}));
}

void SetConfigDir(const std::string& dir) { setenv("QUILLMAP_CONFIG_DIR", dir.c_str(), 1); }

// Strings in memory hold one byte per character, while the file holds UTF-8: the byte E9 must come
// out as C3 A9.
TEST(RegistryTest, StringsRoundTripAndFileIsUtf8) {
  ScopedConfigDir cfg;
  // Covers what the format must escape or convert: quotes, a final backslash, non-ASCII bytes in
  // names and values, an empty value and line breaks. When editing, keep the character after a \x
  // escape from being a hex digit, or the compiler takes it into the escape.
  const std::vector<std::pair<std::string, std::string>> values = {
      {"Guillemets", "il a dit \"oui\""},
      {"Chemin", "C:\\Program Files\\Quillmap\\"},
      {"R\xE9pertoireImages", "/tmp/images \xE9t\xE9 \x80"},
      {"Vide", ""},
      {"Lignes", "un\r\ndeux\nfin"},
  };
  RegIniFile ecrit(RootKey::CurrentUser, kCle);
  for (const auto& [nom, valeur] : values) ecrit.WriteString("Unit\xE9s de base", nom, valeur);

  RegIniFile lit(RootKey::CurrentUser, kCle);
  for (const auto& [nom, valeur] : values) {
    // The default "#" differs from each stored value, so the empty one is shown to be stored and
    // not just missing.
    EXPECT_EQ(lit.ReadString("Unit\xE9s de base", nom, "#"), valeur) << nom;
  }
  std::string file = ReadFile(HivePath(RootKey::CurrentUser));
  EXPECT_TRUE(IsValidUtf8(file));
  // Searching backwards from position 0 can match only there, which makes this a prefix test.
  EXPECT_EQ(file.rfind("REGEDIT4\n\n", 0), 0u);
  EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Test\\Unit\xC3\xA9s de base]\n"), std::string::npos);
  EXPECT_NE(file.find("\"Guillemets\"=\"il a dit \\\"oui\\\"\"\n"), std::string::npos);
  // Each backslash is doubled, the last one too; a single one there would escape the closing
  // quote.
  EXPECT_NE(file.find("\"Chemin\"=\"C:\\\\Program Files\\\\Quillmap\\\\\"\n"), std::string::npos);
}

TEST(RegistryTest, NamesIgnoreAsciiCase) {
  ScopedConfigDir cfg;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  ini.WriteString("Options", "MSWord95", "0");
  // Same section and same name in other letters: this replaces the value instead of adding a
  // second one.
  ini.WriteString("OPTIONS", "msword95", "1");
  EXPECT_EQ(ini.ReadString("options", "MSWORD95", "#"), "1");
  Registry reg;
  // The leading backslash is accepted and the path still counts from the root.
  ASSERT_TRUE(reg.OpenKey("\\software\\TEST\\options", false));
  // One name is left, in the spelling of the first write, although the second write gave the
  // value.
  EXPECT_EQ(reg.GetValueNames(), std::vector<std::string>{"MSWord95"});
}

TEST(RegistryTest, WriteIsSeenByAnotherObjectAndAnotherProcess) {
  ScopedConfigDir cfg;
  RegIniFile premier(RootKey::CurrentUser, kCle);
  RegIniFile second(RootKey::CurrentUser, kCle);
  // This read comes before the write on purpose: an object that kept what it had first read would
  // still answer "#" below.
  EXPECT_EQ(second.ReadString("S", "V", "#"), "#");
  premier.WriteString("S", "V", "un");
  EXPECT_EQ(second.ReadString("S", "V", "#"), "un");

  InAnotherProcess([] { RegIniFile(RootKey::CurrentUser, kCle).WriteString("S", "V", "deux"); });
  EXPECT_EQ(second.ReadString("S", "V", "#"), "deux");

  // A hand edit of the file is seen as well.
  std::ofstream(HivePath(RootKey::CurrentUser))
      << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Test\\S]\n\"V\"=\"trois\"\n";
  // The temporary stream closed at the end of its statement, so the text is on disk by now. The
  // reader is the object that wrote "un" itself, so it may not rely on its own last write either.
  EXPECT_EQ(premier.ReadString("S", "V", "#"), "trois");
}

// Each write reads the hive, changes it and saves it whole. Without a lock around all three steps,
// one process would save a copy lacking the other's latest value, and names would be missing at
// the end.
TEST(RegistryTest, ConcurrentWritersLoseNothing) {
  ScopedConfigDir cfg;
  constexpr int kParProcessus = 25;
  std::vector<std::function<bool()>> ecrivains;
  for (std::string prefixe : {"A ", "B "}) {
    // The prefix is captured by value, since the lambda runs after the loop variable is gone.
    // Distinct prefixes keep the two processes from writing the same names.
    ecrivains.push_back([prefixe] {
      RegIniFile ini(RootKey::CurrentUser, kCle);
      for (int i = 0; i < kParProcessus; ++i) ini.WriteInteger("S", prefixe + std::to_string(i), i);
      return true;
    });
  }
  ASSERT_TRUE(test::EnProcessusParalleles(ecrivains));
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(kCle) + "\\S", false));
  // 2 processes times 25 names: 50 values, with no failed or overwritten write hidden by the
  // total.
  EXPECT_EQ(reg.GetValueNames().size(), 2u * kParProcessus);
}

// The cases below fill the fields by position, so their order matters. A value in neither list is
// simply not checked.
struct DamagedCase {
  const char* nom;
  std::string contenu;
  std::vector<std::string> lisibles;  // values of section S that must read "ok"
  std::vector<std::string> perdus;    // values that must read as absent
};

// Named by its case in test listings, not dumped byte by byte.
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.nom; }

class DamagedHiveTest : public testing::TestWithParam<DamagedCase> {};

// Reads the damaged file, writes one value into it, then reads again. The write saves the hive
// anew, so anything the parser had dropped wrongly would be lost for good at that point.
TEST_P(DamagedHiveTest, KeepsWhatCanBeRead) {
  ScopedConfigDir cfg;
  std::ofstream(HivePath(RootKey::CurrentUser), std::ios::binary) << GetParam().contenu;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  for (const std::string& v : GetParam().lisibles) EXPECT_EQ(ini.ReadString("S", v, "#"), "ok") << v;
  for (const std::string& v : GetParam().perdus) EXPECT_EQ(ini.ReadString("S", v, "#"), "#") << v;

  // A write into the damaged hive keeps every value that could be read.
  ini.WriteString("S", "Nouveau", "ok");
  // A fresh object reads the saved file, not anything the first one may hold.
  RegIniFile autre(RootKey::CurrentUser, kCle);
  for (const std::string& v : GetParam().lisibles) EXPECT_EQ(autre.ReadString("S", v, "#"), "ok") << v;
  EXPECT_EQ(autre.ReadString("S", "Nouveau", "#"), "ok");
  // Holds for the BinaryBytes case too: stray bytes in the input must not leave the saved file
  // invalid.
  EXPECT_TRUE(IsValidUtf8(ReadFile(HivePath(RootKey::CurrentUser))));
}

// Ends inside section S, so lines appended by a case belong to that section until another key line
// comes.
const std::string kDebut = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Test\\S]\n\"Un\"=\"ok\"\n";

// Damage costs its own line and no more: after an unterminated quote the next line reads again. A
// broken key line is the exception, since the values under it have no known key and must not fall
// into S. In NulBytes the s suffix makes a std::string of the full literal; without it the text
// would end at the first NUL. The case names become test names, so they keep to letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedHiveTest,
    testing::Values(
        DamagedCase{"TruncatedLastLine", kDebut + "\"Deux\"=\"ok\"\n\"Trois\"=\"o", {"Un", "Deux"}, {"Trois"}},
        DamagedCase{"TruncatedDword", kDebut + "\"Deux\"=dword:0000", {"Un"}, {"Deux"}},
        DamagedCase{"TruncatedKeyLine",
                    kDebut + "[HKEY_CURRENT_USER\\Software\\Test\\S\n\"Deux\"=\"ok\"\n", {"Un"}, {"Deux"}},
        DamagedCase{"GarbageLines",
                    kDebut + "n'importe quoi\n\"Deux\"\n=\"x\"\n\"Trois\"=bof\n\"Quatre\"=\"a\"b\"\n"
                             "\"Cinq\"=\"ok\"\n",
                    {"Un", "Cinq"}, {"Deux", "Trois", "Quatre"}},
        DamagedCase{"UnterminatedQuote", kDebut + "\"Deux\"=\"abc\n\"Trois\"=\"ok\"\n", {"Un", "Trois"}, {"Deux"}},
        DamagedCase{"MissingHeader", "[HKEY_CURRENT_USER\\Software\\Test\\S]\n\"Un\"=\"ok\"\n", {"Un"}, {}},
        DamagedCase{"NulBytes",
                    kDebut + "\"Deux\"=\"ok\"\0\0\0\0\"Trois\"=\"ok\"\n"s + std::string(64, '\0'),
                    {"Un", "Deux", "Trois"}, {}},
        DamagedCase{"BinaryBytes", kDebut + "\xFF\xFE\x01\x02\x80\n\"Deux\"=\"ok\"\r\n", {"Un", "Deux"}, {}},
        DamagedCase{"OtherRoot",
                    kDebut + "[HKEY_LOCAL_MACHINE\\Software\\Test\\S]\n\"Deux\"=\"ok\"\n", {"Un"}, {"Deux"}}),
    [](const testing::TestParamInfo<DamagedCase>& info) { return std::string(info.param.nom); });

// Value types that the string and integer calls do not write must still survive a save made for
// another value.
TEST(RegistryTest, ForeignValueTypesAreKept) {
  ScopedConfigDir cfg;
  std::ofstream(HivePath(RootKey::CurrentUser))
      << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Test]\n"
         "\"Bin\"=hex:01,02,\\\n  03,04\n"
         "\"Multi\"=hex(7):41,00,00\n"
         "\"Ansi\"=hex(1):41,e9,00\n"
         "\"Nombre\"=dword:0000002a\n";
  // Base "Software" with section "Test" reaches the same key as kCle.
  RegIniFile ini(RootKey::CurrentUser, "Software");
  // hex(1) is a string given as bytes: 41 is A, e9 stays as it is, and the final 00 is a
  // terminator that is not part of the text.
  EXPECT_EQ(ini.ReadString("Test", "Ansi", "#"), "A\xE9");
  // Binary data has no string reading, so the default comes back.
  EXPECT_EQ(ini.ReadString("Test", "Bin", "#"), "#");
  EXPECT_EQ(ini.ReadInteger("Test", "Nombre", 0), 42);
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kCle, false));
  EXPECT_EQ(reg.ReadInteger("Nombre"), 42u);
  // Registry is strict about types: a dword read as a string is absent, not "42".
  EXPECT_EQ(reg.ReadString("Nombre"), std::nullopt);

  // This write saves the whole key again, which is what puts the untouched values to the test. 255
  // is stored as eight hex digits, 000000ff.
  reg.WriteInteger("Autre", 255);
  std::string file = ReadFile(HivePath(RootKey::CurrentUser));
  // The continued line comes back joined into one, with the same bytes.
  EXPECT_NE(file.find("\"Bin\"=hex:01,02,03,04\n"), std::string::npos);
  EXPECT_NE(file.find("\"Multi\"=hex(7):41,00,00\n"), std::string::npos);
  EXPECT_NE(file.find("\"Autre\"=dword:000000ff\n"), std::string::npos);
}

// Each way the hive can fail to be written; all must throw and keep the hive.
TEST(RegistryTest, FailedWriteThrowsAndKeepsTheHive) {
  ScopedConfigDir cfg;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  ini.WriteString("S", "V", "ancien");
  const std::string hive = HivePath(RootKey::CurrentUser);
  const std::string avant = ReadFile(hive);

  // Pairs a way to make writing fail with the way to undo it. Both are plain function pointers, so
  // their lambdas cannot capture.
  struct Blocage {
    const char* nom;
    bool (*bloque)(const std::string& dir);  // false: cannot be set up here
    void (*debloque)(const std::string& dir);
  };
  // Static, because a lambda without captures can still name it. The limit has to outlive the call
  // that sets it and end in the call that lifts it.
  static std::unique_ptr<test::ScopedFileSizeLimit> limite;
  const Blocage blocages[] = {
      {"read-only folder",
       [](const std::string& dir) { return geteuid() != 0 && chmod(dir.c_str(), 0555) == 0; },
       [](const std::string& dir) { chmod(dir.c_str(), 0755); }},
      // Works for root too, whom permissions do not stop.
      {"file too large",
       [](const std::string&) {
         limite = std::make_unique<test::ScopedFileSizeLimit>();
         return true;
       },
       [](const std::string&) { limite.reset(); }},
  };
  for (const Blocage& b : blocages) {
    SCOPED_TRACE(b.nom);
    // Root ignores folder permissions, so the first case is skipped there.
    if (!b.bloque(cfg.path())) continue;
    try {
      ini.WriteString("S", "V", "nouveau");
      ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find(hive), std::string::npos) << e.what();
    }
    // Lifted before the checks, so that they and the next case run in an unblocked folder.
    b.debloque(cfg.path());
    EXPECT_EQ(ReadFile(hive), avant);
    // The object must not answer with the value it failed to save.
    EXPECT_EQ(ini.ReadString("S", "V", "#"), "ancien");
    // The failed write leaves nothing beside the hive.
    for (const auto& e : fs::directory_iterator(cfg.path())) {
      EXPECT_EQ(e.path().filename().string().find(".tmp."), std::string::npos) << e.path();
    }
  }
}

TEST(RegistryTest, ConfigFolderIsCreatedOnFirstWriteOnly) {
  ScopedConfigDir cfg;
  // Two missing levels, so the write has to make the parent as well.
  const std::string dir = cfg.path() + "/a/b";
  SetConfigDir(dir);
  RegIniFile ini(RootKey::CurrentUser, kCle);
  EXPECT_EQ(ini.ReadString("S", "V", "#"), "#");
  EXPECT_FALSE(ini.SectionExists("S"));
  // Neither building the object nor reading through it may create the folder.
  EXPECT_FALSE(fs::exists(dir));

  ini.WriteString("S", "V", "x");
  EXPECT_EQ(RegIniFile(RootKey::CurrentUser, kCle).ReadString("S", "V", "#"), "x");

  // A folder that cannot be made is an IoError naming it.
  std::ofstream(cfg.path() + "/fichier") << "";
  SetConfigDir(cfg.path() + "/fichier/sous");
  // ini was built under the earlier folder, where this write would succeed. The error shows that
  // the folder is looked up at the time of the write.
  EXPECT_THROW(ini.WriteString("S", "V", "y"), IoError);
}

TEST(RegistryTest, UnchangedWriteLeavesTheFile) {
  ScopedConfigDir cfg;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  ini.WriteString("S", "V", "x");
  struct stat avant {}, apres {};
  ASSERT_EQ(stat(HivePath(RootKey::CurrentUser).c_str(), &avant), 0);
  // Other letters but the same value, so nothing is to be saved, not even a new spelling.
  ini.WriteString("s", "v", "x");
  ASSERT_EQ(stat(HivePath(RootKey::CurrentUser).c_str(), &apres), 0);
  // A save that replaces the file gives it another inode; the same inode means no replacement took
  // place.
  EXPECT_EQ(avant.st_ino, apres.st_ino);
}

TEST(RegistryTest, DeleteKeyRemovesTheSubtree) {
  ScopedConfigDir cfg;
  Registry reg;
  // "A B" and "AB" begin with the same characters as A, and both sort before "A\B" because space
  // and B come before the backslash. A deletion by bare prefix or by sorted range would take them
  // or stop at them.
  for (const char* k : {"Software\\A\\B\\C", "Software\\A\\B2", "Software\\A B", "Software\\AB"}) {
    ASSERT_TRUE(reg.OpenKey(k, true));
    reg.WriteString("", "valeur");
  }
  // Software\AB is the open key here, so the path counts from the root and not from the open key.
  EXPECT_TRUE(reg.DeleteKey("software\\a\\b"));
  EXPECT_FALSE(reg.DeleteKey("Software\\A\\B"));
  EXPECT_FALSE(reg.KeyExists("Software\\A\\B\\C"));
  EXPECT_TRUE(reg.KeyExists("Software\\A"));
  ASSERT_TRUE(reg.OpenKey("Software\\A", false));
  // Only direct children are listed, by their last name part.
  EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"B2"});
  ASSERT_TRUE(reg.OpenKey("Software", false));
  EXPECT_EQ(reg.GetKeyNames(), (std::vector<std::string>{"A", "A B", "AB"}));

  RegIniFile ini(RootKey::CurrentUser, "Software");
  // Erasing a section removes its subkeys too: B2 is still under A at this point.
  ini.EraseSection("A");
  EXPECT_FALSE(ini.SectionExists("A"));
  EXPECT_TRUE(ini.SectionExists("AB"));
}

TEST(RegistryTest, OpenKeyWithoutCreateLeavesTheOpenKey) {
  ScopedConfigDir cfg;
  Registry reg;
  ASSERT_TRUE(reg.OpenKey("Software\\Test", true));
  // A failed open neither creates the key nor closes the current one.
  EXPECT_FALSE(reg.OpenKey("Software\\Absente", false));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Test");
  EXPECT_FALSE(reg.KeyExists("Software\\Absente"));
}

TEST(RegistryTest, RenameValue) {
  ScopedConfigDir cfg;
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(kCle, true));
  reg.WriteString("Ancien", "1");
  reg.WriteString("Autre", "2");

  EXPECT_TRUE(reg.RenameValue("ancien", "Nouveau"));
  EXPECT_FALSE(reg.ValueExists("Ancien"));
  EXPECT_EQ(reg.ReadString("Nouveau"), "1");
  EXPECT_FALSE(reg.RenameValue("Absent", "X"));
  // Refused, because another value bears that name in other letters; the next line checks that it
  // was not overwritten.
  EXPECT_FALSE(reg.RenameValue("Nouveau", "AUTRE"));
  EXPECT_EQ(reg.ReadString("Autre"), "2");
  // Only the letter case changes. The value found under the new name is the one being renamed, so
  // it is no collision.
  EXPECT_TRUE(reg.RenameValue("Nouveau", "NOUVEAU"));
  // Renaming keeps the value's place in the order.
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"NOUVEAU", "Autre"}));
  EXPECT_TRUE(reg.DeleteValue("nouveau"));
  EXPECT_FALSE(reg.DeleteValue("nouveau"));
}

TEST(RegistryTest, ReadIntegerParsesThePlatformWay) {
  ScopedConfigDir cfg;
  struct Cas {
    const char* texte;
    int32_t attendu;
  };
  // No valid text in the table parses to 7, so a 7 can only be the default.
  constexpr int32_t kDefaut = 7;
  // Hex may fill all 32 bits and wraps to a negative number: $FFFFFFFF is -1, while $100000000
  // needs a 33rd bit and fails. Decimal must fit the signed range, so 2147483648 gives the
  // default. Leading spaces are allowed; trailing spaces, tabs and a plus sign are not.
  const Cas cas[] = {
      {"42", 42},         {"-5", -5},          {"$1F", 31},          {"0x1f", 31},
      {"0X1F", 31},       {" 12", 12},         {"-$10", -16},        {"0", 0},
      {"$FFFFFFFF", -1},  {"2147483647", INT_MAX}, {"-2147483648", INT_MIN},
      {"12a", kDefaut},   {"", kDefaut},       {"12 ", kDefaut},     {"2147483648", kDefaut},
      {"$100000000", kDefaut}, {"-", kDefaut}, {"$", kDefaut},       {"0x", kDefaut},
      {"+5", kDefaut},    {"1.5", kDefaut},    {"\t3", kDefaut},     {"$G", kDefaut},
  };
  RegIniFile ini(RootKey::CurrentUser, kCle);
  for (const Cas& c : cas) ini.WriteString("S", std::string("N") + c.texte, c.texte);
  for (const Cas& c : cas) {
    EXPECT_EQ(ini.ReadInteger("S", std::string("N") + c.texte, kDefaut), c.attendu) << '"' << c.texte << '"';
  }
  EXPECT_EQ(ini.ReadInteger("S", "Absent", kDefaut), kDefaut);
  ini.WriteInteger("S", "Negatif", -12);
  // RegIniFile stores integers as decimal text, unlike Registry::WriteInteger, which writes a
  // dword.
  EXPECT_EQ(ini.ReadString("S", "Negatif", "#"), "-12");
}

TEST(RegistryTest, ReadBool) {
  ScopedConfigDir cfg;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  for (const char* v : {"1", "0", "2", "abc"}) ini.WriteString("S", v, v);
  // Both defaults are tried, so a stored number is seen to decide by itself, and text that is no
  // number to give the default back.
  for (bool def : {false, true}) {
    EXPECT_TRUE(ini.ReadBool("S", "1", def));
    EXPECT_FALSE(ini.ReadBool("S", "0", def));
    EXPECT_TRUE(ini.ReadBool("S", "2", def));
    EXPECT_EQ(ini.ReadBool("S", "abc", def), def);
    EXPECT_EQ(ini.ReadBool("S", "absent", def), def);
  }
  ini.WriteBool("S", "B", true);
  EXPECT_EQ(ini.ReadString("S", "B", "#"), "1");
  ini.WriteBool("S", "B", false);
  EXPECT_EQ(ini.ReadString("S", "B", "#"), "0");
}

TEST(RegistryTest, UpdateWritesOnceAtCommitOrNotAtAll) {
  ScopedConfigDir cfg;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  ini.WriteString("S", "V", "avant");
  const std::string hive = HivePath(RootKey::CurrentUser);
  {
    // Never committed: the writes are visible to reads in this scope, stay out of the file and
    // vanish with the object.
    HiveUpdate lot;
    ini.WriteString("S", "V", "pendant");
    ini.WriteString("S", "W", "pendant");
    EXPECT_EQ(ini.ReadString("S", "V", "#"), "pendant");
    EXPECT_EQ(ReadFile(hive).find("pendant"), std::string::npos);
  }
  EXPECT_EQ(ini.ReadString("S", "V", "#"), "avant");
  EXPECT_EQ(ini.ReadString("S", "W", "#"), "#");
  {
    HiveUpdate lot;
    ini.WriteString("S", "V", "apres");
    ini.WriteString("S", "W", "apres");
    EXPECT_EQ(ReadFile(hive).find("apres"), std::string::npos);
    // Both values reach the file here together; leaving the scope without this call would drop
    // them.
    lot.Commit();
  }
  std::string file = ReadFile(hive);
  EXPECT_NE(file.find("\"V\"=\"apres\""), std::string::npos);
  EXPECT_NE(file.find("\"W\"=\"apres\""), std::string::npos);
}

// Under a snapshot every read sees the version of the hive the first read
// took, plus what this process writes; other processes' writes show after.
TEST(RegistryTest, SnapshotReadsOneVersionAndItsOwnWrites) {
  ScopedConfigDir cfg;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  ini.WriteString("S", "V", "un");
  {
    HiveSnapshot instantane;
    // This first read fixes the version, so it has to come before the other process writes.
    EXPECT_EQ(ini.ReadString("S", "V", "#"), "un");
    InAnotherProcess([] {
      RegIniFile autre(RootKey::CurrentUser, kCle);
      autre.WriteString("S", "V", "deux");
      autre.WriteString("S", "W", "deux");
    });
    {
      // A nested snapshot keeps the outer version instead of taking a new one, and its end does
      // not end the outer one, as the next read shows.
      HiveSnapshot imbrique;
      EXPECT_EQ(ini.ReadString("S", "V", "#"), "un");
    }
    EXPECT_EQ(ini.ReadString("S", "W", "#"), "#");
    // A write takes the hive as it stands on disk, under the lock, and the
    // reads after it see what it wrote.
    ini.WriteString("S", "X", "trois");
    EXPECT_EQ(ini.ReadString("S", "X", "#"), "trois");
    // The write above brought in the hive from disk, and with it the value of the other process
    // that was hidden until then.
    EXPECT_EQ(ini.ReadString("S", "W", "#"), "deux");
  }
  InAnotherProcess([] { RegIniFile(RootKey::CurrentUser, kCle).WriteString("S", "V", "quatre"); });
  EXPECT_EQ(ini.ReadString("S", "V", "#"), "quatre");
}

// Values are found by name whatever their letter case, however many the key
// holds and whatever was removed or renamed before them; they keep the order
// and the spelling they were first written with.
TEST(HiveFormat, ValuesAreFoundByNameAfterEveryChange) {
  constexpr int kValeurs = 2000;
  std::string texte = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Test]\n";
  for (int i = 0; i < kValeurs; ++i) texte += "\"Nom" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
  texte += "\"NOM7\"=\"sept\"\n";  // the same name again: the value changes, the spelling stays
  hive::Hive h = hive::ParseHive(texte, RootKey::CurrentUser);
  hive::HiveKey* k = h.Find("software\\TEST");
  ASSERT_NE(k, nullptr);
  // 2001 lines but 2000 values: the repeated name changes Nom7 in place.
  ASSERT_EQ(k->Values().size(), size_t(kValeurs));
  EXPECT_EQ(k->Find("nom7")->text, "sept");
  EXPECT_EQ(k->Values()[7].name, "Nom7");

  // Later values move down one place, so a lookup that remembers positions must follow.
  EXPECT_TRUE(k->Remove("NOM5"));
  EXPECT_FALSE(k->Remove("Nom5"));
  EXPECT_TRUE(k->Rename("nom6", "Six"));
  EXPECT_FALSE(k->Rename("Six", "nom8")) << "another value bears that name";
  EXPECT_TRUE(k->Rename("SIX", "six"));
  // The name was removed above, so it is new again and goes to the end instead of back to its old
  // place.
  EXPECT_TRUE(k->Set({"Nom5", hive::ValueKind::Dword, "", 5}));
  EXPECT_EQ(k->Find("Nom6"), nullptr);
  EXPECT_EQ(k->Find("SIX")->text, "6");
  EXPECT_EQ(k->Find("six")->name, "six");
  for (int i : {0, 4, 8, kValeurs - 1}) EXPECT_EQ(k->Find("NOM" + std::to_string(i))->text, std::to_string(i)) << i;
  EXPECT_EQ(k->Find("nom5")->dword, 5u);
  EXPECT_EQ(k->Values().back().name, "Nom5");
  // Nom6 moved from place 6 to 5 when Nom5 went, and kept that place through both renames.
  EXPECT_EQ(k->Values()[5].name, "six");

  hive::Hive relu = hive::ParseHive(hive::SerialiseHive(h, RootKey::CurrentUser), RootKey::CurrentUser);
  // Writing, parsing and writing again must give the same text, so nothing is lost or reordered on
  // the way.
  EXPECT_EQ(hive::SerialiseHive(relu, RootKey::CurrentUser), hive::SerialiseHive(h, RootKey::CurrentUser));
}

// The file holds one entry per line, so a break in a name would split it. Breaks in values are
// allowed, as the round-trip test shows. The caller is at fault here, hence invalid_argument and
// not IoError.
TEST(RegistryTest, NamesWithLineBreaksAreRefused) {
  ScopedConfigDir cfg;
  RegIniFile ini(RootKey::CurrentUser, kCle);
  EXPECT_THROW(ini.WriteString("S", "a\nb", "x"), std::invalid_argument);
  EXPECT_THROW(ini.WriteString("S\nT", "a", "x"), std::invalid_argument);
}

}  // namespace
}  // namespace quillmap
