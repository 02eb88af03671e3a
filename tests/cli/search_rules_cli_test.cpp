// quillmap-cli's options for the compilers' search rules: unit scope names
// and aliases on every command that loads, and a unit found only compiled
// in list's JSON.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test::CliTest;
using test::Resultat;

class CliSearchRulesTest : public CliTest {
 protected:
  void SetUp() override {
    projet_.Write("P.dpr", "program P;\nuses Forms, WinTypes, Compiled;\nbegin end.\n");
    projet_.Write("lib/Vcl.Forms.pas", "unit Vcl.Forms;\ninterface\nuses Windows;\nimplementation\nend.\n");
    projet_.Write("lib/Winapi.Windows.pas", "unit Winapi.Windows;\ninterface\nimplementation\nend.\n");
    projet_.Write("lib/Compiled.dcu", "");
  }

  Resultat Commande(const std::string& commande, std::vector<std::string> options) {
    std::vector<std::string> args{commande, "P.dpr", "-L", "lib"};
    args.insert(args.end(), options.begin(), options.end());
    return Lance(args, projet_.path());
  }

  test::ScopedTempDir projet_;
};

TEST_F(CliSearchRulesTest, ScopeNamesAndAliasesFindTheUnitsOfADelphiProject) {
  Resultat r = Commande("list", {"--target", "delphi-win32", "--unit-scope", "Vcl", "--unit-scope", "Winapi;System",
                                 "--unit-alias", "WinTypes=Windows"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Json j = Json::parse(r.out);
  std::map<std::string, Json> unites;
  for (const Json& u : j["units"]) unites[u["name"].get<std::string>()] = u;
  ASSERT_EQ(unites.size(), 4u) << r.out;
  EXPECT_EQ(unites["Vcl.Forms"]["location"], 0);
  EXPECT_EQ(unites["Winapi.Windows"]["location"], 0);
  // In table order, as every list.
  EXPECT_EQ(unites["P"]["implementation"], Json::array({"Compiled", "Winapi.Windows", "Vcl.Forms"}));
  // The compiled unit is a basic unit, with its file under a key of its
  // own just after "file"; the other units have no such key.
  const Json& compile = unites["Compiled"];
  EXPECT_EQ(compile["location"], -2);
  EXPECT_EQ(compile["found"], false);
  EXPECT_EQ(compile["file"], "");
  EXPECT_EQ(compile["compiled"], fs::canonical(projet_.path()).string() + "/lib/Compiled.dcu");
  std::vector<std::string> cles;
  for (auto it = compile.begin(); it != compile.end(); ++it) cles.push_back(it.key());
  EXPECT_EQ(cles, (std::vector<std::string>{"index", "name", "location", "basicIndex", "level", "isUnit", "found",
                                            "file", "compiled", "interface", "implementation", "shadowed"}));
  EXPECT_FALSE(unites["Vcl.Forms"].contains("compiled"));

  // Without the target the compiled unit is not found; the scope names
  // still apply.
  r = Commande("list", {"--unit-scope", "Vcl;Winapi", "--unit-alias", "WinTypes=Windows"});
  ASSERT_EQ(r.code, 0) << r.err;
  const Json sansCible = Json::parse(r.out);
  for (const Json& u : sansCible["units"]) {
    EXPECT_FALSE(u.contains("compiled")) << u;
    if (u["name"] == "Compiled") EXPECT_EQ(u["location"], -1);
    if (u["name"] == "Vcl.Forms") EXPECT_EQ(u["location"], 0);
  }
}

TEST_F(CliSearchRulesTest, EveryCommandThatLoadsTakesTheOptions) {
  const std::vector<std::string> options{"--unit-scope", "Vcl;Winapi", "--unit-alias", "WinTypes=Windows"};
  Resultat r = Commande("users", {"Winapi.Windows", "--unit-scope", "Vcl;Winapi", "--unit-alias", "WinTypes=Windows"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "Vcl.Forms interface\nP implementation\n");
  r = Commande("path", {"P", "Winapi.Windows", "--unit-scope", "Vcl;Winapi"});
  ASSERT_EQ(r.code, 0) << r.err;
  r = Commande("cycles", options);
  EXPECT_EQ(r.code, 0) << r.err;
  r = Commande("export", {"--format", "csv", "--unit-scope", "Vcl;Winapi"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("Vcl.Forms"), std::string::npos) << r.out;
  r = Commande("draw", {"-o", projet_.path() + "/p.svg", "--unit-scope", "Vcl", "--all-branches"});
  EXPECT_EQ(r.code, 0) << r.err;
}

TEST_F(CliSearchRulesTest, OptionsThatCannotBeUsedAreUsageErrors) {
  struct Cas {
    std::vector<std::string> options;
    const char* message;
  } cas[] = {
      {{"--unit-scope", "1Vcl"}, "--unit-scope: '1Vcl' is not a unit scope name"},
      {{"--unit-scope", "Vcl;Sys..Win"}, "--unit-scope: 'Sys..Win' is not a unit scope name"},
      {{"--unit-alias", "WinTypes"}, "--unit-alias: 'WinTypes' is not OLD=NEW (two unit names)"},
      {{"--unit-alias", "A=B;=Windows"}, "--unit-alias: '=Windows' is not OLD=NEW (two unit names)"},
      {{"--unit-alias", "A=B=C"}, "--unit-alias: 'A=B=C' is not OLD=NEW (two unit names)"},
      {{"--unit-scope"}, "option '--unit-scope' needs a value"},
  };
  for (const Cas& c : cas) {
    Resultat r = Commande("list", c.options);
    EXPECT_EQ(r.code, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  Resultat aide = Lance({"--help"});
  for (const char* option : {"--unit-scope NAME", "--unit-alias OLD=NEW", "NAME.pp"}) {
    EXPECT_NE(aide.out.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace quillmap
