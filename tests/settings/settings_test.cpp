// The settings record against its store: defaults of a first run, the counts
// that cannot be trusted, colour texts, and what a save writes or leaves.

#include "settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/config_dir.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "settings/locations.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLoc = "Localisations";
constexpr const char* kUnites = "Unit\xE9s de base";

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { ReinitialiseParametres(); }
  void TearDown() override { ReinitialiseParametres(); }

  static RegIniFile Store() { return RegIniFile(RootKey::CurrentUser, kCleProduit); }
  static TParametres& P() { return Parametres(); }
  static TLocation& Loc(int i) { return *P().ListeLocalisations[i]; }
  static void Charge() {
    ChargeParametres();
    ChargeLocalisations();
  }
  // Stores n locations "<dir>/l<i>"; location i is basic when i is odd,
  // active when i is a multiple of 3, and its colour is i,0,0.
  void StoreLocations(int n) const {
    RegIniFile r = Store();
    HiveUpdate lot;
    for (int i = 0; i < n; ++i) {
      std::string k = std::to_string(i);
      r.WriteString(kLoc, "Localisation " + k, dir_.path() + "/l" + k);
      r.WriteBool(kLoc, "BaseLocalisation " + k, i % 2 == 1);
      r.WriteBool(kLoc, "ActiveLocalisation " + k, i % 3 == 0);
      r.WriteString(kLoc, "Couleur " + k, k + ",0,0");
    }
    lot.Commit();
  }
  void ExpectStoredLocation(int i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Loc(i).Chemin, dir_.path() + "/l" + std::to_string(i));
    EXPECT_EQ(Loc(i).BaseLocalisation, i % 2 == 1);
    EXPECT_EQ(Loc(i).ActiveLocalisation, i % 3 == 0);
    EXPECT_EQ(Loc(i).Couleur, RGB(uint8_t(i), 0, 0));
  }
  void ExpectCurrentDirectoryLast() {
    const TLocation& L = Loc(P().NbLocalisations - 1);
    EXPECT_EQ(L.Chemin, RepertoireCourant());
    EXPECT_TRUE(L.ActiveLocalisation);
    EXPECT_FALSE(L.BaseLocalisation);
  }

  test::ScopedConfigDir config_;
  test::ScopedTempDir dir_;
  test::ScopedCurrentDir ici_{dir_.path()};
  test::ScriptedHooks hooks_;
};

TEST_F(SettingsTest, FirstRunGivesDefaultsAndWritesNothing) {
  Charge();
  EXPECT_NE(Registre(), nullptr);
  EXPECT_EQ(P().RepertoireTemporaire, RepertoireTemporaireSysteme());
  EXPECT_EQ(P().RepertoireImages, P().RepertoireTemporaire);
  EXPECT_EQ(P().NbUnitesDeBase, 0);
  EXPECT_EQ(P().CouleurUnitesDeBase, 0u);
  EXPECT_EQ(P().CouleurFichierNonTrouve, 0u);
  EXPECT_TRUE(P().MSWord95);
  EXPECT_TRUE(P().IconePrincipale.empty());
  ASSERT_EQ(P().NbLocalisations, 1);
  EXPECT_TRUE(P().LocalisationsChargees);
  EXPECT_EQ(Loc(0).Chemin, dir_.path());
  EXPECT_EQ(Loc(0).Couleur, 0u);
  ExpectCurrentDirectoryLast();
  EXPECT_TRUE(fs::is_empty(config_.path()));
}

TEST_F(SettingsTest, ReadingAnExistingHiveLeavesItAsItWas) {
  StoreLocations(3);
  Store().WriteString(kLoc, "Nombre", "3");
  struct stat avant {}, apres {};
  ASSERT_EQ(stat(HivePath(RootKey::CurrentUser).c_str(), &avant), 0);
  const std::string contenu = test::ReadFile(HivePath(RootKey::CurrentUser));
  Charge();
  ReinitialiseParametres();
  ASSERT_EQ(stat(HivePath(RootKey::CurrentUser).c_str(), &apres), 0);
  EXPECT_EQ(avant.st_ino, apres.st_ino);
  EXPECT_EQ(test::ReadFile(HivePath(RootKey::CurrentUser)), contenu);
}

TEST_F(SettingsTest, ChargeLocalisationsRunsOnce) {
  Charge();
  AjouteLocalisation(-1, dir_.path() + "/a", false);
  ChargeLocalisations();
  EXPECT_EQ(P().NbLocalisations, 2);
}

TEST_F(SettingsTest, StoredCountOf100LeavesTheLastStoredLocationUnread) {
  StoreLocations(100);
  Store().WriteString(kLoc, "Nombre", "100");
  Store().WriteString(kLoc, "Couleur pour r\xE9pertoire courant", "9,8,7");
  Charge();
  ASSERT_EQ(P().NbLocalisations, 100);
  for (int i = 0; i < 99; ++i) ExpectStoredLocation(i);
  ExpectCurrentDirectoryLast();
  EXPECT_EQ(Loc(99).Couleur, RGB(9, 8, 7));
}

TEST_F(SettingsTest, UntrustedLocationCountIsFoundByProbing) {
  struct Cas {
    const char* nombre;  // nullptr: absent
    int locations;
  };
  const Cas cas[] = {{nullptr, 4}, {"-1", 4}, {"101", 4}, {"abc", 4}, {"2", 3}, {"0", 1}};
  StoreLocations(3);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nombre ? c.nombre : "absent");
    ReinitialiseParametres();
    if (c.nombre) {
      Store().WriteString(kLoc, "Nombre", c.nombre);
    } else {
      Store().DeleteKey(kLoc, "Nombre");
    }
    Charge();
    ASSERT_EQ(P().NbLocalisations, c.locations);
    for (int i = 0; i < c.locations - 1; ++i) ExpectStoredLocation(i);
    ExpectCurrentDirectoryLast();
  }
}

// A count larger than the locations stored, or a hole among them: the
// locations without a folder are left out, with one warning, and none
// becomes a folder named after the absent mark.
TEST_F(SettingsTest, StoredLocationWithoutFolderIsLeftOutWithOneWarning) {
  struct Cas {
    const char* nombre;
    const char* trou;  // a stored path removed, or nullptr
    std::vector<int> gardees;
    const char* avertissement;  // nullptr: none
  };
  const Cas cas[] = {
      {"6", nullptr, {0, 1, 2}, "Stored locations 3, 4, 5 have no folder; they are left out."},
      {"3", "Localisation 1", {0, 2}, "Stored location 1 has no folder; it is left out."},
      {"4", "Localisation 0", {1, 2}, "Stored locations 0, 3 have no folder; they are left out."},
      {"3", nullptr, {0, 1, 2}, nullptr},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.nombre) + (c.trou ? std::string(" without ") + c.trou : ""));
    ReinitialiseParametres();
    Store().EraseSection(kLoc);
    StoreLocations(3);
    Store().WriteString(kLoc, "Nombre", c.nombre);
    if (c.trou) Store().DeleteKey(kLoc, c.trou);
    hooks_.avertissements.clear();
    Charge();
    ASSERT_EQ(P().NbLocalisations, c.gardees.size() + 1);
    for (size_t i = 0; i < c.gardees.size(); ++i) {
      EXPECT_EQ(Loc(int(i)).Chemin, dir_.path() + "/l" + std::to_string(c.gardees[i]));
      EXPECT_EQ(Loc(int(i)).Couleur, RGB(uint8_t(c.gardees[i]), 0, 0));
    }
    ExpectCurrentDirectoryLast();
    if (c.avertissement) {
      EXPECT_EQ(hooks_.avertissements, std::vector<std::string>{c.avertissement});
    } else {
      EXPECT_TRUE(hooks_.avertissements.empty());
    }
  }
}

// Another program rewrites the settings again and again, between two
// versions of the locations, while this one loads them: every load takes
// its count and its locations from one version.
TEST_F(SettingsTest, LoadsNeverMixTwoVersionsOfTheHive) {
  struct Version {
    const char* prefixe;
    int nombre;
  };
  static constexpr Version kVersions[] = {{"a", 20}, {"b", 8}};
  const std::string racine = dir_.path();
  const pid_t ecrivain = fork();
  ASSERT_GE(ecrivain, 0);
  if (ecrivain == 0) {
    for (int tour = 0;; ++tour) {
      const Version& v = kVersions[tour % 2];
      RegIniFile r = Store();
      HiveUpdate lot;
      r.EraseSection(kLoc);
      r.WriteInteger(kLoc, "Nombre", v.nombre);
      for (int i = 0; i < v.nombre; ++i) {
        const std::string k = std::to_string(i);
        r.WriteString(kLoc, "Localisation " + k, racine + "/" + v.prefixe + k);
        r.WriteBool(kLoc, "ActiveLocalisation " + k, true);
      }
      lot.Commit();
    }
  }
  // From the writer's first version on.
  while (!fs::exists(HivePath(RootKey::CurrentUser))) usleep(1000);
  constexpr int kChargements = 300;
  int melanges = 0;
  for (int n = 0; n < kChargements; ++n) {
    ReinitialiseParametres();
    Charge();
    const int stockees = P().NbLocalisations - 1;
    bool coherent = false;
    for (const Version& v : kVersions) {
      if (stockees != v.nombre) continue;
      coherent = true;
      for (int i = 0; i < stockees; ++i) {
        coherent = coherent && Loc(i).Chemin == racine + "/" + v.prefixe + std::to_string(i);
      }
    }
    if (!coherent) ++melanges;
  }
  kill(ecrivain, SIGKILL);
  waitpid(ecrivain, nullptr, 0);
  EXPECT_EQ(melanges, 0) << "of " << kChargements << " loads";
  EXPECT_TRUE(hooks_.avertissements.empty()) << hooks_.avertissements.front();
}

TEST_F(SettingsTest, ProbingHasNoUpperBoundButTheListHas) {
  StoreLocations(120);
  Charge();
  ASSERT_EQ(P().NbLocalisations, 100);
  ExpectStoredLocation(98);
  ExpectCurrentDirectoryLast();
}

TEST_F(SettingsTest, BasicUnitCountIsCappedAt50) {
  struct Cas {
    const char* nombre;
    int noms;
  };
  const Cas cas[] = {{"60", 50}, {"-1", 50}, {"50", 50}, {"3", 3}, {"65536", 0}, {"x", 0}};
  {
    RegIniFile r = Store();
    HiveUpdate lot;
    for (int i = 0; i < 2; ++i) r.WriteString(kUnites, "Base " + std::to_string(i), "U" + std::to_string(i));
    lot.Commit();
  }
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nombre);
    ReinitialiseParametres();
    Store().WriteString(kUnites, "Nombre", c.nombre);
    ChargeParametres();
    ASSERT_EQ(P().NbUnitesDeBase, c.noms);
    if (c.noms >= 3) {
      EXPECT_EQ(P().ListeUnitesDeBase[1], "U0");
      EXPECT_EQ(P().ListeUnitesDeBase[2], "U1");
      EXPECT_EQ(P().ListeUnitesDeBase[3], "#");  // a missing name is a name
    }
  }
}

TEST(CouleurTest, TexteEnCouleur) {
  struct Cas {
    const char* texte;
    TColor couleur;
  };
  const Cas cas[] = {
      {"#", 0},
      {"", 0},
      {"255", RGB(255, 0, 0)},
      {"1,2,3", RGB(1, 2, 3)},
      {"0,128,255", RGB(0, 128, 255)},
      {"300,0,0", RGB(44, 0, 0)},
      {"0,0,255,9", 0},  // the blue part "255,9" is not a number
      {" 12,$10,0x1", RGB(12, 16, 1)},
      {"-1,0,0", RGB(255, 0, 0)},
      {"1,,3", RGB(1, 0, 3)},
      {"1,2,3 ", RGB(1, 2, 0)},
      {"a,2,3", RGB(0, 2, 3)},
  };
  for (const Cas& c : cas) EXPECT_EQ(TexteEnCouleur(c.texte), c.couleur) << '"' << c.texte << '"';
}

TEST(CouleurTest, CouleurEnTexteDropsTheHighByte) {
  EXPECT_EQ(CouleurEnTexte(RGB(0, 128, 255)), "0,128,255");
  EXPECT_EQ(CouleurEnTexte(0xFF000000u | RGB(1, 2, 3)), "1,2,3");
  EXPECT_EQ(TexteEnCouleur(CouleurEnTexte(RGB(7, 0, 200))), RGB(7, 0, 200));
}

TEST_F(SettingsTest, SaveThenReloadRestoresTheRecord) {
  StoreLocations(2);
  Charge();
  P().RepertoireImages = "/images/\xE9t\xE9";
  P().NbUnitesDeBase = 2;
  P().ListeUnitesDeBase[1] = "SysUtils";
  P().ListeUnitesDeBase[2] = "Cl\xE9s";
  P().CouleurUnitesDeBase = RGB(1, 2, 3);
  P().CouleurFichierNonTrouve = RGB(4, 5, 6);
  P().MSWord95 = false;
  Loc(0).BaseLocalisation = true;
  Loc(0).ActiveLocalisation = false;
  Loc(0).Couleur = RGB(10, 20, 30);
  Loc(2).Couleur = RGB(40, 50, 60);
  SupprimeLocalisation(1);
  SauveParametres();
  EXPECT_EQ(Registre(), nullptr);
  EXPECT_EQ(P().NbLocalisations, 0);

  ReinitialiseParametres();
  Charge();
  EXPECT_EQ(P().RepertoireImages, "/images/\xE9t\xE9");
  ASSERT_EQ(P().NbUnitesDeBase, 2);
  EXPECT_EQ(P().ListeUnitesDeBase[2], "Cl\xE9s");
  EXPECT_EQ(P().CouleurUnitesDeBase, RGB(1, 2, 3));
  EXPECT_EQ(P().CouleurFichierNonTrouve, RGB(4, 5, 6));
  EXPECT_FALSE(P().MSWord95);
  ASSERT_EQ(P().NbLocalisations, 2);
  EXPECT_EQ(Loc(0).Chemin, dir_.path() + "/l0");
  EXPECT_TRUE(Loc(0).BaseLocalisation);
  EXPECT_FALSE(Loc(0).ActiveLocalisation);
  EXPECT_EQ(Loc(0).Couleur, RGB(10, 20, 30));
  EXPECT_EQ(Loc(1).Couleur, RGB(40, 50, 60));
  ExpectCurrentDirectoryLast();
  // The list shrank: the value beyond the count stays, unread.
  EXPECT_EQ(Store().ReadString(kLoc, "Localisation 1", "#"), dir_.path() + "/l1");
}

TEST_F(SettingsTest, SaveWritesCountsOfZero) {
  Charge();
  SauveParametres();
  RegIniFile r = Store();
  EXPECT_EQ(r.ReadString(kUnites, "Nombre", "#"), "0");
  EXPECT_EQ(r.ReadString(kLoc, "Nombre", "#"), "0");
  EXPECT_EQ(r.ReadString(kLoc, "Couleur pour r\xE9pertoire courant", "#"), "0,0,0");
  EXPECT_EQ(r.ReadString(kLoc, "Couleur pour unit\xE9s de base", "#"), "0,0,0");
  EXPECT_EQ(r.ReadString(kLoc, "Couleur pour fichier non trouv\xE9", "#"), "0,0,0");
  EXPECT_EQ(r.ReadString("Disque", "R\xE9pertoireImages", "#"), RepertoireTemporaireSysteme());
  EXPECT_EQ(r.ReadString("Options", "MSWord95", "#"), "1");
}

// The limits of a load as stored: read within their bounds, a value that is
// not a number gives the default.
TEST_F(SettingsTest, LimitsAreReadWithinTheirBounds) {
  struct Cas {
    const char* stocke;  // nullptr: absent
    int unites;
    int localisations;
  };
  const Cas cas[] = {
      {nullptr, 1000, 99},    {"5000", 5000, 5000}, {"0", 1, 1},        {"-3", 1, 1},
      {"70000", 65000, 9999}, {"$20", 32, 32},      {"many", 1000, 99}, {"", 1000, 99},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.stocke ? c.stocke : "absent");
    ReinitialiseParametres();
    RegIniFile r = Store();
    r.EraseSection("Options");
    if (c.stocke) {
      r.WriteString("Options", "NombreMaximalUnites", c.stocke);
      r.WriteString("Options", "NombreMaximalLocalisations", c.stocke);
    }
    ChargeParametres();
    EXPECT_EQ(P().MaxUnites, c.unites);
    EXPECT_EQ(P().MaxLocalisations, c.localisations);
  }
}

// A user who never changed a limit finds no value of it in the settings; a
// changed one is stored, and one set back to its default is stored so too.
TEST_F(SettingsTest, LimitsAreWrittenOnceChanged) {
  Charge();
  SauveParametres();
  EXPECT_EQ(Store().ReadString("Options", "NombreMaximalUnites", "#"), "#");
  EXPECT_EQ(Store().ReadString("Options", "NombreMaximalLocalisations", "#"), "#");

  ReinitialiseParametres();
  Charge();
  P().MaxUnites = 4000;
  P().MaxLocalisations = 300;
  SauveParametres();
  ReinitialiseParametres();
  ChargeParametres();
  EXPECT_EQ(P().MaxUnites, 4000);
  EXPECT_EQ(P().MaxLocalisations, 300);

  P().MaxUnites = 1000;
  SauveParametres();
  EXPECT_EQ(Store().ReadString("Options", "NombreMaximalUnites", "#"), "1000");
  EXPECT_EQ(Store().ReadString("Options", "NombreMaximalLocalisations", "#"), "300");
}

// A list saved with more than 99 locations under a raised limit comes back
// whole, as a list of 99 does at the default.
TEST_F(SettingsTest, ARaisedLocationLimitLoadsTheLongerListBack) {
  StoreLocations(150);
  Store().WriteString(kLoc, "Nombre", "150");
  Store().WriteString("Options", "NombreMaximalLocalisations", "150");
  Charge();
  ASSERT_EQ(P().NbLocalisations, 151);
  ExpectStoredLocation(149);
  ExpectCurrentDirectoryLast();
  EXPECT_TRUE(hooks_.avertissements.empty());
  EXPECT_EQ(AjouteLocalisation(-1, dir_.path() + "/more", false), -1);
  hooks_.avertissements.clear();

  ReinitialiseParametres();
  Store().WriteString("Options", "NombreMaximalLocalisations", "120");
  Charge();
  EXPECT_EQ(P().NbLocalisations, 121) << "the count above the limit is probed, the list cut as at 99";
  EXPECT_EQ(hooks_.avertissements, std::vector<std::string>{"Stored locations 120 to 149 are beyond \"Maximum "
                                                            "locations\" (120); they are left out."});

  // Below the default, the list loads as at the default; insertions are
  // refused.
  ReinitialiseParametres();
  hooks_.avertissements.clear();
  Store().WriteString(kLoc, "Nombre", "60");
  Store().WriteString("Options", "NombreMaximalLocalisations", "10");
  Charge();
  EXPECT_EQ(P().NbLocalisations, 61);
  EXPECT_TRUE(hooks_.avertissements.empty());
  EXPECT_EQ(AjouteLocalisation(-1, dir_.path() + "/more", false), -1);
}

TEST_F(SettingsTest, RunWithoutBuildLeavesStoredLocationsUntouched) {
  StoreLocations(5);
  Store().WriteString(kLoc, "Nombre", "7");
  Store().WriteString(kLoc, "Couleur pour r\xE9pertoire courant", "1,2,3");
  Registry reg;
  ASSERT_TRUE(reg.OpenKey(std::string(kCleProduit) + "\\" + kLoc, false));
  auto valeurs = [&reg] {
    std::vector<std::string> v;
    for (const std::string& nom : reg.GetValueNames()) {
      if (nom.find("Couleur pour unit") != 0 && nom.find("Couleur pour fichier") != 0) {
        v.push_back(nom + "=" + reg.ReadString(nom).value_or("?"));
      }
    }
    return v;
  };
  const std::vector<std::string> avant = valeurs();
  ChargeParametres();
  SauveParametres();
  EXPECT_EQ(valeurs(), avant);
}

TEST_F(SettingsTest, FailedSaveThrowsAndKeepsTheStoreOpen) {
  Charge();
  std::ofstream(dir_.path() + "/fichier") << "";
  setenv("QUILLMAP_CONFIG_DIR", (dir_.path() + "/fichier/cfg").c_str(), 1);
  EXPECT_THROW(SauveParametres(), IoError);
  EXPECT_NE(Registre(), nullptr);
}

}  // namespace
}  // namespace quillmap
