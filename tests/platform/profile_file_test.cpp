/*
 * Checks reading and writing of INI profiles through TIniFile, against the exact bytes left on
 * disk. Most tests put a file in a temporary folder, read or change entries, then compare the
 * whole file, so that an edit which disturbs a neighbouring line, a blank or a line end is caught.
 * Others compare inode numbers to tell an untouched file from one replaced by identical content.
 * The last ones cover where a bare file name is looked up and how a failed write is reported.
 */
#include "platform/profile_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/errors.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ReadFile;
using test::ScopedConfigDir;
using test::ScopedTempDir;

using test::ScopedEnv;

TEST(ProfileFileTest, RoundTripCreatesFileAndFolder) {
  ScopedTempDir dir;
  // Neither sub nor sub/dir exists yet: reading must cope with that, and the first write must
  // create both.
  std::string chemin = dir.path() + "/sub/dir/Test.ini";
  TIniFile ini(chemin);
  EXPECT_EQ(ini.ReadString("Transfer", "Count", "#"), "#");  // missing file
  ini.WriteString("Transfer", "Count", "3");
  ini.WriteString("Transfer", "Title3", "Caf\xE9 tool");  // Windows-1252 stays as bytes
  ini.WriteInteger("Other", "N", -12);
  EXPECT_EQ(ReadFile(chemin), "[Transfer]\r\nCount=3\r\nTitle3=Caf\xE9 tool\r\n\r\n[Other]\r\nN=-12\r\n");
  EXPECT_EQ(ini.ReadString("Transfer", "Title3", ""), "Caf\xE9 tool");
  EXPECT_EQ(ini.ReadInteger("Other", "N", 0), -12);
  EXPECT_EQ(ini.ReadInteger("Transfer", "Title3", 7), 7);  // not a number
  ini.WriteString("Transfer", "Count", "4");
  // A second object on the same path shows that the new value reached the disk and is not just
  // remembered by the first.
  EXPECT_EQ(TIniFile(chemin).ReadString("Transfer", "Count", "#"), "4");
}

TEST(ProfileFileTest, NamesIgnoreCaseAndValuesAreTrimmed) {
  ScopedTempDir dir;
  // Half has an opening quote without a closing one, so its quote is part of the value; only a
  // matching pair is removed, and blanks inside the pair survive.
  std::string chemin = dir.Write("a.ini",
                                 "[ transfer ]\n"
                                 "  count =  3  \n"
                                 "Quoted=\"  a b \"\n"
                                 "Single='x'\n"
                                 "Half=\"x\n");
  TIniFile ini(chemin);
  const struct {
    const char* section;
    const char* key;
    const char* attendu;
  } cas[] = {
      {"TRANSFER", "Count", "3"},     {"Transfer", "COUNT", "3"},    {"transfer", "quoted", "  a b "},
      {"Transfer", "Single", "x"},    {"Transfer", "Half", "\"x"},   {"Transfer", "Missing", "def"},
      {"Missing", "Count", "def"},
  };
  for (const auto& c : cas) {
    // The default is passed with two trailing blanks and comes back as "def": it is trimmed like a
    // value read from the file.
    EXPECT_EQ(ini.ReadString(c.section, c.key, "def  "), c.attendu) << c.section << "/" << c.key;
  }
  // Rewriting keeps the key as written in the file and the line's layout.
  ini.WriteString("TRANSFER", "COUNT", "4");
  // The blanks before the key and after the equals sign stay, while those that followed the old
  // value go with it. The line ends stay bare newlines, not the CR LF used for a new file.
  EXPECT_EQ(ReadFile(chemin), "[ transfer ]\n  count =  4\nQuoted=\"  a b \"\nSingle='x'\nHalf=\"x\n");
}

TEST(ProfileFileTest, WritesKeepEveryOtherLine) {
  ScopedTempDir dir;
  const std::string avant =
      "; Delphi settings\r\n"
      "stray line\r\n"
      "[Transfer]\r\n"
      "Count=1\r\n"
      "Title0=Grep\r\n"
      "\r\n"
      "[transfer]\r\n"  // a second section of the same name is never used
      "Count=9\r\n"
      "[Library]\r\n"
      "Path=c:\\delphi\\lib";  // no final line end
  std::string chemin = dir.Write("delphi.ini", avant);
  TIniFile ini(chemin);
  EXPECT_EQ(ini.ReadString("Transfer", "Count", ""), "1");
  // A new key goes after the last entry of the first matching section, ahead of the blank line
  // that separates it from the next one.
  ini.WriteString("Transfer", "Path0", "grep.exe");
  // The last line has no line end, so one must be added first; otherwise the new entry would be
  // glued to the Path value.
  ini.WriteString("Library", "Browsing", "1");
  // A section that does not exist is appended at the end, with a blank line before it.
  ini.WriteString("New", "K", "v");
  EXPECT_EQ(ReadFile(chemin),
            "; Delphi settings\r\n"
            "stray line\r\n"
            "[Transfer]\r\n"
            "Count=1\r\n"
            "Title0=Grep\r\n"
            "Path0=grep.exe\r\n"
            "\r\n"
            "[transfer]\r\n"
            "Count=9\r\n"
            "[Library]\r\n"
            "Path=c:\\delphi\\lib\r\n"
            "Browsing=1\r\n"
            "\r\n"
            "[New]\r\n"
            "K=v\r\n");
  ini.DeleteKey("transfer", "TITLE0");
  EXPECT_EQ(ini.ReadString("Transfer", "Title0", "#"), "#");
  EXPECT_EQ(ini.ReadString("Transfer", "Path0", "#"), "grep.exe");
}

TEST(ProfileFileTest, WriteThatChangesNothingLeavesTheFile) {
  ScopedTempDir dir;
  std::string chemin = dir.Write("a.ini", "[S]\nK=v\n");
  struct stat avant {};
  ASSERT_EQ(stat(chemin.c_str(), &avant), 0);
  TIniFile ini(chemin);
  ini.WriteString("s", "k", "v");
  ini.DeleteKey("S", "Absent");
  struct stat apres {};
  ASSERT_EQ(stat(chemin.c_str(), &apres), 0);
  // Replacing a file by a freshly written one gives the path another inode, so equal numbers show
  // that neither call rewrote it, even though the first named the entry in another case.
  EXPECT_EQ(avant.st_ino, apres.st_ino);
}

// Writing a value again leaves the file byte for byte, whatever blanks the
// value or its line hold.
TEST(ProfileFileTest, RewritingTheSameValueLeavesTheFileAsItIs) {
  // A value that starts with a blank or tab replaces the blanks after the equals sign: "K = old"
  // given "  two blanks" has two blanks there, not three. Any other value keeps them: "K =  old"
  // given "new" becomes "K =  new". Adding both would make the line grow at each write.
  struct Cas {
    const char* ligne;   // the entry as the file holds it
    const char* valeur;  // written twice
    const char* apres;   // the entry after the first write
  } cas[] = {
      {"K=v", " 'v' ", "K= 'v' "},
      {"K = old", "  two blanks", "K =  two blanks"},
      {"K=old", "\tx", "K=\tx"},
      {"K =  old", "new", "K =  new"},
      {"K=", "   ", "K=   "},
      {"K=x", "", "K="},
      {"K= 'v' ", " 'v' ", "K= 'v' "},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.ligne + std::string(" <- ") + c.valeur);
    ScopedTempDir dir;
    std::string chemin = dir.Write("a.ini", "[S]\r\n" + std::string(c.ligne) + "\r\n");
    TIniFile ini(chemin);
    ini.WriteString("S", "K", c.valeur);
    // The first write may change the line, so the bytes and inode to compare with are taken after
    // it; the two further writes must then change neither.
    const std::string une_fois = ReadFile(chemin);
    EXPECT_EQ(une_fois, "[S]\r\n" + std::string(c.apres) + "\r\n");
    struct stat avant {};
    ASSERT_EQ(stat(chemin.c_str(), &avant), 0);
    ini.WriteString("S", "K", c.valeur);
    ini.WriteString("S", "K", c.valeur);
    EXPECT_EQ(ReadFile(chemin), une_fois);
    struct stat apres {};
    ASSERT_EQ(stat(chemin.c_str(), &apres), 0);
    EXPECT_EQ(avant.st_ino, apres.st_ino) << "the file was rewritten";
  }
}

TEST(ProfileFileTest, BareNameLivesInTheWindowsDirectory) {
  ScopedConfigDir cfg;
  {
    // This scope ends before the variable is set again below, so the two settings do not overlap.
    // Without a folder from the variable, a bare name goes to "windows" under the configuration
    // folder.
    ScopedEnv env("QUILLMAP_WINDOWS_DIR", nullptr);
    TIniFile ini("Delphi.INI");
    EXPECT_EQ(ini.Chemin(), cfg.path() + "/windows/Delphi.INI");
    ini.WriteString("Transfer", "Count", "0");
    EXPECT_EQ(ReadFile(cfg.path() + "/windows/Delphi.INI"), "[Transfer]\r\nCount=0\r\n");
  }
  ScopedTempDir win;
  ScopedEnv env("QUILLMAP_WINDOWS_DIR", win.path().c_str());
  win.Write("DELPHI.INI", "[Transfer]\nCount=5\n");  // found whatever its case
  TIniFile ini("Delphi.INI");
  // The path carries the spelling found on disk, not the one asked for, so a later write reaches
  // the existing file instead of creating a second one beside it.
  EXPECT_EQ(ini.Chemin(), win.path() + "/DELPHI.INI");
  EXPECT_EQ(ini.ReadString("Transfer", "Count", "#"), "5");
}

TEST(ProfileFileTest, FailedWriteNamesTheFileAndKeepsIt) {
  ScopedTempDir dir;
  std::string chemin = dir.Write("a.ini", "[S]\nK=v\n");
  // The parent of b.ini is a regular file, so this target fails because no folder can be there,
  // whatever the size limit.
  std::string pas_un_dossier = dir.Write("plain", "") + "/b.ini";
  for (const std::string& cible : {chemin, pas_un_dossier}) {
    TIniFile ini(cible);
    try {
      // A file that cannot grow stops the write, for root too.
      test::ScopedFileSizeLimit limite;
      ini.WriteString("S", "K", "w");
      ADD_FAILURE() << "no IoError for " << cible;
    } catch (const IoError& e) {
      // The limit is already lifted here, since leaving the try block destroys it before the
      // handler runs. The message must contain the path so that the user can tell which file
      // failed.
      EXPECT_NE(std::string(e.what()).find(cible), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(ReadFile(chemin), "[S]\nK=v\n");
  // A line break inside a value would split the entry in two, "K=a" and a stray "b", so it is
  // refused as a bad argument rather than reported as an IoError.
  EXPECT_THROW(TIniFile(chemin).WriteString("S", "K", "a\nb"), std::invalid_argument);
}

}  // namespace
}  // namespace quillmap
