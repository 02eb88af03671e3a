#include "platform/files.h"
#include "platform/encoding.h"
#include "platform/errors.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ScopedCurrentDir;
using test::ScopedTempDir;

TEST(ExpandeChemin, FoldsDotsWithoutTouchingTheDisk) {
  struct Cas {
    const char* nom;
    const char* attendu;
  } cas[] = {
      {"/a/b/../c", "/a/c"},   {"/a/./b/", "/a/b"},         {"/a//b", "/a/b"},
      {"/..", "/"},            {"/", "/"},                  {"\\src\\Main.PAS", "/src/Main.PAS"},
      {"/a/b/../../..", "/"},  {"/x/y/./../z/file.pas", "/x/z/file.pas"},
  };
  for (const Cas& c : cas) EXPECT_EQ(ExpandeChemin(c.nom), c.attendu) << c.nom;

  ScopedTempDir dir;
  ScopedCurrentDir ici(dir.path());
  EXPECT_EQ(ExpandeChemin("sub\\..\\x.pas"), RepertoireCourant() + "/x.pas");
  EXPECT_EQ(ExpandeChemin("."), RepertoireCourant());
}

TEST(TrouveFichier, FindsNamesAsWindowsWould) {
  ScopedTempDir dir;
  dir.Write("src/main.pas", "");
  dir.Write("Lib/SysUtils.pas", "");
  dir.Write("Lib/Sub/unit.PAS", "");
  dir.MakeDir("Lib/folder.pas");
  ScopedCurrentDir ici(dir.path());

  struct Cas {
    const char* nom;
    const char* attendu;
  } cas[] = {
      {"src/main.pas", "src/main.pas"},
      {"Src\\Main.PAS", "src/main.pas"},        // written on Windows
      {"lib/sysutils.pas", "Lib/SysUtils.pas"},  // disk spelling comes back
      {"LIB/SUB/UNIT.pas", "Lib/Sub/unit.PAS"},
      {"lib/folder.pas", ""},                    // a folder is not a file
      {"lib/missing.pas", ""},
      {"nowhere/main.pas", ""},
      {"", ""},
  };
  for (const Cas& c : cas) EXPECT_EQ(TrouveFichier(c.nom), c.attendu) << c.nom;

  EXPECT_EQ(TrouveFichier(dir.path() + "/LIB/sysutils.PAS"), dir.path() + "/Lib/SysUtils.pas");
  EXPECT_EQ(TrouveRepertoire("lib/FOLDER.PAS"), "Lib/folder.pas");
}

TEST(TrouveFichier, PrefersTheExactSpellingThenTheWindowsOrder) {
  ScopedTempDir dir;
  dir.Write("unit.pas", "");
  dir.Write("Unit.pas", "");
  dir.Write("UNIT.PAS", "");
  ScopedCurrentDir ici(dir.path());
  EXPECT_EQ(TrouveFichier("Unit.pas"), "Unit.pas");
  EXPECT_EQ(TrouveFichier("UNIT.PAS"), "UNIT.PAS");
  // Same upper-cased name: the tie is broken by the bytes, upper case first.
  EXPECT_EQ(TrouveFichier("uNiT.pas"), "UNIT.PAS");
}

TEST(TrouveFichier, SeesFilesCreatedAfterAnEarlierLookup) {
  ScopedTempDir dir;
  ScopedCurrentDir ici(dir.path());
  EXPECT_EQ(TrouveFichier("late.pas"), "");
  dir.Write("Late.pas", "");
  EXPECT_EQ(TrouveFichier("late.pas"), "Late.pas");
}

// Under a snapshot each folder is read once, as it stood then; the next
// snapshot, and every lookup outside one, sees what changed meanwhile.
TEST(FileSystemSnapshot, ReadsEachFolderOnceAndTheNextOneSeesTheChanges) {
  ScopedTempDir dir;
  dir.Write("sub/Old.pas", "");
  ScopedCurrentDir ici(dir.path());
  {
    FileSystemSnapshot instantane;
    EXPECT_EQ(TrouveFichier("sub/old.pas"), "sub/Old.pas");
    dir.Write("sub/New.pas", "");
    ASSERT_EQ(std::remove((dir.path() + "/sub/Old.pas").c_str()), 0);
    EXPECT_EQ(TrouveFichier("sub/new.pas"), "");
    EXPECT_EQ(TrouveFichier("SUB/OLD.PAS"), "sub/Old.pas");
    EXPECT_EQ(ListeFichiers("sub", "PAS"), std::vector<std::string>{"Old.pas"});
    ASSERT_TRUE(ChangeRepertoireCourant("sub"));
    EXPECT_EQ(RepertoireCourant(), dir.path() + "/sub");
    EXPECT_EQ(ExpandeChemin("x.pas"), dir.path() + "/sub/x.pas");
    ASSERT_TRUE(ChangeRepertoireCourant(".."));
  }
  EXPECT_EQ(TrouveFichier("sub/new.pas"), "sub/New.pas");
  FileSystemSnapshot suivant;
  EXPECT_EQ(TrouveFichier("sub/old.pas"), "");
  EXPECT_EQ(ListeFichiers("sub", "PAS"), std::vector<std::string>{"New.pas"});
}

TEST(ListeFichiers, ListsByExtensionInUpperCaseOrder) {
  ScopedTempDir dir;
  for (const char* n : {"b.pas", "A.PAS", "_x.pas", "c.Pas", "z.dpr", "notes.txt", "a.pas.bak", "Zeta.pas"}) {
    dir.Write(n, "");
  }
  dir.MakeDir("dir.pas");
  EXPECT_EQ(ListeFichiers(dir.path(), "PAS"),
            (std::vector<std::string>{"A.PAS", "b.pas", "c.Pas", "Zeta.pas", "_x.pas"}));
  EXPECT_EQ(ListeFichiers(dir.path(), "DPR"), (std::vector<std::string>{"z.dpr"}));
  EXPECT_TRUE(ListeFichiers(dir.path() + "/missing", "PAS").empty());
}

TEST(RemplaceFichier, FollowsLinksAndKeepsPermissions) {
  ScopedTempDir dir;
  const std::string cible = dir.Write("real/Unit1.pas", "old");
  const std::string lien = dir.path() + "/Unit1.pas";
  ASSERT_EQ(::symlink(cible.c_str(), lien.c_str()), 0);
  ASSERT_EQ(::chmod(cible.c_str(), 0750), 0);

  RemplaceFichier(lien, "new");
  struct stat s {};
  ASSERT_EQ(::lstat(lien.c_str(), &s), 0);
  EXPECT_TRUE(S_ISLNK(s.st_mode)) << "the link stays a link";
  EXPECT_EQ(test::ReadFile(cible), "new");
  ASSERT_EQ(::stat(cible.c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0750u);

  EXPECT_THROW(RemplaceFichier(dir.path() + "/no/such/folder/x", "x"), IoError);
}

TEST(LitFichier, ReadsEveryByteTellsAbsenceAndThrowsOnOtherFailures) {
  ScopedTempDir dir;
  std::string grand(200000, 'x');
  grand[0] = '\0';
  grand.back() = '\xFF';
  EXPECT_EQ(LitFichier(dir.Write("grand.bin", grand)), grand);
  EXPECT_EQ(LitFichier(dir.Write("vide.txt", "")), std::string());

  EXPECT_EQ(LitFichier(dir.path() + "/absent.txt"), std::nullopt);
  EXPECT_EQ(LitFichier(dir.path() + "/grand.bin/sous.txt"), std::nullopt) << "a path through a file";

  const std::string dossier = dir.MakeDir("dossier");
  try {
    LitFichier(dossier);
    ADD_FAILURE() << "a folder was read";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot read " + dossier + ": ", 0), 0u) << e.what();
  }
}

TEST(Encoding, Cp1252RoundTripsThroughUtf8) {
  std::string cp1252 = "caf\xE9 \x80 \x9C\xFF";
  std::string utf8 = Cp1252ToUtf8(cp1252);
  EXPECT_EQ(utf8, "caf\xC3\xA9 \xE2\x82\xAC \xC5\x93\xC3\xBF");
  EXPECT_EQ(Utf8ToCp1252(utf8), cp1252);
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");      // not in Windows-1252
  EXPECT_EQ(Utf8ToCp1252("caf\xE9"), "caf\xE9");      // already Windows-1252
}

}  // namespace
}  // namespace quillmap
