// quillmap-cli as a user runs it: the command line, exit codes, and the JSON
// of real project trees compared with the expected output kept beside them.

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <optional>
#include <sstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli/cli_hooks.h"
#include "cli_fixture.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using test::CliTest;
using test::Quote;
using test::Resultat;

TEST_F(CliTest, CommandLineErrorsAndHelp) {
  test::ScopedTempDir projet;
  projet.MakeDir("folder.dpr");
  struct Cas {
    std::vector<std::string> args;
    int code;
    const char* message;  // expected in stdout for 0, stderr otherwise
  } cas[] = {
      {{}, 2, "no command given"},
      {{"--help"}, 0, "Usage: quillmap-cli list FILE"},
      {{"list", "--help"}, 0, "Usage:"},
      {{"--version"}, 0, "quillmap-cli"},
      {{"frob"}, 2, "unknown command 'frob'"},
      {{"list"}, 2, "no FILE given"},
      {{"list", "a.dpr", "b.dpr"}, 2, "unexpected argument 'b.dpr'"},
      {{"list", "a.dpr", "-L"}, 2, "option '-L' needs a value"},
      {{"list", "--bogus", "a.dpr"}, 2, "unknown option '--bogus'"},
      {{"list", projet.path() + "/missing.dpr"}, 1, "missing.dpr: no such file"},
      {{"list", projet.path() + "/folder.dpr"}, 1, "is a folder"},
      {{"draw", "a.dpr"}, 2, "no output file given"},
      {{"draw", "a.dpr", "-o", "out.bmp"}, 2, "use .emf, .svg, .png or .pdf"},
      {{"draw", "a.dpr", "-o", "out"}, 2, "cannot tell the format"},
      {{"draw", "a.dpr", "-o", "a.png", "--width", "0"}, 2, "--width needs a number"},
      {{"list", "a.dpr", "--json"}, 2, "unknown option '--json'"},
      {{"--help"}, 0, "quillmap-cli doc FILE [-o OUT] [--word95|--word97]"},
      {{"doc", "a.dpr", "-o", "book.txt"}, 2, "use .doc, .odt or .pdf"},
      {{"doc", "a.dpr", "--word95", "--word97"}, 2, "exclude each other"},
      {{"doc", "a.dpr", "--json"}, 2, "unknown option '--json'"},
      {{"list", "a.dpr", "--word97"}, 2, "unknown option '--word97'"},
      {{"doc", projet.path() + "/missing.dpr", "-o", "b.pdf"}, 1, "missing.dpr: no such file"},
  };
  for (const Cas& c : cas) {
    Resultat r = Lance(c.args);
    EXPECT_EQ(r.code, c.code) << testing::PrintToString(c.args);
    EXPECT_NE((c.code == 0 ? r.out : r.err).find(c.message), std::string::npos)
        << testing::PrintToString(c.args) << "\nstdout: " << r.out << "\nstderr: " << r.err;
  }
}

// Replaces every occurrence of dir in the JSON's texts by "$DIR", so the
// expected output does not depend on where the tree lies.
void Relativise(Json& j, const std::string& dir) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    for (size_t p; (p = s.find(dir)) != std::string::npos;) s.replace(p, dir.size(), "$DIR");
    j = s;
  } else if (j.is_structured()) {
    for (auto& e : j) Relativise(e, dir);
  }
}

// Each folder of fixtures/cli holds a project, args.txt (the arguments after
// "list", one a line, relative to the folder) and expected.json.
class CliFixtureTest : public CliTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CliFixtureTest, PrintsTheExpectedTable) {
  fs::path dossier = fs::path(QUILLMAP_FIXTURES_DIR) / "cli" / GetParam();
  // The tree is copied, so the implicit locations a load finds do not
  // depend on the checkout's path and nothing is written beside the sources.
  fs::copy(dossier, tmp_.path() + "/tree", fs::copy_options::recursive);
  std::string racine = fs::canonical(tmp_.path() + "/tree").string();
  std::vector<std::string> args{"list"};
  std::ifstream in(racine + "/args.txt");
  for (std::string l; std::getline(in, l);) {
    if (!l.empty()) args.push_back(l);
  }
  Resultat r = Lance(args, racine);
  ASSERT_EQ(r.code, 0) << r.err;
  Json obtenu = Json::parse(r.out);
  Relativise(obtenu, racine);
  Json attendu = Json::parse(test::ReadFile(racine + "/expected.json"));
  if (obtenu != attendu) {
    std::ofstream(racine + "/actual.json") << obtenu.dump(2) << '\n';
    FAIL() << "differs from " << (dossier / "expected.json").string() << "; got:\n" << obtenu.dump(2);
  }
  // The command reads the settings and writes none.
  EXPECT_TRUE(fs::is_empty(config_.path()));
}

std::vector<std::string> CasFixtures() {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(fs::path(QUILLMAP_FIXTURES_DIR) / "cli")) {
    if (e.is_directory()) noms.push_back(e.path().filename().string());
  }
  std::sort(noms.begin(), noms.end());
  return noms;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CliFixtureTest, ::testing::ValuesIn(CasFixtures()),
                         [](const auto& info) { return info.param; });

TEST_F(CliTest, ReadsStoredSettingsAndLeavesThemAsTheyWere) {
  test::ScopedTempDir projet;
  projet.Write("P.dpr", "program P;\nuses Stored, Extra, Local;\nbegin end.\n");
  projet.Write("lib/Local.pas", "unit Local; interface implementation end.");
  std::string hive = config_.path() + "/HKEY_CURRENT_USER.reg";
  std::ofstream(hive) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannoch\\Quillmap\\Unit\xC3\xA9s de base]\n"
                         "\"Nombre\"=\"1\"\n\"Base 0\"=\"Stored\"\n\"Titre\"=\"Library\"\n";
  std::string avant = test::ReadFile(hive);
  Resultat r = Lance({"list", "P.dpr", "-L", "lib", "-B", "Extra", "--config", config_.path()}, projet.path());
  ASSERT_EQ(r.code, 0) << r.err;
  Json j = Json::parse(r.out);
  std::map<std::string, int> loc;
  for (const Json& u : j["units"]) loc[u["name"]] = u["location"];
  EXPECT_EQ(loc["Stored"], -2);
  EXPECT_EQ(loc["Extra"], -2);
  EXPECT_EQ(loc["Local"], 0);
  EXPECT_EQ(j["locations"][0]["path"], fs::canonical(projet.path()).string() + "/lib");
  EXPECT_EQ(test::ReadFile(hive), avant);
}

TEST_F(CliTest, ExampleProjectOfTheReadme) {
  fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
  std::string racine = fs::canonical(tmp_.path()).string();
  Resultat r = Lance({"list", "examples/demo/Demo.dpr", "-L", "examples/lib", "-B", "SysUtils", "-B", "Classes",
                      "-B", "Windows", "-B", "Controls", "-B", "Forms", "-B", "Dialogs"},
                     racine);
  ASSERT_EQ(r.code, 0) << r.err;
  Json j = Json::parse(r.out);
  EXPECT_TRUE(j["restarted"]);
  ASSERT_EQ(j["locations"].size(), 3u);
  EXPECT_EQ(j["locations"][1]["path"], racine + "/examples/demo/Forms");
  EXPECT_TRUE(j["locations"][1]["implicit"]);
  const Json& unites = j["units"];
  EXPECT_EQ(unites.back()["name"], "Demo");
  std::map<std::string, Json> par_nom;
  for (const Json& u : unites) par_nom[u["name"]] = u;
  EXPECT_EQ(par_nom["ScannerDriver"]["location"], -1);
  EXPECT_EQ(par_nom["TextUtils"]["file"], racine + "/examples/lib/textutils.pas");
  EXPECT_EQ(par_nom["Inventory"]["implementation"].dump().find("Persistence") != std::string::npos, true);
  EXPECT_EQ(par_nom["Persistence"]["interface"].dump().find("Inventory") != std::string::npos, true);
  // Levels rise along the table within each location group.
  EXPECT_GT(par_nom["Inventory"]["level"].get<int>(), par_nom["Persistence"]["level"].get<int>());
}

std::vector<std::string> ArgsExemple(const std::string& sortie) {
  return {"draw", "examples/demo/Demo.dpr", "-o", sortie, "-L", "examples/lib", "-B", "SysUtils", "-B", "Classes",
          "-B", "Windows", "-B", "Controls", "-B", "Forms", "-B", "Dialogs"};
}

TEST_F(CliTest, DrawWritesEveryFormatThatReadersAccept) {
  fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
  struct Cas {
    const char* nom;
    std::string debut;  // the file's first bytes, at offset
    size_t position;
  } cas[] = {
      {"d.emf", " EMF", 40},
      {"d.svg", "<?xml", 0},
      {"d.png", "\x89PNG", 0},
      {"d.pdf", "%PDF", 0},
  };
  for (const Cas& c : cas) {
    Resultat r = Lance(ArgsExemple(c.nom), tmp_.path());
    ASSERT_EQ(r.code, 0) << c.nom << ": " << r.err;
    std::string contenu = test::ReadFile(tmp_.path() + "/" + c.nom);
    ASSERT_GT(contenu.size(), c.position + c.debut.size()) << c.nom;
    EXPECT_EQ(contenu.substr(c.position, c.debut.size()), c.debut) << c.nom;
  }
  if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
    EXPECT_EQ(std::system(("xmllint --noout " + Quote(tmp_.path() + "/d.svg")).c_str()), 0);
  }
  if (std::system("command -v emf2svg-conv >/dev/null 2>&1") == 0) {
    std::string svg = tmp_.path() + "/from-emf.svg";
    ASSERT_EQ(std::system(("emf2svg-conv -i " + Quote(tmp_.path() + "/d.emf") + " -o " + Quote(svg) +
                           " >/dev/null 2>&1").c_str()),
              0);
    std::string converti = test::ReadFile(svg);
    for (const char* nom : {"MainForm", "Inventory", "Basic units"}) {
      EXPECT_NE(converti.find(nom), std::string::npos) << nom;
    }
  }
}

TEST_F(CliTest, DrawJsonDescribesTheLayout) {
  fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
  std::vector<std::string> args = ArgsExemple("d.svg");
  args.push_back("--json");
  Resultat r = Lance(args, tmp_.path());
  ASSERT_EQ(r.code, 0) << r.err;
  Json j = Json::parse(r.out);
  const Json& g = j["grid"];
  for (const char* cle : {"width", "height", "ecart", "largeurNom", "hauteurLigne", "nbLignes", "nbBase",
                          "nbNonTrouves", "nbSpeciaux", "rayon"}) {
    EXPECT_TRUE(g.contains(cle)) << cle;
  }
  EXPECT_EQ(g["nbBase"], 6);
  EXPECT_EQ(g["nbNonTrouves"], 1);
  EXPECT_EQ(g["hauteurLigne"], 2000 / 15 + 1);
  EXPECT_EQ(g["height"], 16 * (2000 / 15 + 1));
  EXPECT_EQ(j["band"]["title"], "Basic units");
  EXPECT_EQ(j["band"]["frame"], Json::array({0, 15 * g["hauteurLigne"].get<int>(), g["width"], g["height"]}));
  // The root stands at the top right; a unit's links end at its right edge.
  const Json& racine = j["units"].back();
  EXPECT_EQ(racine["frame"][1], 0);
  EXPECT_EQ(racine["frame"][2], g["width"]);
  EXPECT_EQ(racine["xLien"], g["width"]);
  EXPECT_TRUE(j["units"][0].contains("frame"));
}

TEST_F(CliTest, DrawIntoAMissingFolderFailsCleanly) {
  fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
  for (const char* sortie : {"nowhere/d.emf", "nowhere/d.svg", "nowhere/d.png", "nowhere/d.pdf"}) {
    Resultat r = Lance(ArgsExemple(sortie), tmp_.path());
    EXPECT_EQ(r.code, 1) << sortie;
    EXPECT_NE(r.err.find(std::string("nowhere/d.") ), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(tmp_.path() + "/nowhere")) << sortie;
  }
}

// PNG and PDF are written by quillmap-render, which quillmap-cli runs in its
// place: found beside it, or in ../libexec/quillmap once installed; without
// it the user is told what is missing and no file is written.
TEST_F(CliTest, PngAndPdfNeedTheRenderProgramBesideOrInLibexec) {
  fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
  const std::string bin = tmp_.path() + "/prefix/bin", libexec = tmp_.path() + "/prefix/libexec/quillmap";
  fs::create_directories(bin);
  fs::copy_file(QUILLMAP_CLI_PATH, bin + "/quillmap-cli");

  Resultat seul = Lance(ArgsExemple("d.png"), tmp_.path(), bin + "/quillmap-cli");
  EXPECT_EQ(seul.code, 1);
  EXPECT_NE(seul.err.find("PNG and PDF output and the book need quillmap-render"), std::string::npos) << seul.err;
  EXPECT_NE(seul.err.find(libexec + "/quillmap-render"), std::string::npos) << seul.err;
  EXPECT_FALSE(fs::exists(tmp_.path() + "/d.png"));
  EXPECT_EQ(Lance(ArgsExemple("d.svg"), tmp_.path(), bin + "/quillmap-cli").code, 0) << "SVG needs no Qt";

  fs::create_directories(libexec);
  fs::copy_file(QUILLMAP_RENDER_PATH, libexec + "/quillmap-render");
  std::vector<std::string> args = ArgsExemple("d.pdf");
  args.push_back("--json");
  Resultat installe = Lance(args, tmp_.path(), bin + "/quillmap-cli");
  ASSERT_EQ(installe.code, 0) << installe.err;
  EXPECT_EQ(test::ReadFile(tmp_.path() + "/d.pdf").substr(0, 4), "%PDF");
  EXPECT_EQ(Json::parse(installe.out)["grid"]["nbBase"], 6) << "the render program prints what draw prints";
}

// Each warning is written when it first comes, in its place among the other
// messages; a repeated one is counted and its count written once at the end.
TEST(CliHooks, WritesEachWarningOnceAndCountsTheRepeatsAtTheEnd) {
  struct Cas {
    const char* quoi;
    std::vector<std::string> avertissements;  // Windows-1252, as the model sends them
    std::string attendu;
  };
  const Cas cas[] = {
      {"all different", {"A.", "B."}, "Warning: A.\nWarning: B.\n"},
      {"one repeated, others between",
       {"A.", "B.", "A.", "A.", "C."},
       "Warning: A.\nWarning: B.\nWarning: C.\n(the warning \"A.\" came 3 times in all)\n"},
      {"counts in the order of first sight",
       {"B.", "A.", "A.", "B."},
       "Warning: B.\nWarning: A.\n(the warning \"B.\" came 2 times in all)\n"
       "(the warning \"A.\" came 2 times in all)\n"},
      {"a multi-line warning named by its first line",
       {"Full !\r\nDelete some.", "Full !\r\nDelete some."},
       "Warning: Full !\nDelete some.\n(the warning \"Full ! ...\" came 2 times in all)\n"},
      {"texts differing only in case are two warnings", {"a.", "A."}, "Warning: a.\nWarning: A.\n"},
      {"Windows-1252 written as UTF-8", {"Unit\xE9.", "Unit\xE9."},
       "Warning: Unit\xC3\xA9.\n(the warning \"Unit\xC3\xA9.\" came 2 times in all)\n"},
  };
  for (const Cas& c : cas) {
    std::ostringstream err;
    {
      CliHooks hooks(err, false, false);
      for (const std::string& a : c.avertissements) hooks.Avertissement(a);
    }
    EXPECT_EQ(err.str(), c.attendu) << c.quoi;
  }
}

// Folders past the limit of locations reach the user once, with those left
// out; the table is printed, and the exit status says it is incomplete.
TEST_F(CliTest, RepeatedWarningIsWrittenOnceWithItsCount) {
  test::ScopedTempDir projet;
  projet.Write("P.dpr", "program P;\nbegin end.\n");
  std::vector<std::string> args{"list", "P.dpr"};
  constexpr int kDossiers = 110;
  for (int i = 0; i < kDossiers; ++i) {
    std::string d = "d" + std::to_string(i);
    projet.MakeDir(d);
    args.push_back("-L");
    args.push_back(d);
  }
  Resultat r = Lance(args, projet.path());
  ASSERT_EQ(r.code, 4) << r.err;
  Json j = Json::parse(r.out);
  // 99 locations at most: the current directory and 98 of the -L folders.
  EXPECT_EQ(j["locations"].size(), 99u);
  const std::string premiere = "Warning: Maximal locations number is reached !\n";
  size_t ou = r.err.find(premiere);
  ASSERT_EQ(ou, 0u) << r.err;
  EXPECT_EQ(r.err.find(premiere, ou + 1), std::string::npos) << "written more than once:\n" << r.err;
  EXPECT_NE(r.err.find(std::to_string(kDossiers - 98) + " folders were left out:\n  " +
                       fs::canonical(projet.path()).string() + "/d98\n"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(r.err.ends_with("--max-locations N.\n")) << r.err;
  EXPECT_EQ(j["incomplete"]["foldersLeftOut"].size(), size_t(kDossiers - 98));
  EXPECT_EQ(j["incomplete"]["maxLocations"], 99);
}

// An error the load goes on after is counted as a warning is: a uses clause
// naming more units than the table holds tells so once, with its count.
TEST(CliHooks, WritesEachErrorOnceAndCountsTheRepeatsAtTheEnd) {
  std::ostringstream err;
  {
    CliHooks hooks(err, false, false);
    EXPECT_TRUE(hooks.ErreurAvecChoix("Full."));
    hooks.Avertissement("A.");
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(hooks.ErreurAvecChoix("Full."));
    hooks.Avertissement("Full.");  // a warning of the same text is another message
  }
  EXPECT_EQ(err.str(),
            "Error: Full. (going on)\nWarning: A.\nWarning: Full.\n"
            "(the error \"Full.\" came 4 times in all)\n");
}

TEST_F(CliTest, RepeatedErrorIsWrittenOnceWithItsCount) {
  test::ScopedTempDir projet;
  std::string uses = "program P;\nuses U0";
  for (int i = 1; i < 1100; ++i) uses += ", U" + std::to_string(i);
  projet.Write("P.dpr", uses + ";\nbegin end.\n");
  Resultat r = Lance({"list", "P.dpr"}, projet.path());
  ASSERT_EQ(r.code, 4) << r.err;
  Json j = Json::parse(r.out);
  EXPECT_EQ(j["units"].size(), 1000u);
  // The root and 999 units fill the table: the 101 names after them are refused.
  EXPECT_EQ(
      r.err,
      "Error: Insufficient room in units array\n"
      "101 units were left out: U999, U1000, U1001, U1002, U1003, U1004, U1005, U1006, U1007, U1008 and 91 "
      "more.\n"
      "Raise \"Maximum units\" (now 1000) in Options/Locations, or give quillmap-cli --max-units N. (going on)\n");
  const Json& manque = j["incomplete"]["unitsLeftOut"];
  ASSERT_EQ(manque.size(), 101u);
  EXPECT_EQ(manque.front(), "U999");
  EXPECT_EQ(manque.back(), "U1099");
  EXPECT_EQ(j["incomplete"]["maxUnits"], 1000);
  EXPECT_TRUE(j["incomplete"]["foldersLeftOut"].empty());
}

// The limits of one run: every command that loads takes them, within the
// settings' bounds; past a limit it does its work and exits 4 (a cycle found
// keeps its 3); a raised limit gives the whole table, exactly as a load
// that never met one, and nothing is written to the settings.
TEST_F(CliTest, LimitsOfOneRunAndTheIncompleteStatus) {
  test::ScopedTempDir projet;
  projet.Write("P.dpr", "program P;\nuses A, B, C;\nbegin end.\n");
  projet.Write("A.pas", "unit A; interface uses B; implementation end.");
  projet.Write("B.pas", "unit B; interface uses A; implementation end.");
  projet.Write("C.pas", "unit C; interface implementation end.");
  struct Cas {
    std::vector<std::string> args;
    int code;
    const char* message;  // in stderr; nullptr: nothing there
  } cas[] = {
      {{"list", "P.dpr", "--max-units", "0"}, 2, "--max-units needs a number from 1 to 65000, not '0'"},
      {{"list", "P.dpr", "--max-units", "65001"}, 2, "--max-units needs a number from 1 to 65000"},
      {{"list", "P.dpr", "--max-units", "3x"}, 2, "not '3x'"},
      {{"list", "P.dpr", "--max-units", "99999999999999999999"}, 2, "--max-units needs a number"},
      {{"list", "P.dpr", "--max-locations", "10000"}, 2, "--max-locations needs a number from 1 to 9999"},
      {{"list", "P.dpr", "--max-locations"}, 2, "option '--max-locations' needs a value"},
      {{"list", "P.dpr", "--max-units", "65000", "--max-locations", "9999"}, 0, nullptr},
      {{"list", "P.dpr", "--max-units", "4"}, 0, nullptr},
      {{"list", "P.dpr", "--max-units", "3"}, 4, "1 unit was left out: C."},
      {{"draw", "P.dpr", "-o", "p.svg", "--max-units", "3"}, 4, "Insufficient room in units array"},
      {{"export", "P.dpr", "--format", "csv", "--max-units", "3"}, 4, "Insufficient room in units array"},
      {{"users", "P.dpr", "A", "--max-units", "3"}, 4, "Insufficient room in units array"},
      {{"cycles", "P.dpr", "--max-units", "3"}, 3, "Insufficient room in units array"},
      {{"cycles", "P.dpr", "--max-units", "2"}, 4, "2 units were left out: B, C."},
      {{"list", "P.dpr", "--max-locations", "1", "-L", "lib"}, 4, "1 folder was left out:"},
  };
  projet.MakeDir("lib");
  for (const Cas& c : cas) {
    Resultat r = Lance(c.args, projet.path());
    EXPECT_EQ(r.code, c.code) << testing::PrintToString(c.args) << "\n" << r.err;
    if (c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << testing::PrintToString(c.args) << "\n" << r.err;
    } else {
      EXPECT_EQ(r.err, "") << testing::PrintToString(c.args);
    }
  }
  Resultat defaut = Lance({"list", "P.dpr"}, projet.path());
  Resultat large = Lance({"list", "P.dpr", "--max-units", "65000", "--max-locations", "9999"}, projet.path());
  EXPECT_EQ(large.out, defaut.out);
  EXPECT_EQ(Json::parse(defaut.out).count("incomplete"), 0u);
  EXPECT_TRUE(fs::is_empty(config_.path()));
}

// The stored limits apply to every run; the command line's go over them
// for its run only.
TEST_F(CliTest, StoredLimitsApplyAndTheCommandLineGoesOnTop) {
  test::ScopedTempDir projet;
  projet.Write("P.dpr", "program P;\nuses A, B;\nbegin end.\n");
  const std::string hive = config_.path() + "/HKEY_CURRENT_USER.reg";
  std::ofstream(hive) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannoch\\Quillmap\\Options]\n"
                         "\"NombreMaximalUnites\"=\"2\"\n";
  const std::string avant = test::ReadFile(hive);
  Resultat r = Lance({"list", "P.dpr"}, projet.path());
  EXPECT_EQ(r.code, 4) << r.err;
  EXPECT_EQ(Json::parse(r.out)["incomplete"]["unitsLeftOut"], Json::array({"B"}));
  EXPECT_NE(r.err.find("(now 2)"), std::string::npos) << r.err;
  r = Lance({"list", "P.dpr", "--max-units", "3"}, projet.path());
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::ReadFile(hive), avant);
}

// File and folder names that are not UTF-8 (Latin-1) or that Windows-1252
// cannot spell (Cyrillic) are opened by the bytes their folder lists.
TEST_F(CliTest, LoadsFilesWhoseNamesAreNotUtf8) {
  test::ScopedTempDir projet;
  projet.Write("Caf\xE9/P.dpr", "program P;\nuses Caf\xE9, Lib;\nbegin end.\n");
  projet.Write("Caf\xE9/Caf\xE9.pas", "unit Caf\xE9; interface uses Lib; implementation end.");
  const std::string biblio = "\xD0\x91\xD0\xB8\xD0\xB1\xD0\xBB\xD0\xB8\xD0\xBE";  // UTF-8, no Windows-1252 form
  projet.Write(biblio + "/Lib.pas", "unit Lib; interface implementation end.");
  Resultat r = Lance({"list", "Caf\xE9/P.dpr", "-L", biblio}, projet.path());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  Json j = Json::parse(r.out);
  std::map<std::string, Json> par_nom;
  for (const Json& u : j["units"]) par_nom[u["name"]] = u;
  EXPECT_TRUE(par_nom["Caf\xC3\xA9"]["found"]) << r.out;
  EXPECT_EQ(par_nom["Caf\xC3\xA9"]["location"], 1);
  EXPECT_EQ(par_nom["Caf\xC3\xA9"]["interface"], Json::array({"Lib"}));
  EXPECT_TRUE(par_nom["Lib"]["found"]) << r.out;
  EXPECT_EQ(par_nom["Lib"]["location"], 0);
}

// A file or a folder that cannot be read is named with the system's reason:
// the project's with the error that ends the run, a location's with one
// warning while the run goes on.
TEST_F(CliTest, TellsWhyAFileOrFolderCannotBeRead) {
  test::ScopedTempDir projet;
  projet.Write("ferme/P.dpr", "program P;\nbegin end.\n");
  projet.Write("verrou.dpr", "program verrou;\nbegin end.\n");
  projet.Write("P.dpr", "program P;\nuses Cachee, Autre;\nbegin end.\n");
  projet.Write("cache/Cachee.pas", "unit Cachee; interface implementation end.");
  ASSERT_EQ(chmod((projet.path() + "/ferme").c_str(), 0), 0);
  ASSERT_EQ(chmod((projet.path() + "/verrou.dpr").c_str(), 0), 0);
  ASSERT_EQ(chmod((projet.path() + "/cache").c_str(), 0), 0);
  const std::string racine = fs::canonical(projet.path()).string();
  struct Cas {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cas[] = {
      {{"list", "ferme/P.dpr"},
       1,
       "Warning: Cannot read the folder " + racine + "/ferme: Permission denied\n"
       "quillmap-cli: ferme/P.dpr: Permission denied\n"},
      {{"list", "verrou.dpr"}, 1, "quillmap-cli: Cannot open " + racine + "/verrou.dpr: Permission denied\n"},
      {{"list", "P.dpr", "-L", "cache"}, 0, "Warning: Cannot read the folder " + racine + "/cache: Permission denied\n"},
  };
  std::optional<std::string> vu = test::SousPermissions([&] {
    std::string texte;
    for (const Cas& c : cas) {
      Resultat r = Lance(c.args, racine);
      texte += std::to_string(r.code) + " " + r.err + "--\n";
    }
    return texte;
  });
  if (!vu) QUILLMAP_SKIP_HORS_CI("file permissions cannot be made to apply here");
  std::string attendu;
  for (const Cas& c : cas) attendu += std::to_string(c.code) + " " + c.err + "--\n";
  EXPECT_EQ(*vu, attendu);
}

// A pipe or a device named as a source is refused at once: the load would
// otherwise wait for the pipe's writer, or read /dev/zero for ever. An
// include file of the kind is left unread with a warning.
TEST_F(CliTest, APipeOrADeviceIsNoSource) {
  test::ScopedTempDir projet;
  ASSERT_EQ(mkfifo((projet.path() + "/Tube.pas").c_str(), 0600), 0);
  projet.Write("ParTube.dpr", "program ParTube;\nuses Tube in 'Tube.pas';\nbegin end.\n");
  projet.Write("ParZero.dpr", "program ParZero;\nuses Zero in '/dev/zero';\nbegin end.\n");
  projet.Write("Inclut.dpr", "program Inclut;\n{$I Tube.pas}\nuses A;\nbegin end.\n");
  const std::string racine = fs::canonical(projet.path()).string();
  Resultat r = Lance({"list", "ParTube.dpr"}, racine);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "quillmap-cli: Cannot open " + racine + "/Tube.pas: not a regular file\n");
  r = Lance({"list", "ParZero.dpr"}, racine);
  EXPECT_EQ(r.code, 1);
  EXPECT_EQ(r.err, "quillmap-cli: Cannot open /dev/zero: not a regular file\n");
  r = Lance({"list", "Inclut.dpr", "-D", "X"}, racine);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("include file 'Tube.pas' cannot be read: Cannot open " + racine + "/Tube.pas: not a regular file"),
            std::string::npos)
      << r.err;
}

// What `identify` (ImageMagick) reads of a PNG: its size in pixels and its
// resolution in pixels per centimetre.
struct Identifie {
  int largeur = 0, hauteur = 0;
  double x = 0, y = 0;
};

// The physical size the PNG's resolution gives is the EMF frame's, whatever
// the width asked; a width the pixel cap cuts down is told on stderr.
TEST_F(CliTest, PngHasThePhysicalSizeOfTheEmfAndTellsACutWidth) {
  fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
  ASSERT_EQ(Lance(ArgsExemple("d.emf"), tmp_.path()).code, 0);
  std::string emf = test::ReadFile(tmp_.path() + "/d.emf");
  ASSERT_GT(emf.size(), 40u);
  auto i32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(emf[at + i]);
    return int32_t(v);
  };
  const double largeurCm = (i32(32) - i32(24)) / 1000.0, hauteurCm = (i32(36) - i32(28)) / 1000.0;

  struct Cas {
    std::vector<std::string> options;
    bool coupe;  // the width asked exceeds the cap
  };
  const Cas cas[] = {
      {{}, false},
      {{"--width", "1000"}, false},
      {{"--width", "50000"}, true},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.options));
    std::vector<std::string> args = ArgsExemple("d.png");
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("--json");
    Resultat r = Lance(args, tmp_.path());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NO_THROW(Json::parse(r.out));
    Resultat lu = Lance({"-format", "%w %h %x %y %U", tmp_.path() + "/d.png"}, ".", "identify");
    ASSERT_EQ(lu.code, 0) << lu.err;
    Identifie id;
    char unite[64] = {};
    ASSERT_EQ(std::sscanf(lu.out.c_str(), "%d %d %lf %lf %63s", &id.largeur, &id.hauteur, &id.x, &id.y, unite), 5)
        << lu.out;
    ASSERT_EQ(std::string(unite), "PixelsPerCentimeter");
    // Within the rounding of a whole number of dots per metre.
    EXPECT_NEAR(id.largeur / id.x, largeurCm, largeurCm * 0.005 / id.x + 1e-3);
    EXPECT_NEAR(id.hauteur / id.y, hauteurCm, hauteurCm * 0.005 / id.y + 1e-3);
    if (c.coupe) {
      std::string attendu = "Warning: A PNG 50000 pixels wide would exceed 16 megapixels; writing it " +
                            std::to_string(id.largeur) + " x " + std::to_string(id.hauteur) + " pixels.\n";
      EXPECT_EQ(r.err, attendu);
    } else {
      EXPECT_EQ(r.err, "");
      if (c.options.empty()) EXPECT_NEAR(id.x * 2.54, 96, 0.02);  // 3780 dots per metre
      if (!c.options.empty()) EXPECT_EQ(id.largeur, std::stoi(c.options[1]));
    }
  }
}


TEST_F(CliTest, DirectiveOptionsThatCannotBeUsedAreUsageErrors) {
  struct Cas {
    std::vector<std::string> args;
    const char* message;
  } cas[] = {
      {{"list", "a.dpr", "--target", "delphi7"}, "no target 'delphi7'; the targets are delphi-win32, delphi-win64"},
      {{"list", "a.dpr", "-D", "1X"}, "'1X' is not a symbol name"},
      {{"list", "a.dpr", "-DOK;no good"}, "'no good' is not a symbol name"},
      {{"draw", "a.dpr", "-o", "a.svg", "-U", "R+"}, "'R+' is not a symbol name"},
      {{"list", "a.dpr", "--all-branches", "-I", "inc"}, "--all-branches excludes --target, -D, -U and -I"},
      {{"doc", "a.dpr", "-D"}, "option '-D' needs a value"},
      {{"list", "a.dpr", "--target"}, "option '--target' needs a value"},
  };
  for (const Cas& c : cas) {
    Resultat r = Lance(c.args);
    EXPECT_EQ(r.code, 2) << testing::PrintToString(c.args);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << testing::PrintToString(c.args) << "\n" << r.err;
  }
  Resultat aide = Lance({"--help"});
  for (const char* option : {"--target T", "-D, --define NAME", "-U, --undefine NAME", "-I, --include DIR",
                             "--all-branches", "fpc-linux-x64"}) {
    EXPECT_NE(aide.out.find(option), std::string::npos) << option;
  }
}

// A project written so that each option changes what the table holds.
class CliDirectivesTest : public CliTest {
 protected:
  void SetUp() override {
    projet_.Write("P.dpr",
                  "program P;\n"
                  "uses\n"
                  "  {$IFDEF MSWINDOWS} WinUnit, {$ELSE} UnixUnit, {$ENDIF}\n"
                  "  {$IFDEF DEBUG} DebugUnit, {$ENDIF}\n"
                  "  {$IF defined(CPU64) and (FPC_FULLVERSION >= 30200)} Unit64, {$IFEND}\n"
                  "  {$I parts.inc}\n"
                  "  Last;\n"
                  "begin end.\n");
    projet_.Write("inc/Parts.inc", "FromInclude,\n");
  }

  Resultat Liste(std::vector<std::string> options, const std::string& cwd = {}) {
    std::vector<std::string> args{"list", "P.dpr"};
    args.insert(args.end(), options.begin(), options.end());
    return Lance(args, cwd.empty() ? projet_.path() : cwd);
  }

  // The units the program uses, in alphabetical order.
  static std::string Utilisees(const Json& j) {
    std::set<std::string> noms;
    for (const Json& u : j["units"]) {
      if (u["name"] == "P") {
        for (const Json& n : u["implementation"]) noms.insert(n.get<std::string>());
      }
    }
    std::string texte;
    for (const std::string& n : noms) texte += (texte.empty() ? "" : " ") + n;
    return texte;
  }

  test::ScopedTempDir projet_;
};

TEST_F(CliDirectivesTest, OptionsEvaluateTheDirectivesAndTheTableSaysWhichSymbolsStarted) {
  Resultat r = Liste({});
  ASSERT_EQ(r.code, 0) << r.err;
  Json j = Json::parse(r.out);
  EXPECT_EQ(Utilisees(j), "DebugUnit Last Unit64 UnixUnit WinUnit");
  EXPECT_FALSE(j.contains("defines"));

  r = Liste({"--target", "fpc-linux-x64", "-DDEBUG", "-I", "inc"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  j = Json::parse(r.out);
  EXPECT_EQ(Utilisees(j), "DebugUnit FromInclude Last Unit64 UnixUnit");
  std::vector<std::string> cles;
  for (auto it = j.begin(); it != j.end(); ++it) cles.push_back(it.key());
  EXPECT_EQ(cles, (std::vector<std::string>{"file", "restarted", "defines", "locations", "units"}));
  const std::vector<std::string> symboles = j["defines"];
  EXPECT_TRUE(std::is_sorted(symboles.begin(), symboles.end()));
  for (const char* s : {"DEBUG", "FPC", "LINUX", "UNIX", "CPU64", "FPC_FULLVERSION", "VER3_2"}) {
    EXPECT_NE(std::find(symboles.begin(), symboles.end(), s), symboles.end()) << s;
  }

  r = Liste({"--target", "FPC-WIN64", "--undefine", "CPU64", "--define", "debug;Extra"});
  ASSERT_EQ(r.code, 0) << r.err;
  j = Json::parse(r.out);
  EXPECT_EQ(Utilisees(j), "DebugUnit Last WinUnit");
  const std::vector<std::string> win = j["defines"];
  EXPECT_EQ(std::count(win.begin(), win.end(), "CPU64"), 0);
  EXPECT_EQ(std::count(win.begin(), win.end(), "EXTRA"), 1);
  // The include that is not found is told with its file and line.
  EXPECT_NE(r.err.find("Warning: " + fs::canonical(projet_.path()).string() +
                       "/P.dpr(6): include file 'parts.inc' not found"),
            std::string::npos)
      << r.err;
}

// The graph's questions load as list does, with the same options.
TEST_F(CliDirectivesTest, GraphCommandsReadTheSourcesWithTheSameOptions) {
  Resultat tout = Lance({"export", "P.dpr", "--format", "csv"}, projet_.path());
  ASSERT_EQ(tout.code, 0) << tout.err;
  EXPECT_NE(tout.out.find("P,WinUnit,implementation"), std::string::npos) << tout.out;
  Resultat linux = Lance({"export", "P.dpr", "--format", "csv", "--target", "fpc-linux-x64", "-I", "inc"},
                         projet_.path());
  ASSERT_EQ(linux.code, 0) << linux.err;
  EXPECT_EQ(linux.out.find("P,WinUnit,"), std::string::npos) << linux.out;
  EXPECT_NE(linux.out.find("P,FromInclude,implementation"), std::string::npos) << linux.out;
  Resultat usagers = Lance({"users", "P.dpr", "FromInclude", "-Iinc"}, projet_.path());
  EXPECT_EQ(usagers.code, 0) << usagers.err;
  EXPECT_EQ(usagers.out, "P implementation\n");
}

TEST_F(CliDirectivesTest, IncludeFoldersAreNamedFromWhereTheCommandStarts) {
  fs::copy(projet_.path(), tmp_.path() + "/project", fs::copy_options::recursive);
  Resultat r = Lance({"list", "project/P.dpr", "-Iproject/inc", "-I", "nowhere"}, tmp_.path());
  ASSERT_EQ(r.code, 0) << r.err;
  // No symbol at all: the {$ELSE} branches.
  EXPECT_EQ(Utilisees(Json::parse(r.out)), "FromInclude Last UnixUnit");
  EXPECT_NE(r.err.find("Include folder " + fs::canonical(tmp_.path()).string() + "/nowhere is not a folder"),
            std::string::npos)
      << r.err;
}

// The window's stored options serve the command line too; its own options
// come on top, and --all-branches sets them all aside.
TEST_F(CliDirectivesTest, StoredOptionsApplyAndTheCommandLineGoesOnTop) {
  std::string hive = config_.path() + "/HKEY_CURRENT_USER.reg";
  std::ofstream(hive) << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannoch\\Quillmap\\Directives]\n"
                         "\"Cible\"=\"delphi-win64\"\n\"Definis\"=\"DEBUG\"\n\"Inclusions\"=\""
                      << projet_.path() << "/inc\"\n";
  const std::string avant = test::ReadFile(hive);
  Resultat r = Liste({});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Utilisees(Json::parse(r.out)), "DebugUnit FromInclude Last WinUnit");
  r = Liste({"--target", "fpc-linux-x64", "-U", "DEBUG"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Utilisees(Json::parse(r.out)), "FromInclude Last Unit64 UnixUnit");
  r = Liste({"--all-branches"});
  ASSERT_EQ(r.code, 0) << r.err;
  Json j = Json::parse(r.out);
  EXPECT_EQ(Utilisees(j), "DebugUnit Last Unit64 UnixUnit WinUnit");
  EXPECT_FALSE(j.contains("defines"));
  EXPECT_EQ(test::ReadFile(hive), avant);
}

// The example's programs, read as Free Pascal on Linux reads them: the units
// in branches for other symbols are not in the table.
TEST_F(CliTest, ExampleProjectReadAsFreePascalOnLinux) {
  fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
  Resultat r = Lance({"list", "examples/demo/Demo.dpr", "-L", "examples/lib", "--target", "fpc-linux-x64"},
                     tmp_.path());
  ASSERT_EQ(r.code, 0) << r.err;
  std::map<std::string, Json> par_nom;
  Json table = Json::parse(r.out);
  for (const Json& u : table["units"]) par_nom[u["name"]] = u;
  EXPECT_EQ(par_nom.count("TraceLog"), 0u) << "only in the {$IFDEF DEBUG} branch";
  EXPECT_EQ(par_nom.count("ScannerDriver"), 0u) << "only with WITH_SCANNER";
  EXPECT_EQ(par_nom.count("NullLog"), 1u);
  r = Lance({"list", "examples/demo/Demo.dpr", "-L", "examples/lib", "--target", "fpc-linux-x64", "-D",
             "DEBUG;WITH_SCANNER"},
            tmp_.path());
  ASSERT_EQ(r.code, 0) << r.err;
  par_nom.clear();
  table = Json::parse(r.out);
  for (const Json& u : table["units"]) par_nom[u["name"]] = u;
  EXPECT_EQ(par_nom.count("TraceLog"), 1u);
  EXPECT_EQ(par_nom.count("ScannerDriver"), 1u);
  EXPECT_EQ(par_nom.count("NullLog"), 0u);
}

}  // namespace
}  // namespace quillmap
