#include "project/lazarus_conditions.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmap {
namespace {

TEST(LazarusConditions, RunsTheScriptsPackagesWrite) {
  TEnvironnementConditions env;
  env.ValeursIde = {{"OS", "linux"}, {"LCLWIDGETTYPE", "gtk2"}};
  env.Environnement = {{"QM_X", "vu"}};
  struct Cas {
    const char* script;
    TVariablesConditions depart;
    TVariablesConditions attendu;  // the variables after it
  } const cas[] = {
      {"if SrcOS<>'win' then\n  UnitPath := 'nonwin32';",
       {{"SRCOS", "unix"}},
       {{"SRCOS", "unix"}, {"UNITPATH", "nonwin32"}}},
      {"if SrcOS<>'win' then\n  UnitPath := 'nonwin32';", {{"SRCOS", "win"}}, {{"SRCOS", "win"}}},
      // Names and keywords in any case; += on a variable never set.
      {"IF srcos = 'unix' THEN BEGIN unitpath += 'a'; UnitPath += ';b' END",
       {{"SRCOS", "unix"}},
       {{"SRCOS", "unix"}, {"UNITPATH", "a;b"}}},
      {"if (TargetOS='win32') or (TargetOS='win64') then W := 'win32'\nelse if TargetOS='wince' then W := 'ce'\n"
       "else W := 'gtk2';",
       {{"TARGETOS", "win64"}},
       {{"TARGETOS", "win64"}, {"W", "win32"}}},
      // The widget type left to the IDE when no one set it.
      {"if LCLWidgetType+''='' then begin\n  if GetIDEValue('OS')=TargetOS then\n"
       "    LCLWidgetType := GetIDEValue('LCLWidgetType');\nend;",
       {{"TARGETOS", "linux"}},
       {{"TARGETOS", "linux"}, {"LCLWIDGETTYPE", "gtk2"}}},
      {"if defined(A) then X := 'a'; if undefined(B) then Y := 'b'; Undefine(A);",
       {{"A", ""}},
       {{"X", "a"}, {"Y", "b"}}},
      {"if not defined(A) and not (1 > 2) then Z := GetEnv('QM_X') + #33;", {}, {{"Z", "vu!"}}},
      {"// a comment\n{ another }\n(* and a third *)\nS := 'it''s' + string(1+2) + string($10 - 6);",
       {},
       {{"S", "it's310"}}},
      {"if GetProjValue('FPC_FULLVERSION') >= 30200 then N := 'recent';", {}, {{"N", "recent"}}},
      {"if VirtualTreeView_Debug = 'True' then\nbegin\n  CustomOptions := '-dDEBUG_VTV';\nend;", {}, {}},
      {"", {{"A", "1"}}, {{"A", "1"}}},
      // Numbers wrap around at 64 bits, as the IDE's Int64 do.
      {"W := string(9223372036854775807 + 1); V := string(-(0 - 9223372036854775807 - 1) - 1);",
       {},
       {{"V", "9223372036854775807"}, {"W", "-9223372036854775808"}}},
  };
  for (const Cas& c : cas) {
    const TResultatConditions r = ExecuteConditions(c.script, c.depart, env);
    EXPECT_EQ(r.Erreur, "") << c.script;
    EXPECT_EQ(r.Variables, c.attendu) << c.script;
  }
}

// A script the IDE refuses stops at its fault, keeping what it set before.
TEST(LazarusConditions, StopsAtAFaultNamingItsLine) {
  struct Cas {
    const char* script;
    long ligne;
    const char* dit;
  } const cas[] = {
      {"A := 'a';\nif then B := 'b';", 2, "unexpected"},
      {"A := 'a';\nB := 'b'\nC := 'c';", 3, "\";\" expected"},
      {"A := 'a';\nB := 'open", 2, "not closed"},
      {"A := 'a';\n\nB := Frobnicate(1);", 3, "the function FROBNICATE is not known"},
      {"A := 'a';\nbegin B := 'b';", 2, "\"end\" expected"},
      {"A := 'a'; B := 1 +", 1, "ends inside an expression"},
      {"A := 'a'; B := ?;", 1, "unexpected \"?\""},
      {"A := 'a';\nif B // a comment at the end", 2, "\"then\" expected"},
  };
  const std::string profond = "A := 'a';\nB := " + std::string(100000, '(') + "1" + std::string(100000, ')') + ";";
  const std::string negations = "A := 'a';\nB := " + [] {
    std::string n;
    for (int i = 0; i < 100000; ++i) n += "not ";
    return n;
  }() + "1;";
  const std::string blocs = "A := 'a';\n" + [] {
    std::string b;
    for (int i = 0; i < 100000; ++i) b += "begin ";
    return b;
  }();
  for (const std::string& s : {profond, negations, blocs}) {
    const TResultatConditions r = ExecuteConditions(s, {}, {});
    EXPECT_EQ(r.Erreur, "the script is nested too deep");
    EXPECT_EQ(r.Ligne, 2);
    EXPECT_EQ(r.Variables.at("A"), "a");
  }
  for (const Cas& c : cas) {
    const TResultatConditions r = ExecuteConditions(c.script, {}, {});
    EXPECT_EQ(r.Ligne, c.ligne) << c.script;
    EXPECT_NE(r.Erreur.find(c.dit), std::string::npos) << c.script << ": " << r.Erreur;
    EXPECT_EQ(r.Variables.at("A"), "a") << c.script;
  }
}

}  // namespace
}  // namespace quillmap
