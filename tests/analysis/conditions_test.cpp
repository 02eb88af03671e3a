// What a directive comment says, what an {$IF} expression is worth, and the
// symbols each target starts with.

#include "analysis/conditions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "analysis/targets.h"

namespace quillmap {
namespace {

TEST(Directives, ACommentSaysWhatDirectiveItIs) {
  struct Cas {
    const char* commentaire;
    TypeDirective type;
    const char* argument;
  } cas[] = {
      {"{$IFDEF DEBUG}", TypeDirective::Ifdef, "DEBUG"},
      {"{$ifdef debug}", TypeDirective::Ifdef, "debug"},
      {"(*$IFNDEF X*)", TypeDirective::Ifndef, "X"},
      {"{$IFDEF DEBUG some words}", TypeDirective::Ifdef, "DEBUG"},
      {"{$IFDEF UNCLOSED", TypeDirective::Ifdef, "UNCLOSED"},
      {"{$DEFINE X := 3}", TypeDirective::Define, "X"},
      {"{$UNDEF  Y}", TypeDirective::Undef, "Y"},
      {"{$IFOPT r+}", TypeDirective::Ifopt, "R+"},
      {"{$IF Defined(A) and (B > 2)}", TypeDirective::If, "Defined(A) and (B > 2)"},
      {"{$ELSEIF CompilerVersion >= 23.0 }", TypeDirective::Elseif, "CompilerVersion >= 23.0"},
      {"{$ELSE}", TypeDirective::Else, ""},
      {"{$ENDIF DEBUG}", TypeDirective::Endif, ""},
      {"(*$IFEND*)", TypeDirective::Ifend, ""},
      // The include forms: short and long, quoted, in the other comment.
      {"{$I Defs.inc}", TypeDirective::Include, "Defs.inc"},
      {"{$i ..\\inc\\Defs.inc}", TypeDirective::Include, "..\\inc\\Defs.inc"},
      {"{$INCLUDE 'My Defs.inc'}", TypeDirective::Include, "My Defs.inc"},
      {"(*$I part.inc*)", TypeDirective::Include, "part.inc"},
      // What the scan has no use for.
      {"{$I+}", TypeDirective::Aucune, ""},
      {"{$I-,R+}", TypeDirective::Aucune, ""},
      {"{$I %DATE%}", TypeDirective::Aucune, ""},
      {"{$IOCHECKS ON}", TypeDirective::Aucune, ""},
      {"{$mode delphi}", TypeDirective::Aucune, ""},
      {"{$IFDEFX}", TypeDirective::Aucune, ""},
      {"{ $IFDEF X}", TypeDirective::Aucune, ""},
      {"// {$IFDEF X}", TypeDirective::Aucune, ""},
  };
  for (const Cas& c : cas) {
    const TDirective d = LitDirective(c.commentaire);
    EXPECT_EQ(d.Type, c.type) << c.commentaire;
    EXPECT_EQ(d.Argument, c.argument) << c.commentaire;
  }
  EXPECT_TRUE(EstDirective("{$X}"));
  EXPECT_TRUE(EstDirective("(*$X*)"));
  EXPECT_FALSE(EstDirective("{ $X}"));
  EXPECT_FALSE(EstDirective("(* $X *)"));
  EXPECT_FALSE(EstDirective("{"));
}

TEST(Directives, ExpressionsOfIfAreEvaluatedWithPascalsPrecedence) {
  TSymboles depart;
  for (const char* s : {"FPC", "UNIX", "CPU64"}) depart.Definit(s);
  depart.DonneValeur("FPC_FULLVERSION", 30202);
  depart.DonneValeur("CompilerVersion", 36.0);
  TSymbolesUnite symboles(depart);
  symboles.Definit("LOCAL");
  struct Cas {
    const char* expression;
    std::optional<bool> attendu;  // nullopt: cannot be evaluated
  } cas[] = {
      {"defined(FPC)", true},
      {"Defined(fpc)", true},
      {"defined FPC", true},
      {"defined(MSWINDOWS)", false},
      {"defined(LOCAL)", true},
      {"declared(TObject)", false},
      {"declared(System.SysUtils.TEncoding)", false},
      {"not defined(MSWINDOWS)", true},
      {"defined(UNIX) and not defined(MSWINDOWS)", true},
      {"defined(MSWINDOWS) or defined(CPU64)", true},
      {"defined(MSWINDOWS) or defined(WIN64) or not (defined(FPC) and defined(UNIX))", false},
      {"defined(FPC) xor defined(UNIX)", false},
      {"not (defined(A) or defined(B))", true},
      {"True", true},
      {"false or TRUE", true},
      // Numbers: the target's values, decimal and hexadecimal literals.
      {"FPC_FULLVERSION >= 30200", true},
      {"FPC_FULLVERSION > 30202", false},
      {"FPC_FULLVERSION = 30202", true},
      {"FPC_FULLVERSION <> 30202", false},
      {"FPC_FULLVERSION < $FFFF", true},
      {"CompilerVersion >= 23.0", true},
      {"CompilerVersion <= 35.5", false},
      {"FPC_FULLVERSION div 10000 = 3", true},
      {"FPC_FULLVERSION mod 100 = 2", true},
      {"-1 < 0", true},
      {"(FPC_FULLVERSION >= 30000) and defined(FPC)", true},
      {"defined(FPC) = True", true},
      // The comparison binds last: this is 30000 and defined(FPC), a
      // number and a condition.
      {"FPC_FULLVERSION >= 30000 and defined(FPC)", std::nullopt},
      {"UNKNOWN_CONSTANT > 3", std::nullopt},
      {"SizeOf(Pointer) = 8", std::nullopt},
      {"FPC_FULLVERSION", std::nullopt},
      {"defined(FPC", std::nullopt},
      {"defined()", std::nullopt},
      {"", std::nullopt},
      {"defined(FPC) defined(UNIX)", std::nullopt},
      {"1 div 0 = 1", std::nullopt},
  };
  for (const Cas& c : cas) {
    std::string erreur;
    EXPECT_EQ(EvalueCondition(c.expression, symboles, &erreur), c.attendu) << c.expression;
    EXPECT_EQ(erreur.empty(), c.attendu.has_value()) << c.expression << ": " << erreur;
  }
  std::string erreur;
  EvalueCondition("SizeOf(Pointer) = 8", symboles, &erreur);
  EXPECT_EQ(erreur, "unknown function SizeOf");
}

// What Free Pascal 3.2.2 takes where the strict reading (Delphi's) refuses:
// each case was compiled by fpc with A defined, {$MESSAGE} in both branches
// telling which one it read, and none of them made it report an error.
TEST(Directives, FreePascalReadsWhatDelphiRefuses) {
  TSymboles depart;
  for (const char* s : {"A", "FPC"}) depart.Definit(s);
  depart.DonneValeur("FPC_FULLVERSION", 30202);
  TSymbolesUnite symboles(depart);
  struct Cas {
    const char* expression;
    bool fpc;                     // the branch fpc reads
    std::optional<bool> stricte;  // nullopt: refused
  } cas[] = {
      // What follows a whole expression is passed over: a stray ")"...
      {"defined(A) or defined(B))", true, std::nullopt},
      {"defined(B))", false, std::nullopt},
      {"defined(A) and defined(B))", false, std::nullopt},
      {"defined(A) )))", true, std::nullopt},
      // ...even when more of the expression comes after it.
      {"defined(A)) or defined(B)", true, std::nullopt},
      {"defined(B) or defined(A)) and defined(C)", true, std::nullopt},
      // Words, strings, commas and other signs after it.
      {"defined(A) defined(B)", true, std::nullopt},
      {"defined(B) foo", false, std::nullopt},
      {"defined(A) xyz(", true, std::nullopt},
      {"defined(A) 'str'", true, std::nullopt},
      {"defined(A) ,", true, std::nullopt},
      {"defined(A) or defined(B),", true, std::nullopt},
      {"defined(A) $", true, std::nullopt},
      // 0 and 1 are conditions, and a condition meets a number as 0 or 1.
      {"1", true, std::nullopt},
      {"0", false, std::nullopt},
      {"(1)", true, std::nullopt},
      {"not 0", true, std::nullopt},
      {"True = 1", true, std::nullopt},
      {"defined(A) = 1", true, std::nullopt},
      {"defined(A) = 0", false, std::nullopt},
      {"defined(B) = 0", true, std::nullopt},
      {"defined(A) and 1", true, std::nullopt},
      {"defined(A) and 0", false, std::nullopt},
      // 30000 and 1 is 0: the version is compared with 0.
      {"FPC_FULLVERSION >= 30000 and defined(FPC)", true, std::nullopt},
      // Both read these alike.
      {"defined(A) or defined(B)", true, true},
      {"not defined(A)", false, false},
  };
  for (const Cas& c : cas) {
    std::string erreur;
    EXPECT_EQ(EvalueCondition(c.expression, symboles, &erreur, TSyntaxeCondition::FreePascal), c.fpc)
        << c.expression << ": " << erreur;
    EXPECT_EQ(EvalueCondition(c.expression, symboles, nullptr), c.stricte) << c.expression;
  }
  // What fpc refuses (it stops the compilation) stays refused.
  for (const char* refuse : {"2", "FPC_FULLVERSION", "defined(A) or", "defined(A) or ) defined(B)", "defined(A) ;",
                             "(defined(A)", "UNKNOWN_CONSTANT > 3"}) {
    EXPECT_EQ(EvalueCondition(refuse, symboles, nullptr, TSyntaxeCondition::FreePascal), std::nullopt) << refuse;
  }
}

TEST(Directives, AUnitsDefinesLeaveTheStartSymbolsAsTheyWere) {
  TSymboles depart;
  depart.Definit("Debug");
  TSymbolesUnite a(depart);
  a.Indefinit("DEBUG");
  a.Definit("local");
  EXPECT_FALSE(a.EstDefini("debug"));
  EXPECT_TRUE(a.EstDefini("LOCAL"));
  TSymbolesUnite b(depart);
  EXPECT_TRUE(b.EstDefini("DEBUG"));
  EXPECT_FALSE(b.EstDefini("LOCAL"));
  EXPECT_EQ(depart.Noms(), std::vector<std::string>{"DEBUG"});
}

TEST(Directives, SymbolAndSwitchNames) {
  for (const char* nom : {"DEBUG", "_x1", "VER3_2", "a"}) EXPECT_TRUE(EstNomDeSymbole(nom)) << nom;
  for (const char* nom : {"", "1X", "A-B", "A B", "R+"}) EXPECT_FALSE(EstNomDeSymbole(nom)) << nom;
  for (const char* nom : {"R+", "i-", "Q+"}) EXPECT_TRUE(EstNomDOption(nom)) << nom;
  for (const char* nom : {"R", "R+-", "++", "_+", "1+"}) EXPECT_FALSE(EstNomDOption(nom)) << nom;
}

TEST(Targets, EachTargetDefinesItsCompilersOwnSymbols) {
  auto symboles = [](const char* cible) {
    TSymboles s;
    const TCible* c = TrouveCible(cible);
    EXPECT_NE(c, nullptr) << cible;
    if (c) AppliqueCible(*c, s);
    return s;
  };
  const TSymboles fpcLinux = symboles("fpc-linux-x64");
  for (const char* s : {"FPC", "UNIX", "LINUX", "CPU64", "CPUX86_64", "VER3", "VER3_2", "ENDIAN_LITTLE",
                        "FPC_FULLVERSION"}) {
    EXPECT_TRUE(fpcLinux.EstDefini(s)) << s;
  }
  for (const char* s : {"MSWINDOWS", "WINDOWS", "WIN64", "DCC", "CPU386"}) EXPECT_FALSE(fpcLinux.EstDefini(s)) << s;
  EXPECT_EQ(fpcLinux.Valeur("FPC_FULLVERSION"), 30202);
  EXPECT_EQ(fpcLinux.Valeur("CompilerVersion"), std::nullopt);

  const TSymboles fpcWin = symboles("FPC-Win64");
  for (const char* s : {"FPC", "MSWINDOWS", "WINDOWS", "WIN64", "CPUX86_64"}) EXPECT_TRUE(fpcWin.EstDefini(s)) << s;
  for (const char* s : {"UNIX", "LINUX", "WIN32"}) EXPECT_FALSE(fpcWin.EstDefini(s)) << s;

  const TSymboles d32 = symboles("delphi-win32");
  for (const char* s : {"MSWINDOWS", "WIN32", "CPUX86", "CONDITIONALEXPRESSIONS", "VER360", "UNICODE"}) {
    EXPECT_TRUE(d32.EstDefini(s)) << s;
  }
  for (const char* s : {"WIN64", "CPUX64", "FPC", "LINUX"}) EXPECT_FALSE(d32.EstDefini(s)) << s;
  // A constant for {$IF}, not a conditional symbol.
  EXPECT_EQ(d32.Valeur("compilerversion"), 36.0);
  EXPECT_FALSE(d32.EstDefini("CompilerVersion"));

  const TSymboles d64 = symboles("delphi-win64");
  for (const char* s : {"MSWINDOWS", "WIN64", "CPUX64", "CPU64BITS"}) EXPECT_TRUE(d64.EstDefini(s)) << s;
  for (const char* s : {"WIN32", "CPUX86", "CPU386"}) EXPECT_FALSE(d64.EstDefini(s)) << s;

  EXPECT_EQ(TrouveCible("fpc-linux"), nullptr);
  EXPECT_EQ(Cibles().size(), 4u);
}

}  // namespace
}  // namespace quillmap
