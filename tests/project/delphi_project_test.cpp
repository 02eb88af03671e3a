#include "project/delphi_project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "project/xml_tree.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

const std::string kApp = std::string(QUILLMAP_FIXTURES_DIR) + "/delphi/app";
const std::string kPkg = std::string(QUILLMAP_FIXTURES_DIR) + "/delphi/pkg";

std::vector<std::string> Chemins(const std::vector<TDossierProjet>& dossiers, const std::string& racine) {
  std::vector<std::string> r;
  for (const TDossierProjet& d : dossiers) {
    r.push_back(d.Chemin.rfind(racine + "/", 0) == 0 ? d.Chemin.substr(racine.size() + 1) : d.Chemin);
  }
  return r;
}

using Paires = std::vector<std::pair<std::string, std::string>>;

Paires Relatifs(const Paires& unites, const std::string& racine) {
  Paires r;
  for (const auto& [nom, chemin] : unites) {
    r.emplace_back(nom, chemin.rfind(racine + "/", 0) == 0 ? chemin.substr(racine.size() + 1) : chemin);
  }
  return r;
}

const TAvertissementProjet* Avertissement(const TParametresProjet& p, const std::string& valeur) {
  for (const TAvertissementProjet& a : p.Avertissements) {
    if (a.Valeur == valeur) return &a;
  }
  return nullptr;
}

// A project as the IDE writes it: Base, Debug (Cfg_1) and Release (Cfg_2),
// Profiling (Cfg_3) made from Release, Win32 and Win64; each configuration's
// values after its parents', lists that name themselves to add to them.
TEST(DelphiProject, GivesTheFoldersSymbolsAndScopesOfEachConfigurationAndPlatform) {
  struct Cas {
    TOptionsDelphi options;
    const char* configuration;
    const char* plateforme;
    const char* cible;
    std::vector<std::string> symboles;
    std::vector<std::string> unites;
  } const cas[] = {
      // The project's own defaults: Debug, Win32. Cfg_1_Win32 comes after
      // Cfg_1, Cfg_1 after Base_Win32, which comes after Base.
      {{}, "Debug", "Win32", "delphi-win32", {"TRACE32", "DEBUG"}, {"Debug", "lib/Win32", "lib", "common"}},
      {{"Debug", "Win64"}, "Debug", "Win64", "delphi-win64", {"DEBUG"}, {"Debug", "lib/Win64", "lib", "common"}},
      {{"Release", ""}, "Release", "Win32", "delphi-win32", {"RELEASE"}, {"lib/Win32", "lib", "common"}},
      // A child configuration has its parent's values under its own.
      {{"Profiling", "Win64"},
       "Profiling",
       "Win64",
       "delphi-win64",
       {"PROFILE", "RELEASE"},
       {"lib/Win64", "lib", "common"}},
      {{"Base", "Win32"}, "Base", "Win32", "delphi-win32", {}, {"lib/Win32", "lib", "common"}},
      // Names as MSBuild compares them, without regard to case.
      {{"release", "win64"}, "release", "win64", "delphi-win64", {"RELEASE"}, {"lib/Win64", "lib", "common"}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.configuration + std::string("/") + c.plateforme);
    const TParametresProjet p = LitProjetDelphi(kApp + "/App.dproj", c.options);
    EXPECT_EQ(p.FichierProjet, kApp + "/App.dproj");
    EXPECT_EQ(p.SourcePrincipale, kApp + "/App.dpr");
    EXPECT_EQ(p.Configuration, c.configuration);
    EXPECT_EQ(p.Plateforme, c.plateforme);
    EXPECT_EQ(p.Cible, c.cible);
    EXPECT_EQ(p.Symboles, c.symboles);
    EXPECT_EQ(Chemins(p.Unites, kApp), c.unites);
    // Delphi looks for include files on the search path too.
    EXPECT_EQ(Chemins(p.Inclusions, kApp), c.unites);
    for (const TDossierProjet& d : p.Unites) {
      EXPECT_EQ(d.Origine, OrigineDossier::Projet);
      EXPECT_EQ(d.Source, kApp + "/App.dproj");
    }
    const std::vector<std::string> portees = {"Winapi", "System.Win", "Vcl", "System", "Xml", "Data"};
    EXPECT_EQ(p.PorteesUnites, portees);
    const Paires alias = {{"WinTypes", "Winapi.Windows"}, {"WinProcs", "Winapi.Windows"}};
    EXPECT_EQ(p.AliasUnites, alias);
    // The project's units at their files as written on disk; Form and
    // DesignClass are the IDE's.
    const Paires unites = {{"Main", "src/Main.pas"}, {"Data.Module", "src/Data.Module.pas"}};
    EXPECT_EQ(Relatifs(p.UnitesDuProjet, kApp), unites);
    EXPECT_TRUE(p.PaquetsRequis.empty());
  }
}

TEST(DelphiProject, WarnsOnceForEachPieceItCannotUse) {
  const TParametresProjet p = LitProjetDelphi(kApp + "/App.dproj");
  ASSERT_EQ(p.Avertissements.size(), 3u) << ::testing::PrintToString(p.Avertissements.size());
  const TAvertissementProjet* bds = Avertissement(p, "$(BDS)\\source\\vcl");
  ASSERT_NE(bds, nullptr);
  EXPECT_EQ(bds->Fichier, kApp + "/App.dproj");
  EXPECT_EQ(bds->Element, "DCC_UnitSearchPath");
  EXPECT_EQ(bds->Ligne, 53);  // where it is written, in Base's group
  EXPECT_NE(bds->Raison.find("$(BDS)"), std::string::npos) << bds->Raison;
  const TAvertissementProjet* ailleurs = Avertissement(p, "..\\nowhere");
  ASSERT_NE(ailleurs, nullptr);
  EXPECT_EQ(ailleurs->Element, "DCC_UnitSearchPath");
  EXPECT_EQ(ailleurs->Raison, "no such folder");
  EXPECT_EQ(ailleurs->Ligne, 53);
  const TAvertissementProjet* parti = Avertissement(p, "src\\Gone.pas");
  ASSERT_NE(parti, nullptr);
  EXPECT_EQ(parti->Element, "DCCReference");
  EXPECT_EQ(parti->Ligne, 91);
  EXPECT_EQ(parti->Raison, "no such file");
}

// A project with the parts a Delphi project file can hold, in a folder of
// its own.
class DelphiProjectFile : public ::testing::Test {
 protected:
  DelphiProjectFile() { dir_.Write("P.dpr", "program P;\nbegin\nend.\n"); }

  std::string Ecrit(const std::string& corps) {
    return dir_.Write("P.dproj", "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n" + corps +
                                     "\n</Project>\n");
  }

  test::ScopedTempDir dir_;
};

TEST_F(DelphiProjectFile, MapsPlatformsToTargetsAndSaysWhenThereIsNone) {
  const std::string fichier = Ecrit(
      "<PropertyGroup><MainSource>P.dpr</MainSource>\n"
      "<Platform Condition=\"'$(Platform)'==''\">Win32</Platform></PropertyGroup>\n"
      "<ProjectExtensions><BorlandProject><Platforms>\n"
      "<Platform value=\"Win32\">True</Platform><Platform value=\"Linux64\">True</Platform>\n"
      "<Platform value=\"Win64\">False</Platform>\n"
      "</Platforms></BorlandProject></ProjectExtensions>");
  struct Cas {
    const char* plateforme;
    const char* cible;
    const char* avertit;  // the reason of the one warning, or nullptr
  } const cas[] = {
      {"", "delphi-win32", nullptr},
      {"Win64", "delphi-win64", "not set up for this platform"},
      {"Linux64", "", "no target"},
      {"Android", "", "no target"},
  };
  for (const Cas& c : cas) {
    const TParametresProjet p = LitProjetDelphi(fichier, {"", c.plateforme});
    EXPECT_EQ(p.Cible, c.cible) << c.plateforme;
    if (c.avertit == nullptr) {
      EXPECT_TRUE(p.Avertissements.empty()) << c.plateforme << ": " << p.Avertissements.front().Raison;
    } else {
      bool dit = false;
      for (const TAvertissementProjet& a : p.Avertissements) dit = dit || a.Raison.find(c.avertit) != std::string::npos;
      EXPECT_TRUE(dit) << c.plateforme;
    }
  }
}

TEST_F(DelphiProjectFile, ReadsChooseBranchesReservedPropertiesEscapesAndItemConditions) {
  dir_.MakeDir("Lib A");
  dir_.MakeDir("b;c");
  dir_.Write("u/One.pas", "unit One; interface implementation end.\n");
  dir_.Write("u/Two.pas", "unit Two; interface implementation end.\n");
  const std::string fichier = Ecrit(
      "<PropertyGroup><MainSource>$(MSBuildProjectName).dpr</MainSource><Config>Debug</Config></PropertyGroup>\n"
      "<Choose>\n"
      "  <When "
      "Condition=\"'$(Config)'=='Release'\"><PropertyGroup><DCC_Define>WRONG</DCC_Define></PropertyGroup></When>\n"
      "  <When Condition=\"'$(Config)'=='Debug'\"><PropertyGroup><DCC_Define>RIGHT</DCC_Define></PropertyGroup>\n"
      "    <ItemGroup><DCCReference Include=\"u\\Two.pas\"/></ItemGroup></When>\n"
      "  <Otherwise><PropertyGroup><DCC_Define>OTHER</DCC_Define></PropertyGroup></Otherwise>\n"
      "</Choose>\n"
      "<PropertyGroup>\n"
      "  <DCC_Define Condition=\"'$(Config)'=='Debug'\">$(DCC_Define); SPACED ;;right</DCC_Define>\n"
      "  <DCC_UnitSearchPath>$(MSBuildProjectDirectory)\\Lib A;b%3Bc;lib a</DCC_UnitSearchPath>\n"
      "  <DCC_UnitAlias>Old=New; Broken ;=Nothing;old=Again</DCC_UnitAlias>\n"
      "</PropertyGroup>\n"
      "<ItemGroup Condition=\"'$(Config)'=='Debug'\"><DCCReference Include=\"u\\One.pas;u\\Two.pas\"/></ItemGroup>\n"
      "<ItemGroup Condition=\"'$(Config)'=='Release'\"><DCCReference Include=\"u\\Three.pas\"/></ItemGroup>");
  const TParametresProjet p = LitProjetDelphi(fichier);
  EXPECT_EQ(p.SourcePrincipale, dir_.path() + "/P.dpr");
  const std::vector<std::string> symboles = {"RIGHT", "SPACED"};  // "right" is RIGHT again
  EXPECT_EQ(p.Symboles, symboles);
  const std::vector<std::string> unites = {"Lib A", "b;c"};
  EXPECT_EQ(Chemins(p.Unites, dir_.path()), unites);
  const Paires alias = {{"Old", "New"}};
  EXPECT_EQ(p.AliasUnites, alias);
  EXPECT_NE(Avertissement(p, "Broken"), nullptr);
  EXPECT_NE(Avertissement(p, "=Nothing"), nullptr);
  const Paires refs = {{"Two", "u/Two.pas"}, {"One", "u/One.pas"}};
  EXPECT_EQ(Relatifs(p.UnitesDuProjet, dir_.path()), refs);
  EXPECT_EQ(p.Plateforme, "");
  EXPECT_EQ(p.Cible, "");
  EXPECT_NE(Avertissement(p, ""), nullptr) << "no platform, no target: said";
}

// An option set the project refers to is evaluated where it is imported;
// the IDE's own imports through $(BDS) are left alone without a word.
TEST_F(DelphiProjectFile, EvaluatesTheOptionSetsItImports) {
  dir_.MakeDir("shared/lib");
  dir_.MakeDir("shared/own");
  const std::string optset = dir_.Write(
      "shared/common.OPTSET",
      "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n"
      "  <PropertyGroup Condition=\"'$(Cfg_1)'!=''\"><DCC_Define>SHARED;$(DCC_Define)</DCC_Define></PropertyGroup>\n"
      "  <PropertyGroup><DCC_UnitSearchPath>shared\\lib;$(BDS)\\x;$(MSBuildThisFileDirectory)own;$(DCC_UnitSearchPath)"
      "</DCC_UnitSearchPath>\n"
      "  </PropertyGroup>\n"
      "</Project>\n");
  const std::string fichier = Ecrit(
      "<PropertyGroup><MainSource>P.dpr</MainSource><Platform>Win32</Platform><Cfg_1>true</Cfg_1></PropertyGroup>\n"
      "<PropertyGroup><DCC_Define>OWN</DCC_Define></PropertyGroup>\n"
      "<Import Project=\"shared\\Common.optset\" Condition=\"'$(Cfg_1)'!='' and Exists('SHARED\\common.optset')\"/>\n"
      "<PropertyGroup><DCC_Define>LAST;$(DCC_Define)</DCC_Define></PropertyGroup>\n"
      "<Import Project=\"$(BDS)\\Bin\\CodeGear.Delphi.Targets\" "
      "Condition=\"Exists('$(BDS)\\Bin\\CodeGear.Delphi.Targets')\"/>\n"
      "<Import Project=\"absent.optset\" Condition=\"Exists('absent.optset')\"/>");
  const TParametresProjet p = LitProjetDelphi(fichier);
  const std::vector<std::string> symboles = {"LAST", "SHARED", "OWN"};
  EXPECT_EQ(p.Symboles, symboles);
  // Paths are the project's, but for those made from the option set's own
  // folder.
  const std::vector<std::string> unites = {"shared/lib", "shared/own"};
  EXPECT_EQ(Chemins(p.Unites, dir_.path()), unites);
  ASSERT_EQ(p.Avertissements.size(), 1u) << p.Avertissements.back().Valeur;
  EXPECT_EQ(p.Avertissements[0].Fichier, optset);
  EXPECT_EQ(p.Avertissements[0].Ligne, 3);
  EXPECT_EQ(p.Avertissements[0].Valeur, "$(BDS)\\x");

  // An import that goes round, and one that is not there, are refused where
  // they stand.
  const std::string rond = dir_.Write("Round.optset", "<Project>\n<Import Project=\"round.OPTSET\"/>\n</Project>\n");
  for (const auto& [import, ou, ligne] :
       {std::tuple<std::string, std::string, long>{"Round.optset", rond, 2}, {"Absent.optset", fichier, 4}}) {
    Ecrit("<PropertyGroup><MainSource>P.dpr</MainSource></PropertyGroup>\n\n<Import Project=\"" + import + "\"/>");
    try {
      LitProjetDelphi(fichier);
      ADD_FAILURE() << import << ": accepted";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Fichier(), ou) << e.what();
      EXPECT_EQ(e.Ligne(), ligne) << e.what();
    }
  }
}

// A path a project names may lead to a pipe or a device: it is refused at
// once, never read.
TEST_F(DelphiProjectFile, RefusesToImportAPipeOrADevice) {
  const std::string tube = dir_.path() + "/Tube.optset";
  ASSERT_EQ(::mkfifo(tube.c_str(), 0600), 0);
  for (const std::string& import : {tube, std::string("/dev/zero")}) {
    const std::string fichier =
        Ecrit("<PropertyGroup><MainSource>P.dpr</MainSource></PropertyGroup>\n<Import Project=\"" + import + "\"/>");
    try {
      LitProjetDelphi(fichier);
      ADD_FAILURE() << import << ": read";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(LitProjetDelphi(tube), IoError);
}

// Delphi 2007 names the configuration Configuration, and tests it with the
// platform in one text.
TEST_F(DelphiProjectFile, ReadsTheConfigurationOfOlderProjectFiles) {
  const std::string fichier = Ecrit(
      "<PropertyGroup>\n"
      "  <Configuration Condition=\" '$(Configuration)' == '' \">Debug</Configuration>\n"
      "  <Platform Condition=\" '$(Platform)' == '' \">Win32</Platform>\n"
      "  <MainSource>P.dpr</MainSource>\n"
      "</PropertyGroup>\n"
      "<PropertyGroup Condition=\" '$(Configuration)|$(Platform)' == 'Debug|Win32' \">\n"
      "  <DCC_Define>DEBUG</DCC_Define>\n"
      "</PropertyGroup>\n"
      "<PropertyGroup Condition=\" '$(Configuration)|$(Platform)' == 'Release|Win32' \">\n"
      "  <DCC_Define>RELEASE</DCC_Define>\n"
      "</PropertyGroup>\n"
      "<PropertyGroup Condition=\"'$(BDSCOMMONDIR)' != ''\"><DCC_Define>NEVER</DCC_Define></PropertyGroup>");
  const TParametresProjet debug = LitProjetDelphi(fichier);
  EXPECT_EQ(debug.Configuration, "Debug");
  EXPECT_EQ(debug.Symboles, std::vector<std::string>{"DEBUG"});
  const TParametresProjet release = LitProjetDelphi(fichier, {"Release", ""});
  EXPECT_EQ(release.Configuration, "Release");
  EXPECT_EQ(release.Symboles, std::vector<std::string>{"RELEASE"});
  // The IDE's variable in a condition: empty here, and said.
  const TAvertissementProjet* bds = Avertissement(release, "$(BDSCOMMONDIR)");
  ASSERT_NE(bds, nullptr);
  EXPECT_EQ(bds->Ligne, 13);
  EXPECT_EQ(bds->Element, "Condition");
}

// A configuration whose parent's key no condition sets does not get the
// parent's values from MSBuild; the IDE would show them inherited.
TEST_F(DelphiProjectFile, SaysWhenAParentsOptionsDoNotApply) {
  const std::string fichier = Ecrit(
      "<PropertyGroup><MainSource>P.dpr</MainSource><Platform>Win32</Platform><Base>true</Base></PropertyGroup>\n"
      "<PropertyGroup Condition=\"'$(Config)'=='Child' or '$(Cfg_3)'!=''\"><Cfg_3>true</Cfg_3></PropertyGroup>\n"
      "<PropertyGroup Condition=\"'$(Cfg_1)'!=''\"><DCC_Define>PARENT</DCC_Define></PropertyGroup>\n"
      "<PropertyGroup Condition=\"'$(Cfg_3)'!=''\"><DCC_Define>CHILD;$(DCC_Define)</DCC_Define></PropertyGroup>\n"
      "<ItemGroup>\n"
      "<BuildConfiguration Include=\"Base\"><Key>Base</Key></BuildConfiguration>\n"
      "<BuildConfiguration Include=\"Debug\"><Key>Cfg_1</Key><CfgParent>Base</CfgParent></BuildConfiguration>\n"
      "<BuildConfiguration Include=\"Child\"><Key>Cfg_3</Key><CfgParent>Cfg_1</CfgParent></BuildConfiguration>\n"
      "<BuildConfiguration Include=\"Orphan\"><Key>Cfg_4</Key><CfgParent>Cfg_9</CfgParent></BuildConfiguration>\n"
      "</ItemGroup>");
  const TParametresProjet p = LitProjetDelphi(fichier, {"Child", ""});
  EXPECT_EQ(p.Symboles, std::vector<std::string>{"CHILD"});
  const TAvertissementProjet* parent = Avertissement(p, "Debug");
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->Ligne, 8);
  EXPECT_NE(parent->Raison.find("$(Cfg_1)"), std::string::npos) << parent->Raison;
  const TAvertissementProjet* orphelin = Avertissement(p, "Cfg_9");
  ASSERT_NE(orphelin, nullptr);
  EXPECT_EQ(orphelin->Element, "CfgParent");
}

// Each failure names the file and the line, and nothing is returned.
TEST_F(DelphiProjectFile, RefusesBadProjectsNamingFileAndLine) {
  const std::string configurations =
      "<PropertyGroup><MainSource>P.dpr</MainSource></PropertyGroup>\n"
      "<ItemGroup>\n"
      "<BuildConfiguration Include=\"Base\"><Key>Base</Key></BuildConfiguration>\n"
      "<BuildConfiguration Include=\"A\"><Key>Cfg_1</Key><CfgParent>Cfg_2</CfgParent></BuildConfiguration>\n"
      "<BuildConfiguration Include=\"B\"><Key>Cfg_2</Key><CfgParent>Cfg_1</CfgParent></BuildConfiguration>\n"
      "</ItemGroup>";
  struct Cas {
    std::string texte;  // the whole file
    TOptionsDelphi options;
    long ligne;
    const char* dit;
  } const cas[] = {
      {"<Project>\n<PropertyGroup>\n<MainSource>P.dpr</MainSource>\n</Project>\n", {}, 4, "mismatched tag"},
      {"<Project>\n<PropertyGroup>\n<MainSource>P.d", {}, 3, "no element found"},
      {"", {}, 1, "no element"},
      {"<CONFIG>\n</CONFIG>\n", {}, 1, "not an MSBuild project"},
      {"<Project>\n" + configurations + "\n</Project>", {}, 5, "loop"},
      {"<Project>\n<PropertyGroup><MainSource>P.dpr</MainSource></PropertyGroup>\n<ItemGroup>\n"
       "<BuildConfiguration Include=\"Debug\"><Key>Cfg_1</Key></BuildConfiguration>\n</ItemGroup>\n</Project>",
       {"Nightly", ""},
       4,
       "no configuration named \"Nightly\"; the project has Debug"},
      {"<Project>\n<PropertyGroup>\n\n<MainSource>Absent.dpr</MainSource>\n</PropertyGroup>\n</Project>",
       {},
       4,
       "the main source Absent.dpr is not there"},
      {"<Project>\n<PropertyGroup><MainSource>C:\\Work\\P.dpr</MainSource></PropertyGroup>\n</Project>",
       {},
       2,
       "drive path"},
      {"<Project>\n<PropertyGroup><Config>Debug</Config></PropertyGroup>\n</Project>", {}, 1, "no main source"},
      {"<Project>\n<PropertyGroup><MainSource>P.dpr</MainSource></PropertyGroup>\n"
       "<PropertyGroup Condition=\"'$(Config)'=='Debug\"><X>1</X></PropertyGroup>\n</Project>",
       {},
       3,
       "cannot be read"},
  };
  for (const Cas& c : cas) {
    const std::string fichier = dir_.Write("P.dproj", c.texte);
    try {
      LitProjetDelphi(fichier, c.options);
      ADD_FAILURE() << c.texte << ": accepted";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Fichier(), fichier);
      EXPECT_EQ(e.Ligne(), c.ligne) << c.texte << "\n" << e.what();
      EXPECT_NE(std::string(e.what()).find(c.dit), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(LitProjetDelphi(dir_.path() + "/None.dproj"), IoError);
  EXPECT_THROW(LitPaquetDelphi(dir_.path() + "/None.dpk"), IoError);
}

// A hostile file: values that double through their references, conditions
// and Choose elements nested past what anyone writes. Each is refused with
// its line before it fills the memory or the stack.
TEST_F(DelphiProjectFile, RefusesProjectsThatWouldGrowWithoutBound) {
  std::string doubles =
      "<PropertyGroup><MainSource>P.dpr</MainSource><X>xxxxxxxxxxxxxxxx</X></PropertyGroup>\n<PropertyGroup>\n";
  for (int i = 0; i < 40; ++i) doubles += "<X>$(X)$(X)</X>\n";
  doubles += "</PropertyGroup>";
  std::string imbrique = "<PropertyGroup Condition=\"" + std::string(5000, '(') + "true" + std::string(5000, ')') +
                         "\"><A>1</A></PropertyGroup>";
  std::string choix = "<PropertyGroup><MainSource>P.dpr</MainSource></PropertyGroup>\n";
  for (int i = 0; i < 60; ++i) choix += "<Choose><When Condition=\"true\">";
  for (int i = 0; i < 60; ++i) choix += "</When></Choose>";
  struct Cas {
    std::string corps;
    long ligne;
    const char* dit;
  } const cas[] = {
      {doubles, 20, "grows past"},  // the seventeenth doubling
      {imbrique, 2, "nested more than"},
      {choix, 3, "nest more than 50 deep"},
  };
  for (const Cas& c : cas) {
    const std::string fichier = Ecrit(c.corps);
    try {
      LitProjetDelphi(fichier);
      ADD_FAILURE() << c.dit << ": accepted";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Fichier(), fichier);
      EXPECT_EQ(e.Ligne(), c.ligne) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.dit), std::string::npos) << e.what();
    }
  }
}

std::string Contenu(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Damaged copies of the fixtures (cut short at every line, bytes replaced by
// the characters the readers treat apart): each is read or refused with a
// line in it, never anything else.
TEST(DelphiDamagedFiles, AreReadOrRefusedWithALine) {
  test::ScopedTempDir dir;
  dir.Write("App.dpr", "program App; begin end.\n");
  const std::string dproj = Contenu(kApp + "/App.dproj");
  const std::string dpk = Contenu(kPkg + "/Pkg.dpk");
  ASSERT_FALSE(dproj.empty());
  ASSERT_FALSE(dpk.empty());
  std::mt19937 hasard(24);
  const std::string signes = "'\"()$%;=!<>&\\/{}*#\n\r\x01";
  const auto essaie = [&](const std::string& nom, const std::string& texte, bool paquet) {
    const std::string fichier = dir.Write(nom, texte);
    try {
      if (paquet) {
        LitPaquetDelphi(fichier);
      } else {
        LitProjetDelphi(fichier);
      }
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Fichier(), fichier);
      EXPECT_GE(e.Ligne(), 1) << e.what();
    }
  };
  for (const auto& [nom, original, paquet] :
       {std::tuple<std::string, std::string, bool>{"App.dproj", dproj, false}, {"Alone.dpk", dpk, true}}) {
    for (std::size_t fin = original.find('\n'); fin != std::string::npos; fin = original.find('\n', fin + 1)) {
      essaie(nom, original.substr(0, fin - (fin % 7 == 0 ? 3 : 0)), paquet);
    }
    for (int i = 0; i < 300; ++i) {
      std::string texte = original;
      for (int n = 0; n < 3; ++n) texte[hasard() % texte.size()] = signes[hasard() % signes.size()];
      essaie(nom, texte, paquet);
    }
  }
}

// The package's source says what it contains and requires; its .dproj
// beside it gives its options, as the IDE opens it.
TEST(DelphiPackage, ReadsItsClausesAndTheOptionsOfItsProjectFile) {
  const TParametresProjet paquet = LitPaquetDelphi(kPkg + "/Pkg.dpk");
  const TParametresProjet projet = LitProjetDelphi(kPkg + "/Pkg.dproj");
  EXPECT_EQ(paquet.FichierProjet, kPkg + "/Pkg.dpk");
  EXPECT_EQ(projet.FichierProjet, kPkg + "/Pkg.dproj");
  for (const TParametresProjet* p : {&paquet, &projet}) {
    EXPECT_EQ(p->SourcePrincipale, "");
    EXPECT_EQ(p->Configuration, "Release");
    EXPECT_EQ(p->Cible, "delphi-win64");
    EXPECT_EQ(p->Symboles, std::vector<std::string>{"RELEASE"});
    EXPECT_EQ(Chemins(p->Unites, kPkg), std::vector<std::string>{"common"});
    // Comments and directives are passed over: what they hold is not read.
    const Paires unites = {{"Pkg.Core", "src/Pkg.Core.pas"},
                           {"Pkg.Forms", "src/forms/Pkg.Forms.pas"},
                           {"Helpers", "common/Helpers.pas"},
                           {"Quoted", "src/It's.pas"}};
    EXPECT_EQ(Relatifs(p->UnitesDuProjet, kPkg), unites);
    // The clause's packages, then those only the .dproj names.
    const std::vector<std::string> requis = {"rtl", "vcl", "Vcl.Imaging", "designide"};
    EXPECT_EQ(p->PaquetsRequis, requis);
    const TAvertissementProjet* absent = Avertissement(*p, "src\\Missing.pas");
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->Fichier, kPkg + "/Pkg.dpk");
    EXPECT_EQ(absent->Ligne, 20);
    EXPECT_EQ(absent->Element, "contains");
    EXPECT_EQ(p->Avertissements.size(), 1u);
  }
}

TEST(DelphiPackage, ReadsAPackageAloneAndRefusesWhatIsNoPackage) {
  test::ScopedTempDir dir;
  dir.Write("Beside.pas", "unit Beside; interface implementation end.\n");
  dir.Write("sub/In.pas", "unit In_; interface implementation end.\n");
  const std::string dpk = dir.Write("Alone.dpk",
                                    "// a package\n"
                                    "package Alone;\n"
                                    "requires rtl;\n"
                                    "contains Beside, Far, Inner in 'sub\\in.pas';\n"
                                    "end.\n"
                                    "contains After in 'after.pas';\n");
  const TParametresProjet p = LitPaquetDelphi(dpk);
  const Paires unites = {{"Beside", "Beside.pas"}, {"Inner", "sub/In.pas"}};
  EXPECT_EQ(Relatifs(p.UnitesDuProjet, dir.path()), unites);
  EXPECT_EQ(p.PaquetsRequis, std::vector<std::string>{"rtl"});
  EXPECT_TRUE(p.Unites.empty());
  EXPECT_EQ(p.Cible, "");
  ASSERT_EQ(p.Avertissements.size(), 1u);
  EXPECT_EQ(p.Avertissements[0].Valeur, "Far");
  EXPECT_EQ(p.Avertissements[0].Ligne, 4);

  // Saved as UTF-8 with its byte order mark, and Windows line ends.
  const std::string bom =
      dir.Write("Bom.dpk", "\xEF\xBB\xBFpackage Bom;\r\nrequires rtl;\r\ncontains Far;\r\nend.\r\n");
  const TParametresProjet b = LitPaquetDelphi(bom);
  EXPECT_EQ(b.PaquetsRequis, std::vector<std::string>{"rtl"});
  ASSERT_EQ(b.Avertissements.size(), 1u);
  EXPECT_EQ(b.Avertissements[0].Ligne, 3);

  const std::string programme = dir.Write("Prog.dpk", "{ not a package }\n\nprogram Prog;\nbegin end.\n");
  try {
    LitPaquetDelphi(programme);
    ADD_FAILURE() << "a program was read as a package";
  } catch (const XmlError& e) {
    EXPECT_EQ(e.Fichier(), programme);
    EXPECT_EQ(e.Ligne(), 3);
  }
  // A .dproj beside that cannot be read is the package's, and fails it.
  dir.Write("Alone.dproj", "<Project>");
  EXPECT_THROW(LitPaquetDelphi(dpk), XmlError);
}

}  // namespace
}  // namespace quillmap
