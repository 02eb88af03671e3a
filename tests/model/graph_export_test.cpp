// The graph's three formats, written from small graphs made by hand: what
// each holds, and how each escapes names and paths (Windows-1252 in the
// model, UTF-8 in the files). That real readers read them is checked on the
// command line's output (tests/cli).

#include "model/graph_export.h"

#include <gtest/gtest.h>

namespace quillmap {
namespace {

// Base (basic unit), Lost (not found), Café in a folder whose name needs
// escaping, A and P in the project's folder. Café and A name each other in
// their interfaces; A names Lost in its implementation.
UnitGraph Exemple() {
  UnitGraph g;
  g.Unites = {
      {"Base", "", -2, 1, false, {}},
      {"Lost", "", -1, 1, false, {}},
      {"Caf\xE9", "/w/lib \"q\" <&> \\x/Caf\xE9.pas", 0, 2, true, {{3, UseKind::Interface}}},
      {"A", "/w/app/A.pas", 1, 3, true,
       {{2, UseKind::Interface}, {0, UseKind::Interface}, {1, UseKind::Implementation}}},
      {"P", "/w/app/P.dpr", 1, 4, true, {{3, UseKind::Implementation}}},
  };
  return g;
}

GraphLegend Legende() {
  GraphLegend l;
  l.Localisations = {{"/w/lib \"q\" <&> \\x", RGB(1, 2, 3)}, {"/w/app", RGB(0, 90, 170)}};
  l.TitreBase = "Run-time library";
  l.CouleurBase = RGB(110, 110, 110);
  l.CouleurNonTrouve = RGB(200, 30, 30);
  return l;
}

TEST(GraphExport, DotClustersEachGroupAndMarksTheKindsOfUse) {
  EXPECT_EQ(ExporteDot(Exemple(), Legende()),
            "digraph \"P\" {\n"
            "  node [shape=box];\n"
            "  subgraph cluster_0 {\n"
            "    label=\"/w/lib \\\"q\\\" <&> \\\\x\";\n"
            "    color=\"#010203\";\n"
            "    fontcolor=\"#010203\";\n"
            "    \"Caf\xC3\xA9\" [color=\"#010203\", tooltip=\"/w/lib \\\"q\\\" <&> \\\\x/Caf\xC3\xA9.pas\"];\n"
            "  }\n"
            "  subgraph cluster_1 {\n"
            "    label=\"/w/app\";\n"
            "    color=\"#005aaa\";\n"
            "    fontcolor=\"#005aaa\";\n"
            "    \"A\" [color=\"#005aaa\", tooltip=\"/w/app/A.pas\"];\n"
            "    \"P\" [color=\"#005aaa\", tooltip=\"/w/app/P.dpr\"];\n"
            "  }\n"
            "  subgraph cluster_not_found {\n"
            "    label=\"Not found\";\n"
            "    color=\"#c81e1e\";\n"
            "    fontcolor=\"#c81e1e\";\n"
            "    \"Lost\" [color=\"#c81e1e\"];\n"
            "  }\n"
            "  subgraph cluster_basic {\n"
            "    label=\"Run-time library\";\n"
            "    color=\"#6e6e6e\";\n"
            "    fontcolor=\"#6e6e6e\";\n"
            "    \"Base\" [color=\"#6e6e6e\"];\n"
            "  }\n"
            "  \"Caf\xC3\xA9\" -> \"A\" [color=\"#ff0000\", penwidth=2];\n"
            "  \"A\" -> \"Caf\xC3\xA9\" [color=\"#ff0000\", penwidth=2];\n"
            "  \"A\" -> \"Base\";\n"
            "  \"A\" -> \"Lost\" [style=dashed];\n"
            "  \"P\" -> \"A\" [style=dashed];\n"
            "}\n");
}

TEST(GraphExport, DotRedOnlyForUsesOnACycleOfInterfaceUses) {
  // A and B tie through B's implementation: no red; C names itself in its
  // interface: red.
  UnitGraph g;
  g.Unites = {{"A", "", 0, 1, true, {{1, UseKind::Interface}}},
              {"B", "", 0, 1, true, {{0, UseKind::Implementation}, {2, UseKind::Interface}}},
              {"C", "", 0, 1, true, {{2, UseKind::Interface}}}};
  GraphLegend l;
  l.Localisations = {{"/p", 0}};
  const std::string dot = ExporteDot(g, l);
  EXPECT_NE(dot.find("  \"A\" -> \"B\";\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  \"B\" -> \"A\" [style=dashed];\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  \"B\" -> \"C\";\n"), std::string::npos) << dot;
  EXPECT_NE(dot.find("  \"C\" -> \"C\" [color=\"#ff0000\", penwidth=2];\n"), std::string::npos) << dot;
}

TEST(GraphExport, GraphmlKeysNodesAndEdgesWithTheirData) {
  const std::string xml = ExporteGraphml(Exemple());
  for (const char* attendu : {
           "<key id=\"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>",
           "<key id=\"location\" for=\"node\" attr.name=\"location\" attr.type=\"int\"/>",
           "<key id=\"found\" for=\"node\" attr.name=\"found\" attr.type=\"boolean\"/>",
           "<key id=\"kind\" for=\"edge\" attr.name=\"kind\" attr.type=\"string\"/>",
           "<graph id=\"P\" edgedefault=\"directed\">",
           // A basic unit: no file.
           "<node id=\"n0\">\n      <data key=\"name\">Base</data>\n      <data key=\"location\">-2</data>\n"
           "      <data key=\"level\">1</data>\n      <data key=\"found\">false</data>\n"
           "      <data key=\"basic\">true</data>\n    </node>",
           "<data key=\"name\">Caf\xC3\xA9</data>\n"
           "      <data key=\"file\">/w/lib &quot;q&quot; &lt;&amp;&gt; \\x/Caf\xC3\xA9.pas</data>",
           "<edge id=\"e0\" source=\"n2\" target=\"n3\">\n      <data key=\"kind\">interface</data>",
           "<edge id=\"e3\" source=\"n3\" target=\"n1\">\n      <data key=\"kind\">implementation</data>",
           "<edge id=\"e4\" source=\"n4\" target=\"n3\">",
       }) {
    EXPECT_NE(xml.find(attendu), std::string::npos) << attendu << "\nin\n" << xml;
  }
  EXPECT_EQ(xml.find("e5"), std::string::npos);
}

TEST(GraphExport, EveryFormatEscapesWhatItMust) {
  // A name no Pascal source can hold, to see every rule at once.
  struct Cas {
    std::string nom;  // Windows-1252
    std::string dot, xml, csv;
  } cas[] = {
      {"Plain", "\"Plain\"", "Plain", "Plain"},
      {"Caf\xE9\x80", "\"Caf\xC3\xA9\xE2\x82\xAC\"", "Caf\xC3\xA9\xE2\x82\xAC", "Caf\xC3\xA9\xE2\x82\xAC"},
      {"a\"b", "\"a\\\"b\"", "a&quot;b", "\"a\"\"b\""},
      {"a,b", "\"a,b\"", "a,b", "\"a,b\""},
      {"a\\b", "\"a\\\\b\"", "a\\b", "a\\b"},
      {"<&'>", "\"<&'>\"", "&lt;&amp;&apos;&gt;", "<&'>"},
      {"a\nb", "\"a\\nb\"", "a\nb", "\"a\nb\""},
      {"a\rb", "\"a b\"", "a&#13;b", "\"a\rb\""},
      {"a\x01z", "\"a z\"", "a\xEF\xBF\xBDz", "a\x01z"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::PrintToString(c.nom));
    UnitGraph g;
    g.Unites = {{c.nom, "", 0, 1, true, {{0, UseKind::Implementation}}}};
    GraphLegend l;
    l.Localisations = {{"/p", 0}};
    EXPECT_NE(ExporteDot(g, l).find("  " + c.dot + " -> " + c.dot + " [style=dashed];\n"), std::string::npos)
        << ExporteDot(g, l);
    EXPECT_NE(ExporteGraphml(g).find("<data key=\"name\">" + c.xml + "</data>"), std::string::npos);
    EXPECT_EQ(ExporteCsv(g), "from,to,kind\n" + c.csv + "," + c.csv + ",implementation\n");
  }
}

}  // namespace
}  // namespace quillmap
