#include "project/lazarus_links.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace quillmap {
namespace {

std::string Environnement(const std::string& dossier) {
  return "<?xml version=\"1.0\"?>\n<CONFIG>\n  <EnvironmentOptions>\n    <LazarusDirectory Value=\"" + dossier +
         "/\"/>\n  </EnvironmentOptions>\n</CONFIG>\n";
}

// The user's configuration first, then the installation's default one, then
// where lazbuild lies on PATH (through its link), then nothing.
TEST(LazarusLinks, FindsLazarusFolderWhereTheIdeTakesIt) {
  test::ScopedTempDir dir;
  const std::string installe = dir.MakeDir("lib/lazarus/2.2.6");
  dir.MakeDir("lib/lazarus/2.2.6/packager/globallinks");
  dir.Write("lib/lazarus/2.2.6/lazbuild", "");
  const std::string bin = dir.MakeDir("bin");
  ASSERT_EQ(::symlink((installe + "/lazbuild").c_str(), (bin + "/lazbuild").c_str()), 0);
  const std::string config = dir.MakeDir("config"), systeme = dir.MakeDir("systeme");
  EXPECT_EQ(TrouveRepertoireLazarus(config, systeme, bin), installe);
  dir.Write("systeme/environmentoptions.xml", Environnement("/opt/lazarus-systeme"));
  EXPECT_EQ(TrouveRepertoireLazarus(config, systeme, bin), "/opt/lazarus-systeme");
  dir.Write("config/environmentoptions.xml", Environnement("/opt/lazarus-utilisateur"));
  EXPECT_EQ(TrouveRepertoireLazarus(config, systeme, bin), "/opt/lazarus-utilisateur");
}

// The user's links in the file's older form (numbered items under a Count)
// and its newer one (repeated items); the global ones with their versions,
// in the order Windows lists the folder, their paths as written.
TEST(LazarusLinks, ReadsTheUsersAndTheGlobalLinks) {
  test::ScopedTempDir dir;
  const std::string config = dir.MakeDir("config"), lazarus = dir.MakeDir("lazarus");
  dir.Write("lazarus/packager/globallinks/lazutils-1.lpl", "$(LazarusDir)/components/lazutils/lazutils.lpk\r\n");
  dir.Write("lazarus/packager/globallinks/fcl-1.0.2.lpl", "$(LazarusDir)/packager/registration/fcl.lpk");
  dir.Write("lazarus/packager/globallinks/README.txt", "not a link");
  for (const bool ancienne : {true, false}) {
    const std::string item = ancienne ? "Item1" : "Item";
    dir.Write(
        "config/packagefiles.xml",
        "<?xml version=\"1.0\"?>\n<CONFIG>\n  <UserPkgLinks" + std::string(ancienne ? " Count=\"1\"" : "") +
            ">\n    <" + item + ">\n      <Name Value=\"Paq\"/>\n      <Filename Value=\"/src/paq\\paq.lpk\"/>\n" +
            "      <LastUsed Value=\"2026/12/31 10:00:00\"/>\n    </" + item + ">\n  </UserPkgLinks>\n</CONFIG>\n");
    const TLiensPaquets l = LitLiensPaquets(config, dir.path() + "/aucun", lazarus);
    ASSERT_EQ(l.Utilisateur.size(), 1u);
    EXPECT_EQ(l.Utilisateur[0].Nom, "Paq");
    EXPECT_EQ(l.Utilisateur[0].Fichier, "/src/paq/paq.lpk");
    EXPECT_EQ(l.Utilisateur[0].DerniereUtilisation, "2026/12/31 10:00:00");
    EXPECT_EQ(l.Utilisateur[0].Lien, config + "/packagefiles.xml");
    ASSERT_EQ(l.Globaux.size(), 2u);
    EXPECT_EQ(l.Globaux[0].Nom, "fcl");
    EXPECT_EQ(l.Globaux[0].Version, (std::vector<long>{1, 0, 2}));
    EXPECT_EQ(l.Globaux[0].Fichier, "$(LazarusDir)/packager/registration/fcl.lpk");
    EXPECT_EQ(l.Globaux[1].Nom, "lazutils");
    EXPECT_EQ(l.Globaux[1].Fichier, "$(LazarusDir)/components/lazutils/lazutils.lpk");
    EXPECT_EQ(l.Globaux[1].Lien, lazarus + "/packager/globallinks/lazutils-1.lpl");
  }
  // Without the user's own file, the installation's default one.
  const TLiensPaquets defaut = LitLiensPaquets(dir.path() + "/aucun", config, "");
  EXPECT_EQ(defaut.Utilisateur.size(), 1u);
  EXPECT_TRUE(defaut.Globaux.empty());
}

}  // namespace
}  // namespace quillmap
