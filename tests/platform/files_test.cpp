#include "platform/files.h"
#include "platform/encoding.h"
#include "platform/errors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>

#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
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
      // Names that only look like "." and "..", and the ends of a name.
      {"/a/.b/..c/...", "/a/.b/..c/..."}, {"/a/b/.", "/a/b"}, {"/a/b/..", "/a"},
      {"/a\\b", "/a/b"},     {"/a/", "/a"},               {"/.", "/"},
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

// The temporary file is created where nothing is: a link planted at the name
// an earlier version used, or at any name, is never followed, and the file
// written never becomes a link.
TEST(RemplaceFichier, NeverWritesThroughAPlantedLink) {
  ScopedTempDir dir;
  const std::string victime = dir.Write("victim.txt", "precious");
  const std::string sortie = dir.path() + "/out.svg";
  const std::string plante = sortie + ".tmp." + std::to_string(::getpid());
  ASSERT_EQ(::symlink(victime.c_str(), plante.c_str()), 0);

  RemplaceFichier(sortie, "<svg/>");
  EXPECT_EQ(test::ReadFile(victime), "precious");
  struct stat s {};
  ASSERT_EQ(::lstat(sortie.c_str(), &s), 0);
  EXPECT_TRUE(S_ISREG(s.st_mode)) << "the output became a link";
  EXPECT_EQ(test::ReadFile(sortie), "<svg/>");
  // A new file gets what creating it would give, the process's mask applied.
  const mode_t masque = ::umask(022);
  RemplaceFichier(dir.path() + "/new.txt", "x");
  ::umask(masque);
  ASSERT_EQ(::stat((dir.path() + "/new.txt").c_str(), &s), 0);
  EXPECT_EQ(s.st_mode & 07777, 0644u);
  // Nothing is left beside the files but the planted link.
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dir.path())) noms.push_back(e.path().filename().string());
  std::sort(noms.begin(), noms.end());
  EXPECT_EQ(noms, (std::vector<std::string>{"new.txt", "out.svg", fs::path(plante).filename().string(), "victim.txt"}));
}

// A process id that no process has: a child's, once it has ended.
pid_t PidTermine() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A write clears the temporaries that killed writes left in its folder:
// only files of our naming, only those that can no longer finish.
TEST(RemplaceFichier, ClearsStaleTemporariesOfItsOwnNamingOnly) {
  ScopedTempDir dir;
  const std::string mort = std::to_string(PidTermine());
  const std::string vivant = std::to_string(::getppid());
  const std::string moi = std::to_string(::getpid());
  constexpr int kMinute = 60, kHeure = 60 * 60;
  struct Cas {
    std::string nom;
    int age;  // seconds since its last change
    bool retire;
    const char* type = "file";  // "file", "link" or "folder"
  };
  const Cas cas[] = {
      {"Unit1.pas.tmp." + mort + ".aB3xYz", 2 * kMinute, true},
      {"HKEY_CURRENT_USER.reg.tmp." + mort + ".000000", 2 * kMinute, true},
      {"Unit1.pas.tmp." + mort + ".qWeRtY", 10, false},  // its writer may be another machine's
      {"Unit1.pas.tmp." + vivant + ".aB3xYz", 2 * kMinute, false},
      {"Unit1.pas.tmp." + vivant + ".zzzzzz", 2 * kHeure, true},
      {"Unit1.pas.tmp." + moi + ".abcdef", 2 * kMinute, false},
      {"Unit1.pas.tmp." + mort, 2 * kMinute, true},  // an older version's, beside its file
      {"notes.tmp." + mort, 2 * kHeure, false},       // no "notes" beside it: the user's
      {"Unit1.pas.tmp." + mort + ".abcdefg", 2 * kHeure, false},
      {"Unit1.pas.tmp.x" + mort + ".abcdef", 2 * kHeure, false},
      {".tmp." + mort + ".abcdef", 2 * kHeure, false},
      {"Lien.pas.tmp." + mort + ".abcdef", 2 * kHeure, false, "link"},
      {"Dossier.tmp." + mort + ".abcdef", 2 * kHeure, false, "folder"},
  };
  dir.Write("Unit1.pas", "old");
  const time_t maintenant = ::time(nullptr);
  for (const Cas& c : cas) {
    const std::string chemin = dir.path() + "/" + c.nom;
    if (std::string(c.type) == "link") {
      ASSERT_EQ(::symlink("Unit1.pas", chemin.c_str()), 0);
    } else if (std::string(c.type) == "folder") {
      dir.MakeDir(c.nom);
    } else {
      dir.Write(c.nom, "half");
    }
    const struct timespec dates[2] = {{maintenant - c.age, 0}, {maintenant - c.age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, chemin.c_str(), dates, AT_SYMLINK_NOFOLLOW), 0) << c.nom;
  }
  RemplaceFichier(dir.path() + "/Unit2.pas", "new");
  for (const Cas& c : cas) {
    EXPECT_EQ(!fs::exists(fs::symlink_status(dir.path() + "/" + c.nom)), c.retire) << c.nom;
  }
  EXPECT_EQ(test::ReadFile(dir.path() + "/Unit1.pas"), "old");
}

// A name on disk that is not UTF-8 (Latin-1), or that Windows-1252 cannot
// spell (Cyrillic), is found and then opened by the bytes the folder gave.
TEST(NomSysteme, OpensNamesThatAreNotUtf8ByTheListedBytes) {
  ScopedTempDir dir;
  dir.Write("Caf\xE9.pas", "latin-1");                   // not UTF-8
  dir.Write("\xD0\x9C\xD0\xB8\xD1\x80.pas", "cyrillic");  // UTF-8, no Windows-1252 form
  dir.Write("\xF0\xD2\xC9/Unit.pas", "koi8 folder");     // a KOI8-R folder
  dir.Write("Na\xEFve.pas", "latin-1 twin");                // beside its UTF-8 spelling:
  dir.Write("Na\xC3\xAFve.pas", "utf-8 twin");             // the UTF-8 file wins
  ScopedCurrentDir ici(dir.path());
  struct Cas {
    std::string nom;  // a model name
    std::string trouve;
    const char* contenu;
  } cas[] = {
      {"caf\xE9.PAS", "Caf\xE9.pas", "latin-1"},
      {"???.pas", "???.pas", "cyrillic"},
      {"\xF0\xD2\xC9/unit.pas", "\xF0\xD2\xC9/Unit.pas", "koi8 folder"},
      {dir.path() + "/\xF0\xD2\xC9/Unit.pas", dir.path() + "/\xF0\xD2\xC9/Unit.pas", "koi8 folder"},
      {"Na\xEFve.pas", "Na\xEFve.pas", "utf-8 twin"},
  };
  for (const Cas& c : cas) {
    const std::string trouve = TrouveFichier(c.nom);
    EXPECT_EQ(trouve, c.trouve) << c.nom;
    EXPECT_EQ(LitFichier(NomSysteme(ExpandeChemin(trouve))), c.contenu) << c.nom;
    EXPECT_EQ(LitFichier(NomSysteme(trouve)), c.contenu) << c.nom;
  }
  std::vector<std::string> noms = ListeFichiers(".", "PAS");
  EXPECT_EQ(noms.size(), 4u);
  for (const std::string& n : noms) EXPECT_TRUE(LitFichier(NomSysteme(dir.path() + "/" + n))) << n;
}

// What a folder that cannot be read gives, under a snapshot as a load takes
// it: one warning with the system's reason, and names as written still found
// in a folder that can be entered but not listed.
TEST(TrouveFichier, WarnsOncePerFolderThatCannotBeRead) {
  ScopedTempDir dir;
  dir.Write("ferme/A.pas", "");
  dir.Write("entree/B.pas", "");
  dir.Write("ouvert/C.pas", "");
  ASSERT_EQ(::chmod((dir.path() + "/ferme").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir.path() + "/entree").c_str(), 0111), 0);
  const std::string racine = dir.path();
  std::optional<std::string> vu = test::SousPermissions([&] {
    test::ScriptedHooks hooks;
    ScopedCurrentDir ici(racine);
    std::string texte;
    {
      FileSystemSnapshot instantane;
      for (const char* nom : {"ferme/A.pas", "ferme/a.pas", "FERME/A.pas", "entree/B.pas", "entree/b.pas",
                              "ouvert/c.pas", "missing/D.pas"}) {
        texte += std::string(nom) + " -> " + TrouveFichier(nom) + "\n";
      }
      texte += "list ferme: " + std::to_string(ListeFichiers("ferme", "PAS").size()) + "\n";
      texte += "why ferme/A.pas: " + RaisonAbsence("ferme/A.pas") + "\n";
      texte += "why missing/D.pas: " + RaisonAbsence("missing/D.pas") + "\n";
    }
    // The next load hears of it again.
    FileSystemSnapshot suivant;
    TrouveFichier("ferme/A.pas");
    for (const std::string& a : hooks.avertissements) texte += "warning: " + a + "\n";
    return texte;
  });
  if (!vu) QUILLMAP_SKIP_HORS_CI("file permissions cannot be made to apply here");
  EXPECT_EQ(*vu,
            "ferme/A.pas -> \n"
            "ferme/a.pas -> \n"
            "FERME/A.pas -> \n"
            "entree/B.pas -> entree/B.pas\n"
            "entree/b.pas -> \n"
            "ouvert/c.pas -> ouvert/C.pas\n"
            "missing/D.pas -> \n"
            "list ferme: 0\n"
            "why ferme/A.pas: Permission denied\n"
            "why missing/D.pas: \n"
            "warning: Cannot read the folder " + racine + "/ferme: Permission denied\n"
            "warning: Cannot read the folder " + racine + "/entree: Permission denied\n"
            "warning: Cannot read the folder " + racine + "/ferme: Permission denied\n");
}

// The search through many folders answers as TrouveFichier on each folder
// in turn, warnings included, whether it takes its index of names (inside a
// snapshot) or asks each folder (outside one): spellings on disk, the exact
// one first, folders written in another case or with "\", a folder given
// twice, names that are folders, that are nowhere or that are no names.
std::string Recherche(const std::vector<std::string>& dossiers, const std::vector<std::string>& noms, bool index) {
  test::ScriptedHooks hooks;
  FileSystemSnapshot instantane;
  RechercheDossiers recherche(dossiers);
  std::string texte;
  for (const std::string& nom : noms) {
    texte += nom + ":";
    if (index) {
      std::optional<RechercheDossiers::FichierTrouve> premier = recherche.Premier(nom);
      texte += " first " + (premier ? premier->nom + "@" + std::to_string(premier->dossier) : std::string("-"));
      texte += " all";
      for (const RechercheDossiers::FichierTrouve& t : recherche.Tous(nom)) texte += " " + t.nom + "@" + std::to_string(t.dossier);
    } else {
      std::string premier = "-", tous;
      for (size_t i = 0; i < dossiers.size(); ++i) {
        std::string d = dossiers[i];
        if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
        std::string t = TrouveFichier(d + nom);
        if (t.empty()) continue;
        if (premier == "-") premier = t + "@" + std::to_string(i);
        tous += " " + t + "@" + std::to_string(i);
      }
      // The reference asks once more, as the index's second call does.
      for (size_t i = 0; i < dossiers.size(); ++i) TrouveFichier(dossiers[i] + nom);
      texte += " first " + premier + " all" + tous;
    }
    texte += "\n";
  }
  for (const std::string& a : hooks.avertissements) texte += "warning: " + a + "\n";
  return texte;
}

TEST(RechercheDossiers, AnswersAsEachFolderInTurnWithItsIndexOrWithout) {
  ScopedTempDir dir;
  dir.Write("a/Unit1.pas", "");
  dir.Write("a/unit2.PAS", "");
  dir.Write("a/Dup.pas", "");
  dir.Write("a/DUP.pas", "");
  dir.MakeDir("a/Folder.pas");
  dir.Write("B/Unit2.pas", "");
  dir.Write("B/Only.inc", "");
  dir.Write("B/sub/Deep.pas", "");
  dir.MakeDir("c");
  dir.Write("Here.pas", "");
  dir.Write("folder.pas", "");
  ScopedCurrentDir ici(dir.path());
  const std::vector<std::string> dossiers = {
      "", "a/", "B", "A/", "./b/", dir.path() + "/a/", "missing/", "a\\", "c/", "b/SUB/", "a/", "/",
  };
  const std::vector<std::string> noms = {
      "unit1.pas", "UNIT2.pas", "dup.pas", "Dup.pas", "DUP.PAS", "folder.pas", "only.INC", "here.pas",
      "deep.pas",  "none.pas",  "",        ".",       "..",      "sub/deep.pas",
  };
  const std::string sans_index = Recherche(dossiers, noms, false);
  EXPECT_EQ(Recherche(dossiers, noms, true), sans_index);
  // Outside a snapshot each folder is asked in turn.
  RechercheDossiers dehors(dossiers);
  ASSERT_TRUE(dehors.Premier("unit2.pas"));
  EXPECT_EQ(dehors.Premier("unit2.pas")->nom, "a/unit2.PAS");
  EXPECT_EQ(dehors.Tous("dup.pas").size(), 5u);
  // The answers spelt out once, so that both ways cannot be wrong alike.
  EXPECT_NE(sans_index.find("UNIT2.pas: first a/unit2.PAS@1 all a/unit2.PAS@1 B/Unit2.pas@2 a/unit2.PAS@3 ./B/Unit2.pas@4"),
            std::string::npos)
      << sans_index;
  EXPECT_NE(sans_index.find("Dup.pas: first a/Dup.pas@1 all a/Dup.pas@1"), std::string::npos) << sans_index;
  EXPECT_NE(sans_index.find("deep.pas: first B/sub/Deep.pas@9"), std::string::npos) << sans_index;
}

// Folders that cannot be read: the warnings come at the lookups that reach
// them, in the same order, once per folder; a folder that can be entered but
// not listed still gives a name as written.
TEST(RechercheDossiers, WarnsOfUnreadableFoldersWhenASearchReachesThem) {
  ScopedTempDir dir;
  dir.Write("ouvert/A.pas", "");
  dir.Write("ferme/A.pas", "");
  dir.Write("ferme/B.pas", "");
  dir.Write("entree/B.pas", "");
  dir.Write("entree/C.pas", "");
  dir.Write("ferme2/sub/C.pas", "");
  ASSERT_EQ(::chmod((dir.path() + "/ferme").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir.path() + "/ferme2").c_str(), 0), 0);
  ASSERT_EQ(::chmod((dir.path() + "/entree").c_str(), 0111), 0);
  const std::string racine = dir.path();
  const std::vector<std::string> dossiers = {"ouvert/", "ferme/", "entree/", "FERME2/SUB/", "ferme2/sub/", "ouvert/"};
  const std::vector<std::string> noms = {"a.pas", "A.pas", "B.pas", "b.pas", "C.pas", "D.pas"};
  std::optional<std::string> vu = test::SousPermissions([&] {
    ScopedCurrentDir ici(racine);
    return Recherche(dossiers, noms, false) + "====\n" + Recherche(dossiers, noms, true);
  });
  if (!vu) QUILLMAP_SKIP_HORS_CI("file permissions cannot be made to apply here");
  const size_t milieu = vu->find("====\n");
  const std::string sans_index = vu->substr(0, milieu);
  EXPECT_EQ(vu->substr(milieu + 5), sans_index);
  EXPECT_NE(sans_index.find("B.pas: first entree/B.pas@2"), std::string::npos) << sans_index;
  EXPECT_NE(sans_index.find("warning: Cannot read the folder " + racine + "/ferme: Permission denied"), std::string::npos)
      << sans_index;
}

// Between two loads a file created, removed or renamed is seen by the next.
TEST(RechercheDossiers, TheNextSnapshotSeesFilesCreatedRemovedOrRenamed) {
  ScopedTempDir dir;
  dir.Write("lib/Old.pas", "");
  ScopedCurrentDir ici(dir.path());
  RechercheDossiers recherche({"lib/"});
  {
    FileSystemSnapshot instantane;
    EXPECT_TRUE(recherche.Premier("old.pas"));
    EXPECT_FALSE(recherche.Premier("new.pas"));
    dir.Write("lib/New.pas", "");
    EXPECT_FALSE(recherche.Premier("new.pas"));
  }
  ASSERT_EQ(std::rename((dir.path() + "/lib/Old.pas").c_str(), (dir.path() + "/lib/Renamed.pas").c_str()), 0);
  FileSystemSnapshot suivant;
  EXPECT_FALSE(recherche.Premier("old.pas"));
  ASSERT_TRUE(recherche.Premier("new.pas"));
  EXPECT_EQ(recherche.Premier("new.pas")->nom, "lib/New.pas");
  EXPECT_EQ(recherche.Premier("RENAMED.PAS")->nom, "lib/Renamed.pas");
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
