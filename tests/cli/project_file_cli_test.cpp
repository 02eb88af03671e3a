// quillmap-cli opening a Lazarus or Delphi project file: the main source
// loaded with the project's folders, target, symbols, scope names and
// aliases, what cannot be used told, and all of it in list's JSON.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "project/outils_externes.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test::CliTest;
using test::Resultat;

std::map<std::string, Json> UnitesDe(const Json& j) {
  std::map<std::string, Json> unites;
  for (const Json& u : j["units"]) unites[u["name"].get<std::string>()] = u;
  return unites;
}

// The folder of the location a unit was found in.
std::string DossierDe(const Json& j, const Json& unite) {
  const int k = unite["location"].get<int>();
  if (k < 0) return {};
  return j["locations"][size_t(k)]["path"].get<std::string>();
}

class CliProjectFileTest : public CliTest {
 protected:
  void SetUp() override {
    // Lazarus' links and settings are the user's: the test's home has none.
    fs::create_directories(maison_.path());
    for (const char* fixture : {"lazarus/outil", "delphi/app"}) {
      const std::string vers = projets_.path() + "/" + fs::path(fixture).filename().string();
      fs::copy(std::string(QUILLMAP_FIXTURES_DIR) + "/" + fixture, vers, fs::copy_options::recursive);
    }
    outil_ = projets_.path() + "/outil";
    app_ = projets_.path() + "/app";
    // Free Pascal's configuration in the project's folder is the one the
    // compiler reads first: the machine's own is never reached.
    projets_.Write("rtl/systeme.pas", "unit systeme;\ninterface\nimplementation\nend.\n");
    projets_.Write("rtl/sysutils.pas", "unit sysutils;\ninterface\nimplementation\nend.\n");
    projets_.Write("outil/fpc.cfg", "-Fu" + projets_.path() + "/rtl\n-dDU_CFG\n");
  }

  test::ScopedTempDir maison_;
  test::ScopedEnv home_{"HOME", maison_.path().c_str()};
  test::ScopedTempDir projets_;
  std::string outil_, app_;
};

TEST_F(CliProjectFileTest, ALazarusProjectLoadsItsMainSourceWithItsFoldersInTheCompilersOrder) {
  Resultat r = Lance({"list", "outil.lpi"}, outil_);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["file"], outil_ + "/outil.lpr");
  std::map<std::string, Json> unites = UnitesDe(j);
  // The active build mode (Release) undefines AVEC_TRACES: traces is not read.
  EXPECT_EQ(unites.count("traces"), 0u) << r.out;
  struct Cas {
    const char* unite;
    std::string dossier;
  } const cas[] = {
      {"unitea", outil_ + "/src"},
      // src/linux is the project's, searched before fpc.cfg's rtl, which
      // holds a unit of the same name.
      {"systeme", outil_ + "/src/linux"},
      {"paqa_outils", outil_ + "/paquets/paqa/source"},
      {"paqc_util", outil_ + "/paquets/paqc"},
  };
  for (const Cas& c : cas) {
    ASSERT_EQ(unites.count(c.unite), 1u) << c.unite << "\n" << r.out;
    EXPECT_TRUE(unites[c.unite]["found"].get<bool>()) << c.unite;
    EXPECT_EQ(DossierDe(j, unites[c.unite]), c.dossier) << c.unite;
  }
  // The include file comes from a package's include folder.
  EXPECT_EQ(unites["outil"]["implementation"].size(), 4u) << r.out;

  const Json& p = j["project"];
  EXPECT_EQ(p["file"], outil_ + "/outil.lpi");
  EXPECT_EQ(p["buildMode"], "Release");
  EXPECT_FALSE(p.contains("platform"));
  EXPECT_EQ(p["target"], "fpc-linux-x64");
  EXPECT_EQ(p["syntaxMode"], "Delphi");
  EXPECT_NE(std::find(p["defines"].begin(), p["defines"].end(), "VERSION_FINALE"), p["defines"].end());
  EXPECT_NE(std::find(p["defines"].begin(), p["defines"].end(), "DU_CFG"), p["defines"].end());
  EXPECT_EQ(p["undefines"], Json::array({"AVEC_TRACES"}));
  // Each location the project gave says what gave it; the others say nothing.
  std::map<std::string, std::pair<std::string, std::string>> origines;
  for (const Json& l : j["locations"]) {
    if (l.contains("origin")) origines[l["path"]] = {l["origin"], l["source"]};
  }
  EXPECT_EQ(origines[outil_ + "/src"], std::make_pair(std::string("project"), outil_ + "/outil.lpi"));
  EXPECT_EQ(origines[outil_ + "/paquets/paqa/source"].first, "package");
  EXPECT_EQ(origines[projets_.path() + "/rtl"], std::make_pair(std::string("fpc.cfg"), outil_ + "/fpc.cfg"));
  // The directives the load evaluated are the project's.
  EXPECT_NE(std::find(j["defines"].begin(), j["defines"].end(), "VERSION_FINALE"), j["defines"].end());
}

TEST_F(CliProjectFileTest, ALazarusProjectListsTheSourcesLazbuildCompiles) {
  if (!test::OutilInstalle("lazbuild")) {
    QUILLMAP_SKIP_HORS_CI(
        "lazbuild is not installed (scripts/setup installs "
        "lcl-utils-2.2 and lcl-units-2.2)");
  }
  // The machine's own fpc.cfg, as lazbuild's compiler reads it: its
  // run-time library's folders alone take most of the default list, and a
  // project's folders do not count against it.
  fs::remove(outil_ + "/fpc.cfg");
  Resultat r = Lance({"list", "outil.lpi"}, outil_);
  ASSERT_EQ(r.code, 0) << r.err;
  const Json j = Json::parse(r.out);
  const auto [etat, journal] = test::Execute("cd " + test::Cite(outil_) +
                                             " && lazbuild --verbose -B -r --primary-config-path=" +
                                             test::Cite(maison_.path() + "/config") + " outil.lpi");
  ASSERT_EQ(etat, 0) << journal;
  // "(3104) Compiling ./src/unitea.pp": each compilation names its sources
  // from the folder of the project or package it builds.
  std::set<std::string> compiles;
  std::istringstream lignes(journal);
  for (std::string ligne; std::getline(lignes, ligne);) {
    const std::string marque = "(3104) Compiling ";
    if (ligne.rfind(marque, 0) == 0) compiles.insert(fs::path(ligne.substr(marque.size())).filename().string());
  }
  std::set<std::string> lus;
  for (const Json& u : j["units"]) {
    if (u["found"].get<bool>()) lus.insert(fs::path(u["file"].get<std::string>()).filename().string());
  }
  // lazbuild also compiles each package's own unit and what the project
  // never uses; every source the load reads is one it compiles.
  for (const std::string& f : lus) EXPECT_EQ(compiles.count(f), 1u) << f << "\n" << journal;
  for (const char* f : {"outil.lpr", "unitea.pp", "systeme.pas", "paqa_outils.pas", "paqc_util.pas"}) {
    EXPECT_EQ(lus.count(f), 1u) << f << "\n" << r.out;
  }
}

TEST_F(CliProjectFileTest, TheProjectsFoldersAreKeptWhenTheLocationsAreFull) {
  // Free Pascal's configuration names more folders than the list holds: the
  // ones left out are its last, never the project's own.
  std::string cfg;
  for (int i = 0; i < 12; ++i) {
    const std::string dossier = projets_.path() + "/cfg" + std::to_string(i);
    fs::create_directories(dossier);
    cfg += "-Fu" + dossier + "\n";
  }
  projets_.Write("outil/fpc.cfg", cfg);
  Resultat r = Lance({"list", "outil.lpi", "--max-locations", "10"}, outil_);
  EXPECT_EQ(r.code, 4) << r.err;
  const Json j = Json::parse(r.out);
  std::map<std::string, Json> unites = UnitesDe(j);
  for (const char* u : {"unitea", "systeme", "paqa_outils", "paqc_util"}) {
    EXPECT_TRUE(unites[u]["found"].get<bool>()) << u << "\n" << r.out;
  }
  ASSERT_FALSE(j["incomplete"]["foldersLeftOut"].empty());
  for (const Json& d : j["incomplete"]["foldersLeftOut"]) {
    EXPECT_NE(d.get<std::string>().rfind(outil_, 0), 0u) << d;
  }
}

TEST_F(CliProjectFileTest, TheCommandLineAppliesOnTopOfTheProject) {
  // A build mode of its own: Default names no target (the machine's is
  // taken) and keeps AVEC_TRACES.
  Resultat defaut = Lance({"list", "outil.lpi", "--build-mode", "Default"}, outil_);
  ASSERT_EQ(defaut.code, 0) << defaut.err;
  Json j = Json::parse(defaut.out);
  EXPECT_EQ(j["project"]["buildMode"], "Default");
  EXPECT_EQ(j["project"]["syntaxMode"], "ObjFPC");
  EXPECT_EQ(UnitesDe(j).count("traces"), 1u) << defaut.out;

  // -U on top of the project's -d; a -L folder searched after the project's.
  projets_.Write("autre/unitea.pas", "unit unitea;\ninterface\nimplementation\nend.\n");
  Resultat r = Lance({"list", "outil.lpi", "--build-mode", "Default", "-U", "AVEC_TRACES", "-L",
                      projets_.path() + "/autre"},
                     outil_);
  ASSERT_EQ(r.code, 0) << r.err;
  j = Json::parse(r.out);
  std::map<std::string, Json> unites = UnitesDe(j);
  EXPECT_EQ(unites.count("traces"), 0u) << r.out;
  EXPECT_EQ(DossierDe(j, unites["unitea"]), outil_ + "/src");

  // A target Quillmap does not know: the project's symbols wait for
  // directives asked for, by any option.
  std::string lpi = test::ReadFile(outil_ + "/outil.lpi");
  const std::string linux = "<TargetOS Value=\"linux\"/>";
  ASSERT_NE(lpi.find(linux), std::string::npos);
  lpi.replace(lpi.find(linux), linux.size(), "<TargetOS Value=\"darwin\"/>");
  projets_.Write("darwin/outil/outil.lpi", lpi);
  for (const char* f : {"outil.lpr", "fpc.cfg"}) fs::copy(outil_ + "/" + f, projets_.path() + "/darwin/outil/" + f);
  for (const bool demandees : {false, true}) {
    std::vector<std::string> args{"list", "outil.lpi"};
    if (demandees) args.insert(args.end(), {"-D", "AUTRE"});
    Resultat darwin = Lance(args, projets_.path() + "/darwin/outil");
    ASSERT_EQ(darwin.code, 0) << darwin.err;
    EXPECT_NE(darwin.err.find("darwin"), std::string::npos) << darwin.err;
    j = Json::parse(darwin.out);
    EXPECT_EQ(j["project"]["target"], "");
    EXPECT_EQ(j.contains("defines"), demandees);
    if (demandees) {
      EXPECT_NE(std::find(j["defines"].begin(), j["defines"].end(), "VERSION_FINALE"), j["defines"].end());
    }
  }

  // --all-branches drops the project's directives.
  Resultat toutes = Lance({"list", "outil.lpi", "--all-branches"}, outil_);
  ASSERT_EQ(toutes.code, 0) << toutes.err;
  j = Json::parse(toutes.out);
  EXPECT_FALSE(j.contains("defines"));
  EXPECT_EQ(UnitesDe(j).count("traces"), 1u);
}

TEST_F(CliProjectFileTest, ADelphiProjectGivesItsConfigurationPlatformScopesAndAliases) {
  struct Cas {
    std::vector<std::string> options;
    const char* configuration;
    const char* plateforme;
    const char* cible;
    const char* marque;  // the folder Marker is found in
    const char* symbole;
  } const cas[] = {
      {{}, "Debug", "Win32", "delphi-win32", "Debug", "TRACE32"},
      {{"--configuration", "Release", "--platform", "Win64"}, "Release", "Win64", "delphi-win64", "lib/Win64",
       "RELEASE"},
  };
  for (const Cas& c : cas) {
    std::vector<std::string> args{"list", "App.dproj"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    Resultat r = Lance(args, app_);
    ASSERT_EQ(r.code, 0) << r.err;
    const Json j = Json::parse(r.out);
    const Json& p = j["project"];
    EXPECT_EQ(j["file"], app_ + "/App.dpr");
    EXPECT_EQ(p["configuration"], c.configuration);
    EXPECT_EQ(p["platform"], c.plateforme);
    EXPECT_EQ(p["target"], c.cible);
    EXPECT_NE(std::find(p["defines"].begin(), p["defines"].end(), c.symbole), p["defines"].end()) << p;
    EXPECT_EQ(p["unitScopes"].front(), "Winapi") << p;
    EXPECT_EQ(p["unitAliases"].front(), (Json{{"from", "WinTypes"}, {"to", "Winapi.Windows"}}));
    std::map<std::string, Json> unites = UnitesDe(j);
    EXPECT_TRUE(unites["Main"]["found"].get<bool>()) << r.out;
    EXPECT_TRUE(unites["Data.Module"]["found"].get<bool>()) << r.out;
    if (unites.count("Marker")) EXPECT_EQ(DossierDe(j, unites["Marker"]), app_ + "/" + c.marque);
    // $(BDS) and a folder that is not there: one warning each, naming the
    // file and line, the element and the value.
    EXPECT_NE(r.err.find(app_ + "/App.dproj:"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("DCC_UnitSearchPath '$(BDS)\\source\\vcl'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'..\\nowhere'"), std::string::npos) << r.err;
  }
}

TEST_F(CliProjectFileTest, AProjectFileThatCannotBeReadStopsEveryCommandBeforeAnythingIsWritten) {
  projets_.Write("casse/Casse.dproj",
                 "<Project xmlns=\"http://schemas.microsoft.com/developer/msbuild/2003\">\n<Oops>\n");
  projets_.Write("casse/casse.lpi", "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectOptions>\n");
  const std::string casse = projets_.path() + "/casse";
  for (const char* fichier : {"Casse.dproj", "casse.lpi"}) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list", fichier}, {"draw", fichier, "-o", "sortie.svg"}, {"cycles", fichier}}) {
      Resultat r = Lance(args, casse);
      EXPECT_EQ(r.code, 1) << fichier << " " << args[0];
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(casse + "/" + fichier + ":"), std::string::npos) << r.err;
    }
  }
  EXPECT_FALSE(fs::exists(casse + "/sortie.svg"));

  struct Cas {
    std::vector<std::string> args;
    const char* message;
  } const cas[] = {
      {{"list", "outil.lpi", "--build-mode", "Absent"}, "Absent"},
      {{"list", "paquets/paqa/paqa.lpk"}, "opening a package alone is not supported yet"},
      {{"list", "outil.lpr", "--build-mode", "Release"}, "need a project file"},
  };
  for (const Cas& c : cas) {
    Resultat r = Lance(c.args, outil_);
    EXPECT_EQ(r.code, 1) << c.message;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  Resultat usage = Lance({"list", "App.dproj", "--platform", "Linux64"}, app_);
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("--platform takes Win32 or Win64"), std::string::npos) << usage.err;
}

}  // namespace
}  // namespace quillmap
