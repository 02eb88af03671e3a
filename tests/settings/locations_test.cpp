// The location list: insertion with its colour rules, the limits, the
// protected current-directory location, and the file bookkeeping.

#include "settings/locations.h"

#include <gtest/gtest.h>

#include "platform/encoding.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

class LocationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReinitialiseParametres();
    ChargeParametres();
    ChargeLocalisations();
  }
  void TearDown() override { ReinitialiseParametres(); }

  static TLocation& Loc(int i) { return *Parametres().ListeLocalisations[i]; }
  static int Nb() { return Parametres().NbLocalisations; }
  std::string Sous(const std::string& nom) const { return dir_.MakeDir(nom); }

  test::ScopedConfigDir config_;
  test::ScopedTempDir dir_;
  test::ScopedCurrentDir ici_{dir_.path()};
  test::ScriptedHooks hooks_;
};

TEST_F(LocationsTest, StartsWithTheCurrentDirectoryAlone) {
  ASSERT_EQ(Nb(), 1);
  EXPECT_EQ(Loc(0).Chemin, RepertoireCourant());
  EXPECT_TRUE(Loc(0).ActiveLocalisation);
  EXPECT_FALSE(Loc(0).BaseLocalisation);
  EXPECT_EQ(Loc(0).Couleur, 0u);
}

TEST_F(LocationsTest, NewLocationsTakeTheColourOfTheirNeighbour) {
  EXPECT_EQ(AjouteLocalisation(-1, Sous("a"), false), 0);
  EXPECT_EQ(Loc(0).Couleur, 0u);  // only the current directory was there
  Loc(0).Couleur = RGB(255, 0, 0);
  EXPECT_EQ(AjouteLocalisation(0, Sous("b"), false), 0);
  EXPECT_EQ(Loc(0).Couleur, RGB(255, 0, 0));  // the one that was first
  Loc(0).Couleur = RGB(0, 255, 0);
  EXPECT_EQ(AjouteLocalisation(1, Sous("c"), false), 1);
  EXPECT_EQ(Loc(1).Couleur, RGB(0, 255, 0));  // the one now before it
  EXPECT_EQ(AjouteLocalisation(57, Sous("d"), true), 3);  // out of range: before the current directory
  EXPECT_TRUE(Loc(3).Implicite);
  EXPECT_TRUE(Loc(3).ActiveLocalisation);
  EXPECT_EQ(Loc(4).Chemin, RepertoireCourant());
}

TEST_F(LocationsTest, AnExistingFolderIsReflaggedNotAdded) {
  std::string a = Sous("a");
  AjouteLocalisation(-1, a, true);
  EXPECT_EQ(AjouteLocalisation(-1, a, false), 0);
  EXPECT_EQ(Nb(), 2);
  EXPECT_FALSE(Loc(0).Implicite);
  EXPECT_EQ(TrouveLocalisation(MajusculesAscii(a)), 0);
  EXPECT_EQ(TrouveLocalisation(a + "/x"), -1);
}

TEST_F(LocationsTest, NinetyNineLocationsAreTheLimit) {
  for (int i = 0; Nb() < 99; ++i) ASSERT_GE(AjouteLocalisation(-1, "/nowhere/" + std::to_string(i), false), 0);
  EXPECT_EQ(AjouteLocalisation(-1, "/nowhere/more", false), -1);
  EXPECT_EQ(Nb(), 99);
  EXPECT_EQ(hooks_.avertissements,
            std::vector<std::string>{"Maximal locations number is reached !\r\n"
                                     "Please delete some by mean of Options/Locations menu\r\n"
                                     "otherwise diagram will be invalid."});
}

// The limit is the setting's; below the list's length it keeps the list
// whole and refuses insertions, and the insertions past 99 keep the
// neighbours' order and colours as below it.
TEST_F(LocationsTest, TheLimitIsTheSettingsOne) {
  Parametres().MaxLocalisations = 3;
  EXPECT_EQ(AjouteLocalisation(-1, "/nowhere/a", false), 0);
  EXPECT_EQ(AjouteLocalisation(-1, "/nowhere/b", false), 1);
  EXPECT_EQ(AjouteLocalisation(-1, "/nowhere/c", false), -1);
  EXPECT_EQ(hooks_.avertissements.size(), 1u);
  Parametres().MaxLocalisations = 2;
  EXPECT_EQ(Nb(), 3) << "a lower limit takes nothing away";

  Parametres().MaxLocalisations = 200;
  Loc(0).Couleur = RGB(1, 2, 3);
  for (int i = 0; Nb() < 150; ++i) ASSERT_GE(AjouteLocalisation(0, "/more/" + std::to_string(i), false), 0);
  EXPECT_EQ(Loc(0).Chemin, "/more/146");
  EXPECT_EQ(Loc(147).Chemin, "/nowhere/a");
  EXPECT_EQ(Loc(149).Chemin, RepertoireCourant());
  EXPECT_EQ(Loc(100).Couleur, RGB(1, 2, 3));
  EXPECT_EQ(hooks_.avertissements.size(), 1u);
}

// While a load collects them, the folders a full list refuses are kept, each
// once whatever its case, and nobody is warned; a folder that is already a
// location is no folder left out.
TEST_F(LocationsTest, AFullListKeepsTheFoldersItRefusesForTheLoad) {
  Parametres().MaxLocalisations = 2;
  AjouteLocalisation(-1, "/nowhere/a", false);
  std::vector<std::string> refusees;
  LocalisationsRefusees = &refusees;
  for (const char* d : {"/nowhere/b", "/nowhere/a", "/NoWhere/B", "/nowhere/c", "/nowhere/b"}) {
    EXPECT_EQ(AjouteLocalisation(-1, d, true), -1) << d;
  }
  LocalisationsRefusees = nullptr;
  EXPECT_EQ(refusees, (std::vector<std::string>{"/nowhere/b", "/nowhere/c"}));
  EXPECT_TRUE(hooks_.avertissements.empty());
  EXPECT_EQ(Nb(), 2);
}

// The warning of a load names the folders (the first ten, then a count),
// the setting and the option; the editor's keeps the three lines alone.
TEST_F(LocationsTest, TheFullListWarningOfALoadNamesWhatWasLeftOut) {
  const std::string base =
      "Maximal locations number is reached !\r\n"
      "Please delete some by mean of Options/Locations menu\r\n"
      "otherwise diagram will be invalid.";
  EXPECT_EQ(TexteLocalisationsPleines(), base);
  EXPECT_EQ(TexteLocalisationsPleines({"/a"}), base +
                                                   "\r\n1 folder was left out:\r\n  /a\r\n"
                                                   "Raise \"Maximum locations\" (now 99) in Options/Locations, or "
                                                   "give quillmap-cli --max-locations N.");
  std::vector<std::string> douze;
  for (int i = 0; i < 12; ++i) douze.push_back("/d" + std::to_string(i));
  const std::string texte = TexteLocalisationsPleines(douze);
  EXPECT_NE(texte.find("12 folders were left out:\r\n  /d0\r\n"), std::string::npos) << texte;
  EXPECT_NE(texte.find("  /d9\r\n  and 2 more\r\n"), std::string::npos) << texte;
  EXPECT_EQ(texte.find("/d10"), std::string::npos) << texte;
}

TEST_F(LocationsTest, TheCurrentDirectoryCanBeNeitherDeletedNorMoved) {
  AjouteLocalisation(-1, Sous("a"), false);
  AjouteLocalisation(-1, Sous("b"), false);
  EchangeLocalisations(0, 2);
  EchangeLocalisations(-1, 0);
  SupprimeLocalisation(2);
  SupprimeLocalisation(-1);
  ASSERT_EQ(Nb(), 3);
  EXPECT_EQ(Loc(2).Chemin, RepertoireCourant());
  EchangeLocalisations(0, 1);
  EXPECT_EQ(Loc(0).Chemin, dir_.path() + "/b");
  SupprimeLocalisation(0);
  ASSERT_EQ(Nb(), 2);
  EXPECT_EQ(Loc(0).Chemin, dir_.path() + "/a");
  EXPECT_EQ(Parametres().ListeLocalisations[2], nullptr);
}

TEST_F(LocationsTest, FilesAreListedAndTheirUseCounted) {
  dir_.Write("lib/b.pas", "");
  dir_.Write("lib/A.PAS", "");
  dir_.Write("lib/x.inc", "");
  dir_.Write("lib/p.dpr", "");
  dir_.Write("lib/readme.txt", "");
  dir_.Write("unused/u.pas", "");
  AjouteLocalisation(-1, "lib", false);
  AjouteLocalisation(-1, "unused", false);
  AjouteLocalisation(-1, "empty", false);
  std::string lib = dir_.path() + "/lib";
  std::vector<std::string> noms;
  for (const TEntreeDir& e : Loc(0).Dir) noms.push_back(e.Nom);
  EXPECT_EQ(noms, (std::vector<std::string>{lib + "/A.PAS", lib + "/b.pas", lib + "/p.dpr", lib + "/x.inc"}));

  TFile* unite = reinterpret_cast<TFile*>(&noms);  // only its address is kept
  Loc(0).Reference("lib/a.pas", unite);
  Loc(0).Reference(lib + "/../lib/B.pas", unite);
  EXPECT_EQ(Loc(0).Dir[0].Unite, unite);
  EXPECT_EQ(Loc(0).Dir[1].Unite, unite);
  EXPECT_EQ(CompteTousOrphelins(), 2);  // lib's two unused files; unused/ counts 0
  EXPECT_FALSE(Loc(0).Orpheline);
  EXPECT_TRUE(Loc(1).Orpheline);
  EXPECT_TRUE(Loc(2).Orpheline);  // a folder that does not exist has no file

  Loc(0).Implicite = true;
  EXPECT_EQ(LocalisationDeTri(0), Nb() - 1);
  EXPECT_EQ(LocalisationDeTri(1), 1);
  DeReferenceToutes();
  EXPECT_EQ(Loc(0).Dir[0].Unite, nullptr);
  EXPECT_FALSE(Loc(0).Implicite);
}

TEST_F(LocationsTest, ANewPathRebuildsTheLocationAndKeepsItsColourAndFlags) {
  dir_.Write("old/a.pas", "");
  dir_.Write("new/b.pas", "");
  dir_.Write("new/c.inc", "");
  AjouteLocalisation(-1, "old", false);
  AjouteLocalisation(-1, Sous("other"), false);
  Loc(0).Couleur = RGB(1, 2, 3);
  Loc(0).ActiveLocalisation = false;
  Loc(0).BaseLocalisation = true;
  Loc(0).Implicite = true;
  TFile* unite = reinterpret_cast<TFile*>(&config_);  // only its address is kept
  Loc(0).Reference("old/a.pas", unite);

  ChangeCheminLocalisation(0, "new");
  const std::string neuf = dir_.path() + "/new";
  EXPECT_EQ(Loc(0).Chemin, neuf);
  EXPECT_EQ(Loc(0).CheminMajuscules, MajusculesAscii(neuf));
  ASSERT_EQ(Loc(0).Dir.size(), 2u);
  EXPECT_EQ(Loc(0).Dir[0].Nom, neuf + "/b.pas");
  EXPECT_EQ(Loc(0).Dir[0].Unite, nullptr);
  EXPECT_EQ(Loc(0).Dir_en_majuscules[1], MajusculesAscii(neuf + "/c.inc"));
  EXPECT_EQ(Loc(0).Couleur, RGB(1, 2, 3));
  EXPECT_FALSE(Loc(0).ActiveLocalisation);
  EXPECT_TRUE(Loc(0).BaseLocalisation);
  EXPECT_FALSE(Loc(0).Implicite);
  EXPECT_EQ(TrouveLocalisation(neuf), 0);
  EXPECT_EQ(TrouveLocalisation(dir_.path() + "/old"), -1);
  EXPECT_EQ(Loc(1).Chemin, dir_.path() + "/other");

  ChangeCheminLocalisation(2, "new");  // the current directory may move too
  EXPECT_EQ(Loc(2).Chemin, neuf);
  ChangeCheminLocalisation(3, "old");  // no such location
  ChangeCheminLocalisation(-1, "old");
  EXPECT_EQ(Nb(), 3);
  EXPECT_EQ(Parametres().ListeLocalisations[3], nullptr);
}

TEST_F(LocationsTest, ColoursOfLocationNumbers) {
  Parametres().CouleurUnitesDeBase = RGB(1, 2, 3);
  Parametres().CouleurFichierNonTrouve = RGB(4, 5, 6);
  Loc(0).Couleur = RGB(7, 8, 9);
  EXPECT_EQ(CouleurLocalisation(-2), RGB(1, 2, 3));
  EXPECT_EQ(CouleurLocalisation(-1), RGB(4, 5, 6));
  EXPECT_EQ(CouleurLocalisation(0), RGB(7, 8, 9));
  EXPECT_EQ(CouleurLocalisation(1), 0u);
}

}  // namespace
}  // namespace quillmap
