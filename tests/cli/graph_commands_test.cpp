// quillmap-cli's questions to the uses graph, run as a user runs them on the
// two example projects and on small trees: cycles, path, users and export,
// their exit statuses, and the exported files read by the real tools
// (Graphviz's dot, networkx, Python's csv).

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "cli_fixture.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using test::Resultat;

// Debian's interpreter, where python3-networkx installs.
constexpr const char* kPython = "/usr/bin/python3";

// Fixture for runs against a private copy of the example projects. The tests name projects by
// paths relative to racine_, so each run through Demo or Shop starts in that folder, and whatever
// a case writes stays out of the source tree.
class GraphCliTest : public test::CliTest {
 protected:
  void SetUp() override {
    fs::copy(fs::path(QUILLMAP_SOURCE_DIR) / "examples", tmp_.path() + "/examples", fs::copy_options::recursive);
    // Expected paths are built by joining strings onto racine_ and compared with absolute paths
    // the tool prints, so symbolic links in the temporary folder's path are resolved first.
    racine_ = fs::canonical(tmp_.path()).string();
  }

  // `command` on the café example (an implementation cycle) with its
  // locations and basic units, then args.
  Resultat Demo(const std::string& commande, const std::vector<std::string>& args) {
    std::vector<std::string> a{commande, "examples/demo/Demo.dpr"};
    // The caller's arguments go straight after the project file, because path and users take their
    // names by position. Demo("path", {"demo", "MONEY"}) runs: path examples/demo/Demo.dpr demo
    // MONEY -B SysUtils and so on, ending with -L examples/lib.
    a.insert(a.end(), args.begin(), args.end());
    for (const char* b : {"SysUtils", "Classes", "Windows", "Controls", "Forms", "Dialogs"}) {
      a.insert(a.end(), {"-B", b});
    }
    a.insert(a.end(), {"-L", "examples/lib"});
    return Lance(a, racine_);
  }
  // The same on the shop example (an interface cycle and an implementation one).
  Resultat Shop(const std::string& commande, const std::vector<std::string>& args) {
    std::vector<std::string> a{commande, "examples/shop/Shop.dpr"};
    a.insert(a.end(), args.begin(), args.end());
    // Unlike Demo, no -L is passed here: the project file's folder is the one location named on
    // the command line.
    a.insert(a.end(), {"-B", "SysUtils", "-B", "Classes"});
    return Lance(a, racine_);
  }

  // Absolute path of the temporary folder, free of symbolic links. It is set in SetUp, so a
  // derived fixture must run that before reading it.
  std::string racine_;
};

// Every row must end with status 2, which sets a badly formed command apart from the status 1 that
// a well-formed question with no answer gives. The test creates no a.dpr, so the message has to
// come from checking the arguments rather than from reading the project. The rows also fix which
// options belong to which command: --transitive is refused by cycles, --fail-on by users.
TEST_F(GraphCliTest, UsageErrors) {
  struct Cas {
    std::vector<std::string> args;
    const char* message;
  } cas[] = {
      {{"path", "a.dpr"}, "path: no FROM and TO given"},
      {{"path", "a.dpr", "A"}, "path: no TO given"},
      {{"path", "a.dpr", "A", "B", "C"}, "unexpected argument 'C'"},
      {{"users", "a.dpr"}, "users: no NAME given"},
      {{"cycles"}, "cycles: no FILE given"},
      {{"cycles", "a.dpr", "--fail-on", "often"}, "--fail-on takes interface, any or none, not 'often'"},
      {{"cycles", "a.dpr", "--transitive"}, "unknown option '--transitive'"},
      {{"users", "a.dpr", "A", "--fail-on", "any"}, "unknown option '--fail-on'"},
      {{"list", "a.dpr", "--format", "dot"}, "unknown option '--format'"},
      {{"export", "a.dpr"}, "export: no format given"},
      {{"export", "a.dpr", "-o", "graph.txt"}, "export: no format given"},
      {{"export", "a.dpr", "--format", "svg"}, "export: unknown format 'svg': use dot, graphml or csv"},
      {{"export", "a.dpr", "--json", "--format", "csv"}, "unknown option '--json'"},
  };
  for (const Cas& c : cas) {
    Resultat r = Lance(c.args);
    EXPECT_EQ(r.code, 2) << testing::PrintToString(c.args);
    // The message is looked for as a part of stderr, so text around it may change without breaking
    // the row.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << testing::PrintToString(c.args) << "\n" << r.err;
  }
  const std::string aide = Lance({"--help"}).out;
  // These strings must appear unbroken in the help text; rewrapping one of these usage lines there
  // fails the test.
  for (const char* ligne : {"quillmap-cli cycles FILE [--json] [--fail-on interface|any|none]",
                            "quillmap-cli path FILE FROM TO [--json]", "quillmap-cli users FILE NAME [--transitive]",
                            "quillmap-cli export FILE --format dot|graphml|csv [-o OUT]", "3 (cycles)"}) {
    EXPECT_NE(aide.find(ligne), std::string::npos) << ligne;
  }
}

// The cycles are printed whatever the status is: --fail-on changes only the exit code. With no
// option the outcome matches --fail-on interface: demo, whose cycle is one of implementation,
// gives 0, while shop, which has an interface cycle, gives 3.
TEST_F(GraphCliTest, CyclesOfBothKindsAndTheExitStatusFailOnAsks) {
  test::ScopedTempDir sans_cycle;
  sans_cycle.Write("P.dpr", "program P;\nuses A;\nbegin end.\n");
  sans_cycle.Write("A.pas", "unit A;\ninterface\nimplementation\nend.\n");
  const std::string demo = "cycle: Persistence -> Inventory -> Persistence\n";
  // Interface cycles come first, then the cycles over both kinds of use. The Invoices cycle
  // belongs to both groups, so it is expected twice, once under each heading.
  const std::string shop =
      "interface: Invoices -> Orders -> Customers -> Invoices\n"
      "cycle: Printing -> Reports -> Printing\n"
      "cycle: Invoices -> Orders -> Customers -> Invoices\n";
  struct Cas {
    std::string projet;
    std::vector<std::string> options;
    int code;
    std::string sortie;
  } cas[] = {
      {"demo", {}, 0, demo},
      {"demo", {"--fail-on", "interface"}, 0, demo},
      {"demo", {"--fail-on", "any"}, 3, demo},
      {"shop", {}, 3, shop},
      {"shop", {"--fail-on", "none"}, 0, shop},
      {"shop", {"--fail-on", "any"}, 3, shop},
      {"none", {"--fail-on", "any"}, 0, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.projet + " " + testing::PrintToString(c.options));
    Resultat r = c.projet == "demo"   ? Demo("cycles", c.options)
                 : c.projet == "shop" ? Shop("cycles", c.options)
                                      : Lance({"cycles", "P.dpr"}, sans_cycle.path());
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_EQ(r.out, c.sortie);
    // Status 3 is an answer and not an error, so stderr stays empty even then.
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(GraphCliTest, CyclesAsJson) {
  Resultat r = Shop("cycles", {"--json"});
  EXPECT_EQ(r.code, 3) << r.err;
  // nlohmann reads a braced list as an object only when each element is a pair starting with a
  // string. The extra braces around the single interface cycle therefore make an array holding one
  // object. "units" lists each member once in an order of its own, while "path" follows the uses
  // and repeats its first unit at the end: three units, four entries.
  Json attendu = {
      {"file", racine_ + "/examples/shop/Shop.dpr"},
      {"interfaceCycles",
       {{{"units", {"Invoices", "Customers", "Orders"}}, {"path", {"Invoices", "Orders", "Customers", "Invoices"}}}}},
      {"cycles",
       {{{"units", {"Printing", "Reports"}}, {"path", {"Printing", "Reports", "Printing"}}, {"interface", false}},
        {{"units", {"Invoices", "Customers", "Orders"}},
         {"path", {"Invoices", "Orders", "Customers", "Invoices"}},
         {"interface", true}}}},
  };
  // Parsed values are compared, so spacing and the order of keys are free, but the order inside
  // arrays counts.
  EXPECT_EQ(Json::parse(r.out), attendu) << r.out;
}

TEST_F(GraphCliTest, PathGivesOneShortestChainWithTheKinds) {
  // The names are given in the wrong case on purpose: the lookup ignores case, and the output
  // keeps the units' own spelling.
  Resultat texte = Demo("path", {"demo", "MONEY"});
  EXPECT_EQ(texte.code, 0) << texte.err;
  EXPECT_EQ(texte.out, "Demo -> ItemDialog (implementation)\nItemDialog -> Money (implementation)\n");

  Resultat json = Demo("path", {"Persistence", "TextUtils", "--json"});
  ASSERT_EQ(json.code, 0) << json.err;
  Json j = Json::parse(json.out);
  EXPECT_EQ(j["from"], "Persistence");
  EXPECT_EQ(j["to"], "TextUtils");
  EXPECT_EQ(j["path"], Json({"Persistence", "CsvFiles", "TextUtils"}));
  // There is one step per use, so one fewer than the units in "path": three units here, two steps.
  EXPECT_EQ(j["steps"], Json::parse(R"([{"from": "Persistence", "to": "CsvFiles", "kind": "implementation"},
                                         {"from": "CsvFiles", "to": "TextUtils", "kind": "implementation"}])"));

  // From a unit to itself: a shortest cycle through it.
  Resultat cycle = Demo("path", {"Inventory", "Inventory"});
  EXPECT_EQ(cycle.code, 0) << cycle.err;
  // One of the two uses is in an implementation part, which is why the demo project's cycle does
  // not count as an interface cycle.
  EXPECT_EQ(cycle.out, "Inventory -> Persistence (implementation)\nPersistence -> Inventory (interface)\n");

  // Both names are looked up before a chain is searched for, so two unknown names are told in a
  // single message. These failures give status 1, with nothing on stdout and the exact text on
  // stderr.
  struct Cas {
    std::vector<std::string> args;
    std::string message;
  } erreurs[] = {
      {{"Money", "Demo"}, "quillmap-cli: Money does not use Demo, directly or not\n"},
      {{"Money", "Money"}, "quillmap-cli: Money does not use Money (itself), directly or not\n"},
      {{"Nowhere", "Money"}, "quillmap-cli: examples/demo/Demo.dpr: no unit named 'Nowhere' in the project's table\n"},
      {{"Nowhere", "Gone"},
       "quillmap-cli: examples/demo/Demo.dpr: no unit named 'Nowhere' nor 'Gone' in the project's table\n"},
  };
  for (const Cas& c : erreurs) {
    Resultat r = Demo("path", c.args);
    EXPECT_EQ(r.code, 1) << testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.message);
  }
}

TEST_F(GraphCliTest, UsersDirectWithTheirKindOrTransitiveWithTheirDistance) {
  Resultat direct = Demo("users", {"inventory"});
  EXPECT_EQ(direct.code, 0) << direct.err;
  EXPECT_EQ(direct.out,
            "Persistence interface\nReports interface\nReportForm interface\nMainForm interface\n"
            "Demo implementation\n");

  // The distance is the number of uses on a shortest chain. Demo is at 2 through ItemDialog, the
  // same chain the path test finds; Persistence is at 2 through Inventory. The array is compared
  // in order, so nearer users must come first, and the entries carry a distance in place of a
  // kind.
  Resultat transitif = Demo("users", {"Money", "--transitive", "--json"});
  ASSERT_EQ(transitif.code, 0) << transitif.err;
  Json j = Json::parse(transitif.out);
  EXPECT_EQ(j["unit"], "Money");
  EXPECT_EQ(j["transitive"], true);
  EXPECT_EQ(j["users"], Json::parse(R"([{"name": "ItemDialog", "distance": 1}, {"name": "Inventory", "distance": 1},
                                         {"name": "Reports", "distance": 1}, {"name": "Persistence", "distance": 2},
                                         {"name": "ReportForm", "distance": 2}, {"name": "MainForm", "distance": 2},
                                         {"name": "Demo", "distance": 2}])"));

  // A unit on a cycle reaches itself; the root is used by nobody.
  EXPECT_EQ(Demo("users", {"Persistence", "--transitive"}).out.find("Persistence 2\n") != std::string::npos, true);
  Resultat racine = Demo("users", {"Demo", "--json"});
  EXPECT_EQ(racine.code, 0);
  // A known unit without users gives an empty array and status 0; an unknown name, just below,
  // gives status 1.
  EXPECT_EQ(Json::parse(racine.out)["users"], Json::array());
  Resultat absent = Demo("users", {"Nowhere"});
  EXPECT_EQ(absent.code, 1);
  EXPECT_NE(absent.err.find("no unit named 'Nowhere'"), std::string::npos) << absent.err;
}

// A project whose folder name needs escaping in every format, a unit whose
// Windows-1252 name must come out in UTF-8, a cycle of interface uses
// (Café and Util) and one of implementation uses (Café and itself).
class ExportTest : public GraphCliTest {
 protected:
  void SetUp() override {
    // Runs first because projet_ is built from racine_, which the base fixture sets.
    GraphCliTest::SetUp();
    projet_ = racine_ + "/app";
    // Quotes, angle brackets, the ampersand and the apostrophe each have a meaning in at least one
    // exported format or in the SVG drawn from it. The accent is in UTF-8 here because this is a
    // name on disk.
    bizarre_ = "lib \"q\" <&> 'c' caf\xC3\xA9";
    // The single byte E9 is the accented letter in Windows-1252, whereas the file names below
    // spell it with two UTF-8 bytes: finding the unit requires the name to be converted. No file
    // is written for Lost, so it stays a unit that is not found.
    tmp_.Write("app/P.dpr", "program P;\r\nuses Caf\xE9, Lost;\r\nbegin end.\r\n");
    tmp_.Write("app/" + bizarre_ + "/Caf\xC3\xA9.pas",
                               "unit Caf\xE9;\r\ninterface\r\nuses Util;\r\nimplementation\r\nuses Caf\xE9;\r\nend.\r\n");
    tmp_.Write("app/" + bizarre_ + "/Util.pas",
                               "unit Util;\r\ninterface\r\nuses SysUtils, Caf\xE9;\r\nimplementation\r\nend.\r\n");
    // A second Util, without uses. If it were chosen, Util's two uses would vanish from the
    // exports.
    tmp_.Write("app/other/Util.pas", "unit Util;\r\ninterface\r\nimplementation\r\nend.\r\n");
  }
  Resultat Exporte(const std::vector<std::string>& options) {
    // The order of the two -L options matters: the cases expect the Util of the last folder given
    // to be the one used, and the copy in "other" to be shadowed.
    std::vector<std::string> a{"export", "P.dpr", "-L", "other", "-L", bizarre_, "-B", "SysUtils"};
    a.insert(a.end(), options.begin(), options.end());
    return Lance(a, projet_);
  }
  std::string projet_, bizarre_;
};

TEST_F(ExportTest, GraphvizDrawsTheDot) {
  Resultat r = Exporte({"--format", "dot", "-o", "graph.dot"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  Resultat stdout_ = Exporte({"--format", "dot"});
  EXPECT_EQ(stdout_.out, test::ReadFile(projet_ + "/graph.dot")) << "-o writes what stdout shows";
  Resultat dot = Lance({"-Tsvg", "graph.dot", "-o", "graph.svg"}, projet_, "dot");
  ASSERT_EQ(dot.code, 0) << dot.err;
  // Graphviz reports warnings on stderr while still ending with 0, so the status alone would not
  // show that it accepted the file without complaint.
  EXPECT_EQ(dot.err, "");
  const std::string svg = test::ReadFile(projet_ + "/graph.svg");
  for (const char* attendu : {">Caf\xC3\xA9</text>", ">Util</text>", ">Lost</text>", ">Not found</text>",
                              ">Basic units</text>", "stroke=\"#ff0000\"", "stroke-dasharray"}) {
    EXPECT_NE(svg.find(attendu), std::string::npos) << attendu;
  }
  // The folder's name as a cluster's title, every character as it is.
  EXPECT_NE(svg.find("/app/lib &quot;q&quot; &lt;&amp;&gt; &#39;c&#39; caf\xC3\xA9</text>"), std::string::npos)
      << svg;
}

TEST_F(ExportTest, NetworkxReadsTheGraphmlAsListPrintsTheTable) {
  ASSERT_EQ(Exporte({"-o", "graph.graphml"}).code, 0) << "the format from -o's extension";
  // These options must stay the same as those in Exporte, since the script compares this table
  // with the exported graph unit by unit.
  std::vector<std::string> liste{"list", "P.dpr", "-L", "other", "-L", bizarre_, "-B", "SysUtils"};
  Resultat table = Lance(liste, projet_);
  ASSERT_EQ(table.code, 0) << table.err;
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before Python opens it.
  std::ofstream(projet_ + "/table.json") << table.out;
  // Node n0 must be the table's first unit, n1 the second, and so on. The uses are compared as
  // sorted triples of names and kind, so their order in the file is free. An absent "file"
  // attribute counts as an empty one.
  std::ofstream(projet_ + "/check.py") << R"(import json, sys
import networkx as nx
g = nx.read_graphml("graph.graphml")
table = json.load(open("table.json", encoding="utf-8"))
units = table["units"]
assert g.is_directed()
assert sorted(g.nodes) == sorted(f"n{i}" for i in range(len(units))), sorted(g.nodes)
for i, u in enumerate(units):
    n = g.nodes[f"n{i}"]
    assert n["name"] == u["name"], (n, u)
    assert n.get("file", "") == u["file"], (n, u)
    assert n["location"] == u["location"] and n["level"] == u["level"], (n, u)
    assert n["found"] == u["found"] and n["basic"] == (u["location"] == -2), (n, u)
edges = sorted((g.nodes[a]["name"], g.nodes[b]["name"], d["kind"]) for a, b, d in g.edges(data=True))
expected = sorted((u["name"], v, kind) for u in units
                  for kind in ("interface", "implementation") for v in u[kind])
assert edges == expected, (edges, expected)
print("read", len(units), "units and", len(edges), "uses")
)";
  Resultat py = Lance({"check.py"}, projet_, kPython);
  EXPECT_EQ(py.code, 0) << py.out << py.err;
  // The script prints this after its last assertion. The five units are P, Café, Util, Lost and
  // SysUtils; the six uses are two from P, two from Café (one of them on itself) and two from
  // Util.
  EXPECT_NE(py.out.find("read 5 units and 6 uses"), std::string::npos) << py.out;

  // list tells which copy of Util the graph uses, and which it leaves.
  const Json j = Json::parse(table.out);
  for (const Json& u : j["units"]) {
    if (u["name"] == "Util") {
      EXPECT_EQ(u["file"], projet_ + "/" + bizarre_ + "/Util.pas");
      EXPECT_EQ(u["shadowed"], Json({projet_ + "/other/Util.pas"}));
    } else {
      EXPECT_EQ(u["shadowed"], Json::array()) << u["name"];
    }
  }
}

TEST_F(ExportTest, PythonReadsTheCsv) {
  ASSERT_EQ(Exporte({"--format", "csv", "-o", "graph.csv"}).code, 0);
  std::ofstream(projet_ + "/check.py") << R"(import csv
with open("graph.csv", newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
print(repr(rows))
)";
  Resultat py = Lance({"check.py"}, projet_, kPython);
  ASSERT_EQ(py.code, 0) << py.err;
  // The order of the rows is part of what is checked: a header, then the six uses grouped by the
  // unit that makes them. Lost and SysUtils use nothing, so they appear only in the second column.
  EXPECT_EQ(py.out,
            "[['from', 'to', 'kind'], ['Util', 'SysUtils', 'interface'], ['Util', 'Café', 'interface'], "
            "['Café', 'Util', 'interface'], ['Café', 'Café', 'implementation'], ['P', 'Lost', 'implementation'], "
            "['P', 'Café', 'implementation']]\n");
}

TEST_F(ExportTest, AnOutputThatCannotBeWrittenLeavesNoFile) {
  tmp_.Write("app/plain", "a file, not a folder");
  // Two ways for the folder to be unusable: it does not exist, or its name belongs to an ordinary
  // file.
  for (const char* sortie : {"nowhere/graph.dot", "plain/graph.dot"}) {
    SCOPED_TRACE(sortie);
    Resultat r = Exporte({"--format", "dot", "-o", sortie});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("quillmap-cli: Cannot write " + projet_ + "/" + sortie), std::string::npos) << r.err;
  }
  // The missing folder must not be created along the way, and the file standing in the other's
  // place must keep its content.
  EXPECT_FALSE(fs::exists(projet_ + "/nowhere"));
  EXPECT_EQ(test::ReadFile(projet_ + "/plain"), "a file, not a folder");
  // And a file that could be written is replaced whole.
  tmp_.Write("app/graph.csv", std::string(100000, 'x'));
  ASSERT_EQ(Exporte({"-o", "graph.csv"}).code, 0);
  EXPECT_TRUE(test::ReadFile(projet_ + "/graph.csv").starts_with("from,to,kind\n"));
  // The old file is far longer than the export, so a write that did not cut it short would leave a
  // tail of x. No unit name, kind or header in this export contains that letter.
  EXPECT_EQ(test::ReadFile(projet_ + "/graph.csv").find('x'), std::string::npos);
}

}  // namespace
}  // namespace quillmap
