#include "project/msbuild.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/xml_tree.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

std::vector<std::string> Morceaux(const std::string& valeur) {
  std::vector<std::string> r(1);
  for (const char c : valeur) {
    if (c == ';') {
      r.emplace_back();
    } else {
      r.back() += c;
    }
  }
  return r;
}

// The properties a Delphi project's conditions test, as the evaluation has
// them once the configuration groups of Debug on Win32 have applied.
TEvaluationMsBuild EvaluationDebugWin32(const std::string& dossier = "/nowhere") {
  TEvaluationMsBuild e("p.dproj", dossier);
  e.FixeGlobale("Config", "Debug");
  e.FixeGlobale("Platform", "Win32");
  for (const char* nom : {"Base", "Base_Win32", "Base_Win64", "Cfg_1", "Cfg_1_Win32", "Cfg_1_Win64", "Cfg_2", "Empty"})
    e.Declare(nom);
  e.Affecte("Base", "true", 3);
  e.Affecte("Cfg_1", "true", 4);
  e.Affecte("Empty", "", 5);
  e.Affecte("Yes", "True", 6);
  return e;
}

TEST(MsBuildCondition, EvaluatesWhatProjectFilesWrite) {
  test::ScopedTempDir dir;
  dir.Write("Sub/File.txt", "x");
  struct Cas {
    const char* condition;
    bool attendu;
  } const cas[] = {
      {"", true},
      {"   ", true},
      {"'$(Config)'=='Debug'", true},
      {"'$(Config)'=='DEBUG'", true},  // both sides compared without regard to case
      {"'$(config)'=='Debug'", true},  // and property names too
      {"'$(Config)'!='Debug'", false},
      {"'$(Config)'=='Base' or '$(Base)'!=''", true},
      {"'$(Cfg_2)'!=''", false},  // declared, never set: empty
      {"'$(Empty)'==''", true},
      {"('$(Platform)'=='Win32' and '$(Cfg_1)'=='true') or '$(Cfg_1_Win32)'!=''", true},
      {"('$(Platform)'=='Win64' and '$(Cfg_1)'=='true') or '$(Cfg_1_Win64)'!=''", false},
      {" '$(Config)|$(Platform)' == 'Debug|Win32' ", true},
      {"$(Config) == Debug", true},  // unquoted operands
      {"'a'=='b' and 'a'=='a' or 'c'=='c'", true},
      {"'a'=='a' or 'a'=='b' and 'c'=='d'", true},  // "and" binds before "or"
      {"('a'=='a' or 'a'=='b') and 'c'=='d'", false},
      {"'a'=='a' AND 'b'=='b'", true},
      {"'a'=='b' Or 'b'=='b'", true},
      {"!('a'=='b')", true},
      {"true", true},
      {"!false", true},
      {"'$(Yes)'", true},
      {"'off'", false},
      {"'10' > '9'", true},  // numbers compare as numbers
      {"'10' == '10.0'", true},
      {"'0x10' == '16'", true},
      {"'2' &lt;= '1'", false},
      {"'1.5' >= '1.5'", true},
      {"'a%3Bb' == 'a;b'", true},  // escapes undone before comparing
      {"HasTrailingSlash('lib\\')", true},
      {"HasTrailingSlash('lib')", false},
      {"Exists('Sub')", true},
      {"Exists('sub\\file.txt')", true},  // Windows separators, any letter case
      {"Exists('Sub/None')", false},
      {"!Exists('None')", true},
      {"Exists('')", false},
  };
  for (const Cas& c : cas) {
    TEvaluationMsBuild e = EvaluationDebugWin32(dir.path());
    std::string texte = c.condition;
    // "&lt;" as the XML reader gives it back
    for (std::size_t i; (i = texte.find("&lt;")) != std::string::npos;) texte.replace(i, 4, "<");
    EXPECT_EQ(e.Condition(texte, 7), c.attendu) << c.condition;
    EXPECT_TRUE(e.ReferencesDesConditions().empty()) << c.condition;
  }
}

TEST(MsBuildCondition, RefusesWhatMsBuildRefusesNamingFileAndLine) {
  for (const char* condition : {
           "'$(Config)'=='Debug",      // quote not closed
           "('a'=='a'",                // parenthesis not closed
           "'a'==",                    // operand missing
           "'a' < 'b'",                // not numbers
           "Foo('x')",                 // no such function
           "Exists('a', 'b')",         // one argument
           "'abc'",                    // not a boolean
           "'a'=='a' xor 'b'=='b'",    // no such operator
           "'$(Config)'=='Debug' or",  // operand missing
           "'a' == 'a' )",             // stray parenthesis
       }) {
    TEvaluationMsBuild e = EvaluationDebugWin32();
    try {
      e.Condition(condition, 42);
      ADD_FAILURE() << condition << ": accepted";
    } catch (const XmlError& err) {
      EXPECT_EQ(err.Fichier(), "p.dproj");
      EXPECT_EQ(err.Ligne(), 42);
      EXPECT_NE(std::string(err.what()).find(condition), std::string::npos) << err.what();
    }
  }
}

// An environment variable of the IDE is not known here: MSBuild would give
// the empty text when it is not set, which is what the condition sees; it is
// reported once for each condition.
TEST(MsBuildCondition, TakesAnUnknownMacroAsEmptyAndReportsIt) {
  TEvaluationMsBuild e = EvaluationDebugWin32();
  EXPECT_TRUE(e.Condition("'$(BDS)'=='' and '$(BDS)'==''", 9));
  EXPECT_FALSE(e.Condition("Exists('$(BDS)\\bin')", 10));
  ASSERT_EQ(e.ReferencesDesConditions().size(), 2u);
  EXPECT_EQ(e.ReferencesDesConditions()[0].Texte, "$(BDS)");
  EXPECT_EQ(e.ReferencesDesConditions()[0].Ligne, 9);
  EXPECT_EQ(e.ReferencesDesConditions()[0].Element, "Condition");
  EXPECT_EQ(e.ReferencesDesConditions()[1].Ligne, 10);
}

TEST(MsBuildProperties, ExpandEarlierValuesAndMarkWhatCannotBeResolved) {
  TEvaluationMsBuild e("p.dproj", "/d");
  e.Declare("DCC_Define");
  e.FixeGlobale("Platform", "Win64");
  // A value that names itself adds to what it had; before it had any, the
  // reference is empty.
  e.Affecte("DCC_Define", e.Developpe("DEBUG;$(DCC_Define)", "DCC_Define", 3), 3);
  e.Affecte("DCC_Define", e.Developpe("TRACE;$(dcc_define)", "DCC_Define", 4), 4);
  EXPECT_EQ(*e.Valeur("DCC_DEFINE"), "TRACE;DEBUG;");
  EXPECT_EQ(e.LigneDe("dcc_define"), 4);

  // The file cannot change a global property.
  e.Affecte("Platform", "Win32", 5);
  EXPECT_EQ(*e.Valeur("Platform"), "Win64");
  EXPECT_EQ(e.Developpe(".\\$(Platform)\\lib", "X", 6), ".\\Win64\\lib");

  const std::string v =
      e.Developpe("a;$(BDS)\\source;$([System.IO.Path]::GetTempPath());$(Name.Trim());b", "DCC_UnitSearchPath", 7);
  EXPECT_FALSE(TEvaluationMsBuild::ContientMarque("a"));
  EXPECT_TRUE(TEvaluationMsBuild::ContientMarque(v));
  EXPECT_EQ(e.TelQuEcrit(v), "a;$(BDS)\\source;$([System.IO.Path]::GetTempPath());$(Name.Trim());b");
  // A mark carried by another property still says where it was written.
  e.Affecte("Libs", v, 7);
  const std::vector<std::string> pieces = Morceaux(e.Developpe("$(Libs)", "DCC_IncludePath", 8));
  ASSERT_EQ(pieces.size(), 5u);
  EXPECT_EQ(e.Inconnue(pieces[0]), nullptr);
  const TEvaluationMsBuild::TReference* r = e.Inconnue(pieces[1]);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Texte, "$(BDS)");
  EXPECT_EQ(r->Element, "DCC_UnitSearchPath");
  EXPECT_EQ(r->Ligne, 7);
  EXPECT_NE(r->Raison.find("$(BDS)"), std::string::npos) << r->Raison;
  EXPECT_EQ(e.TelQuEcrit(pieces[1]), "$(BDS)\\source");
  for (const std::size_t i : {2u, 3u}) {
    ASSERT_NE(e.Inconnue(pieces[i]), nullptr) << i;
    EXPECT_NE(e.Inconnue(pieces[i])->Raison.find("property functions"), std::string::npos);
  }

  // Items and metadata are not properties; an unclosed reference is text.
  EXPECT_EQ(e.Developpe("@(Files);%(Meta);$(Open", "X", 9), "@(Files);%(Meta);$(Open");
  EXPECT_EQ(Desechappe("a%3Bb%24(c)%zz%4"), "a;b$(c)%zz%4");
}

}  // namespace
}  // namespace quillmap
