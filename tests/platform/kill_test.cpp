// Settings written by a program that is killed at any moment: the hive and
// the profile it leaves are whole, the version before a write or the one
// after, and the temporaries the kills leave go at the next write.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/hive_format.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCle = "Software\\Test";

// Version n's text: long enough that a write takes a while, and telling n.
std::string Texte(long n) {
  std::string t = "version " + std::to_string(n) + ":";
  for (int i = 0; t.size() < 24000; ++i) t += std::to_string((n * 7919 + i) % 1000) + ",";
  return t;
}

// Rewrites both files, version after version, until killed.
[[noreturn]] void Ecrivain(const std::string& profil) {
  RegIniFile reg(RootKey::CurrentUser, kCle);
  TIniFile ini(profil);
  for (long n = reg.ReadInteger("S", "N", 0) + 1;; ++n) {
    HiveUpdate lot;
    reg.WriteInteger("S", "N", int32_t(n));
    reg.WriteString("S", "Texte", Texte(n));
    lot.Commit();
    ini.WriteString("S", "V", Texte(n));
  }
}

// "" when the hive is whole: one version's values, nothing more or less.
std::string DefautDuHive(const std::string& contenu) {
  const hive::Hive h = hive::ParseHive(contenu, RootKey::CurrentUser);
  if (hive::SerialiseHive(h, RootKey::CurrentUser) != contenu) return "the hive is not as written";
  const hive::HiveKey* k = h.Find("Software\\Test\\S");
  const hive::HiveValue* n = k ? k->Find("N") : nullptr;
  const hive::HiveValue* t = k ? k->Find("Texte") : nullptr;
  if (!n || !t) return "a value is missing";
  if (t->text != Texte(std::stol(n->text))) return "the values are of two versions";
  return "";
}

std::string DefautDuProfil(const std::string& contenu) {
  const std::string debut = "[S]\r\nV=version ";
  if (contenu.rfind(debut, 0) != 0) return "the profile does not start as written";
  const long n = std::stol(contenu.substr(debut.size()));
  return contenu == "[S]\r\nV=" + Texte(n) + "\r\n" ? "" : "the profile is cut or mixed";
}

std::vector<std::string> Temporaires(const std::string& dossier) {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier)) {
    if (e.path().filename().string().find(".tmp.") != std::string::npos) noms.push_back(e.path().string());
  }
  return noms;
}

TEST(KillTest, FilesOfAWriterKilledAtRandomAreWhole) {
  test::ScopedConfigDir cfg;
  test::ScopedTempDir dir;
  const std::string profil = dir.path() + "/Delphi.ini";
  const std::string hive = HivePath(RootKey::CurrentUser);
  constexpr unsigned kGraine = 17;
  constexpr int kMorts = 40;
  std::mt19937 hasard(kGraine);
  std::uniform_int_distribution<int> attente_us(0, 20000);
  int en_pleine_ecriture = 0;
  for (int mort = 0; mort < kMorts; ++mort) {
    SCOPED_TRACE("kill " + std::to_string(mort) + " (seed " + std::to_string(kGraine) + ")");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) Ecrivain(profil);
    usleep(useconds_t(attente_us(hasard)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int etat = 0;
    ASSERT_EQ(waitpid(pid, &etat, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(etat));
    if (!Temporaires(cfg.path()).empty() || !Temporaires(dir.path()).empty()) ++en_pleine_ecriture;
    if (fs::exists(hive)) EXPECT_EQ(DefautDuHive(test::ReadFile(hive)), "");
    if (fs::exists(profil)) EXPECT_EQ(DefautDuProfil(test::ReadFile(profil)), "");
  }
  std::cout << en_pleine_ecriture << " of " << kMorts << " kills left a temporary file\n";

  // Aged past the minute a temporary of a dead writer is kept, they all go
  // at the next write into their folder.
  for (const std::string& dossier : {cfg.path(), dir.path()}) {
    for (const std::string& t : Temporaires(dossier)) {
      const struct timespec dates[2] = {{time(nullptr) - 120, 0}, {time(nullptr) - 120, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, t.c_str(), dates, 0), 0);
    }
  }
  RegIniFile(RootKey::CurrentUser, kCle).WriteString("S", "Fin", "1");
  TIniFile(profil).WriteString("S", "Fin", "1");
  EXPECT_TRUE(Temporaires(cfg.path()).empty());
  EXPECT_TRUE(Temporaires(dir.path()).empty());
}

}  // namespace
}  // namespace quillmap
