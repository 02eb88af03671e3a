// The analyser that reads a source as the compiler does: which branches
// come out, include files read in place, and the warnings with their file
// and line.

#include "analysis/conditional_lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/targets.h"
#include "platform/errors.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ScopedTempDir;

// Each test has its own temporary folder. Lus writes its text over Source.pas there and hands over
// to Mots, so a test can read several sources in turn while the include files it wrote stay in
// place. Mots replaces avertissements at each call: check the warnings of one reading before
// starting the next.
class ConditionalLexerTest : public ::testing::Test {
 protected:
  // The words of the file (identifiers and reserved words), space
  // separated, as the analyser lets them out; the context's warnings are
  // in avertissements.
  std::string Mots(const std::string& fichier, const TSymboles& depart = {},
                   const std::vector<std::string>& dossiers = {}) {
    // A new context for each reading, so neither symbols nor warnings carry over from the one
    // before.
    TContexteDirectives contexte(depart, dossiers);
    TAnalyseurConditionnel a(dir_.path() + "/" + fichier, contexte);
    std::string mots;
    // The bound keeps an analyser that never reaches the end of the text from hanging the tests;
    // the check after the loop then reports it.
    for (int garde = 0; garde < 100000; ++garde) {
      const uint8_t code = a.AnalLex();
      if (code == lxFinTexte) break;
      // Reserved words have the codes from lxPremierMotReserve up. Blanks, comments, strings and
      // punctuation are dropped, so the expected texts need only list words.
      if (code == lxIdentificateur || code >= lxPremierMotReserve) mots += (mots.empty() ? "" : " ") + a.Lexeme();
    }
    EXPECT_EQ(a.AnalLex(), lxFinTexte) << "the end of the text stays";
    avertissements = contexte.Avertissements();
    return mots;
  }
  std::string Lus(const std::string& source, const TSymboles& depart = {}) {
    dir_.Write("Source.pas", source);
    return Mots("Source.pas", depart);
  }
  // Warnings quote the path in the form the analyser was given it, so the expected ones are built
  // the same way, with the folder, a slash and the name.
  std::string Chemin(const std::string& relatif) const { return dir_.path() + "/" + relatif; }

  ScopedTempDir dir_;
  std::vector<std::string> avertissements;
};

TSymboles Definis(std::initializer_list<const char*> noms) {
  TSymboles s;
  for (const char* n : noms) s.Definit(n);
  return s;
}

// Each row is read with its own start symbols and must give no warning at all. That matters for
// the rows where silence is part of the rule: a second {$ELSE}, or an {$IF} that cannot be
// evaluated but stands in a branch already left out. {$IFOPT R+} is looked up like a symbol named
// R+, which is why a {$R+} in the source does not make it true.
TEST_F(ConditionalLexerTest, EachDirectiveLetsOutTheBranchesItsConditionChooses) {
  struct Cas {
    const char* nom;
    std::initializer_list<const char*> definis;
    const char* source;
    const char* attendu;
  } cas[] = {
      {"ifdef true", {"X"}, "a {$IFDEF X} b {$ENDIF} c", "a b c"},
      {"ifdef false", {}, "a {$IFDEF X} b {$ENDIF} c", "a c"},
      {"ifdef any case", {"x"}, "a {$ifdef X} b {$endif} c", "a b c"},
      {"ifndef", {}, "a {$IFNDEF X} b {$ELSE} c {$ENDIF} d", "a b d"},
      {"else", {"X"}, "a {$IFDEF X} b {$ELSE} c {$ENDIF} d", "a b d"},
      {"define then ifdef", {}, "{$DEFINE Y} {$IFDEF Y} b {$ENDIF}", "b"},
      {"undef of a start symbol", {"Y"}, "{$UNDEF Y} {$IFDEF Y} b {$ELSE} c {$ENDIF}", "c"},
      {"define in a branch left out", {}, "{$IFDEF X} {$DEFINE Y} {$ENDIF} {$IFDEF Y} b {$ENDIF} c", "c"},
      {"undef in a branch left out", {"Y"}, "{$IFDEF X} {$UNDEF Y} {$ENDIF} {$IFDEF Y} b {$ENDIF}", "b"},
      {"ifopt is false", {}, "{$IFOPT R+} a {$ELSE} b {$ENDIF}", "b"},
      {"ifopt given as a symbol", {"R+"}, "{$IFOPT R+} a {$ELSE} b {$ENDIF}", "a"},
      {"switches change nothing", {}, "{$R+} {$IFOPT R+} a {$ENDIF} {$mode delphi} b", "b"},
      {"if", {"A"}, "{$IF defined(A) and not defined(B)} a {$IFEND} z", "a z"},
      {"if closed by endif", {"B"}, "{$IF defined(A) and not defined(B)} a {$ENDIF} z", "z"},
      {"elseif chain, first true wins", {"B", "C"},
       "{$IF defined(A)} a {$ELSEIF defined(B)} b {$ELSEIF defined(C)} c {$ELSE} d {$IFEND}", "b"},
      {"elseif chain, else", {}, "{$IF defined(A)} a {$ELSEIF defined(B)} b {$ELSE} d {$IFEND}", "d"},
      {"elseif after ifdef", {}, "{$IFDEF A} a {$ELSEIF not defined(A)} b {$ENDIF}", "b"},
      {"long forms", {"X"}, "(*$IFDEF X*) a (*$ELSE*) b (*$ENDIF*) c", "a c"},
      {"nested, outer false", {"B"},
       "{$IFDEF A} {$IFDEF B} ab {$ELSE} a {$ENDIF} {$ELSE} {$IFDEF B} b {$ELSE} none {$ENDIF} {$ENDIF}", "b"},
      {"nested, inner else", {"A"},
       "{$IFDEF A} {$IFDEF B} ab {$ELSE} a {$ENDIF} {$ELSE} {$IFDEF B} b {$ELSE} none {$ENDIF} {$ENDIF}", "a"},
      {"deep nesting left out whole", {},
       "{$IFDEF A} {$IF B} {$IFNDEF C} {$IFDEF D} x {$ELSE} y {$ENDIF} {$ENDIF} {$IFEND} {$ELSE} z {$ENDIF}", "z"},
      {"no evaluation inside a branch left out", {},
       "{$IFDEF A} {$IF SizeOf(Pointer) = 8} x {$IFEND} {$ENDIF} y", "y"},
      {"directives inside comments and strings are text", {},
       "{ {$IFDEF A} } a // {$IFDEF A}\n b 'x{$IFDEF A}' c", "a b c"},
      {"a second else reads nothing", {}, "{$IFDEF A} a {$ELSE} b {$ELSE} c {$ENDIF} d", "b d"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(Lus(c.source, Definis(c.definis)), c.attendu) << c.nom << ": " << c.source;
    EXPECT_TRUE(avertissements.empty()) << c.nom << ": " << (avertissements.empty() ? "" : avertissements[0]);
  }
}

TEST_F(ConditionalLexerTest, ADirectiveReadComesOutAsACommentAndWhatIsLeftOutDoesNot) {
  dir_.Write("Source.pas", "uses A, {$IFDEF X} B, {$ENDIF} C;");
  TContexteDirectives contexte({}, {});
  TAnalyseurConditionnel a(Chemin("Source.pas"), contexte);
  std::vector<std::string> lexemes;
  // The lexeme is taken right after its code, before the next call to AnalLex moves on.
  for (uint8_t code; (code = a.AnalLex()) != lxFinTexte;) lexemes.push_back(std::to_string(code) + ":" + a.Lexeme());
  // X is not defined, so {$IFDEF X} and everything up to {$ENDIF} vanish, while the {$ENDIF} that
  // ends the skipping comes out with code 17. The blanks around it, code 18, stay separate
  // lexemes: one was read before the skipped part, the other after it.
  const std::vector<std::string> attendu{"72:uses", "18: ", "20:A", "13:,", "18: ", "17:{$ENDIF}", "18: ", "20:C", "14:;"};
  EXPECT_EQ(lexemes, attendu);
}

TEST_F(ConditionalLexerTest, WarningsNameTheFileAndTheLineWhateverTheLineEnds) {
  // The unclosed {$IFDEF} stands on line 6 in each: after CR LF, LF and CR
  // line ends, a comment over two lines, a string broken by its line end.
  for (const char* fin : {"\r\n", "\n", "\r"}) {
    const std::string f = fin;
    Lus("unit U;" + f + "{ two" + f + "lines }" + f + "const S = 'broken" + f + "x;" + f + "{$IFDEF A} a");
    ASSERT_EQ(avertissements.size(), 1u);
    EXPECT_EQ(avertissements[0], Chemin("Source.pas") + "(6): {$IFDEF A} has no {$ENDIF} before the end of the file");
  }
}

TEST_F(ConditionalLexerTest, AnEndifThatClosesNothingLeavesTheRestOfTheFileReadWhole) {
  EXPECT_EQ(Lus("a\n{$IFDEF X} b {$ENDIF}\n{$ENDIF}\n{$IFDEF X} c {$ELSE} d {$ENDIF} {$I Missing.inc} e"), "a c d e");
  ASSERT_EQ(avertissements.size(), 1u) << "no include is looked for once the file is read whole";
  EXPECT_EQ(avertissements[0], Chemin("Source.pas") +
                                   "(3): {$ENDIF} closes no conditional; the rest of the file is read with every branch");
  // The other closing or continuing directives, met with nothing open, have the same effect, and
  // the warning quotes each as it was written.
  for (const char* directive : {"{$ELSE}", "{$ELSEIF A}", "{$IFEND}"}) {
    Lus(std::string("a\n") + directive + " b");
    ASSERT_EQ(avertissements.size(), 1u) << directive;
    EXPECT_EQ(avertissements[0], Chemin("Source.pas") + "(2): " + directive +
                                     " closes no conditional; the rest of the file is read with every branch");
  }
}

TEST_F(ConditionalLexerTest, ConditionalsOpenAtTheEndOfAFileAreEachTold) {
  EXPECT_EQ(Lus("{$IFDEF A}\n a\n{$ELSE}\n b\n  {$IF defined(C)\n  or defined(D)}\n c"), "b");
  const std::string fichier = Chemin("Source.pas");
  EXPECT_EQ(avertissements, (std::vector<std::string>{
                                fichier + "(1): {$IFDEF A} has no {$ENDIF} before the end of the file",
                                fichier + "(5): {$IF defined(C) or defined(D)} has no {$ENDIF} before the end of the file",
                            }));
}

TEST_F(ConditionalLexerTest, AnExpressionThatCannotBeEvaluatedIsFalseAndTold) {
  // Being taken as false sends the reading to the {$ELSE} branch, so c comes out instead of b.
  EXPECT_EQ(Lus("a\n{$IF SizeOf(Pointer) = 8} b {$ELSE} c {$IFEND}"), "a c");
  ASSERT_EQ(avertissements.size(), 1u);
  EXPECT_EQ(avertissements[0], Chemin("Source.pas") +
                                   "(2): cannot evaluate {$IF SizeOf(Pointer) = 8} (unknown function SizeOf); "
                                   "taken as false");
}

TEST_F(ConditionalLexerTest, TheTargetsValuesAreCompared) {
  TSymboles fpc;
  // The target's name must be one that TrouveCible knows, since its result is used without a test.
  AppliqueCible(*TrouveCible("fpc-linux-x64"), fpc);
  EXPECT_EQ(Lus("{$IF FPC_FULLVERSION >= 30200} new {$ELSE} old {$ENDIF}", fpc), "new");
  // The comparison cannot be evaluated for this target, so it counts as false and gives f. The
  // single warning belongs to this reading alone, as the list was replaced since the one before.
  EXPECT_EQ(Lus("{$IF CompilerVersion >= 20} d {$ELSE} f {$ENDIF}", fpc), "f");
  EXPECT_EQ(avertissements.size(), 1u) << "Free Pascal has no CompilerVersion";
  TSymboles delphi;
  AppliqueCible(*TrouveCible("delphi-win64"), delphi);
  // The same condition that failed for Free Pascal is true here, and CPUX64 comes with the target
  // without being defined by the source.
  EXPECT_EQ(Lus("{$IF CompilerVersion >= 20} d {$ELSE} f {$ENDIF} {$IFDEF CPUX64} x64 {$ENDIF}", delphi), "d x64");
}

TEST_F(ConditionalLexerTest, IncludeFilesAreReadInPlaceWithTheirDefinesAndPartsOfClauses) {
  dir_.Write("Defs.inc", "{$DEFINE FROM_INC}\n");
  dir_.Write("More.inc", "B,\r\n{$IFDEF FROM_INC} C, {$ENDIF}");
  // FROM_INC, defined in the first include, is seen by the second include and again by the source
  // after both. The includes supply B and C in the middle of the uses clause, so their words must
  // come out between A and D.
  dir_.Write("Source.pas", "uses A, {$I Defs.inc}{$INCLUDE More.inc} D;\n{$IFDEF FROM_INC} e {$ENDIF}");
  EXPECT_EQ(Mots("Source.pas"), "uses A B C D e");
  EXPECT_TRUE(avertissements.empty());
}

TEST_F(ConditionalLexerTest, IncludeFilesAreFoundAsWindowsFindsThem) {
  dir_.Write("Sub/Case.INC", "case_and_backslash");
  dir_.Write("src/NoExt.inc", "extension_added");
  dir_.Write("incA/Both.inc", "first_folder");
  dir_.Write("incB/Both.inc", "second_folder");
  dir_.Write("incB/OnlyB.inc", "only_second");
  dir_.Write("incA/Here.inc", "include_folder");
  dir_.Write("src/Here.inc", "own_folder_first");
  // The first name needs its backslashes read as separators and its case ignored to reach
  // Sub/Case.INC. The second gets .inc added. Both.inc is in both include folders and the first
  // listed wins, OnlyB.inc is found by going on to the second, and Here.inc beside the source wins
  // over the one in incA.
  dir_.Write("src/Nested.pas", "{$I ..\\Sub\\case.inc} {$I noext} {$I Both.inc} {$I OnlyB.inc} {$I Here.inc}");
  EXPECT_EQ(Mots("src/Nested.pas", {}, {Chemin("incA"), Chemin("incB")}),
            "case_and_backslash extension_added first_folder only_second own_folder_first");
  EXPECT_TRUE(avertissements.empty());
  // Without the include folders their names are missing, each told.
  EXPECT_EQ(Mots("src/Nested.pas"), "case_and_backslash extension_added own_folder_first");
  EXPECT_EQ(avertissements, (std::vector<std::string>{
                                Chemin("src/Nested.pas") + "(1): include file 'Both.inc' not found",
                                Chemin("src/Nested.pas") + "(1): include file 'OnlyB.inc' not found",
                            }));
  // An include inside an include is looked for beside the include file.
  dir_.Write("lib/Outer.inc", "outer {$I Inner.inc}");
  dir_.Write("lib/Inner.inc", "inner");
  // Inner.inc exists only in lib, and no include folder is given, so it can be found only from the
  // folder of Outer.inc, not from that of Top.pas.
  dir_.Write("Top.pas", "{$I lib/Outer.inc} top");
  EXPECT_EQ(Mots("Top.pas"), "outer inner top");
}

TEST_F(ConditionalLexerTest, AMissingOrSelfIncludeIsToldOnceAndTheReadingGoesOn) {
  // The file names itself in another case, so the loop is recognised by the file and not by the
  // spelling. s2 shows that reading goes on after the refused include.
  dir_.Write("Self.inc", "s1\n{$I self.inc}\ns2");
  dir_.Write("Ping.inc", "ping {$I Pong.inc}");
  dir_.Write("Pong.inc", "pong\n\n{$I Ping.inc}");
  // Ping.inc and Pong.inc include each other, so the loop has to be looked for among all the files
  // being read, not just the current one. Its warning names Pong.inc, where the refused include
  // stands. Missing.inc is told twice because its two uses are on different lines, which makes two
  // different warnings.
  dir_.Write("Source.pas", "a {$I Missing.inc} b\n{$I Self.inc} c {$I Ping.inc} d {$I Missing.inc}");
  EXPECT_EQ(Mots("Source.pas"), "a b s1 s2 c ping pong d");
  EXPECT_EQ(avertissements, (std::vector<std::string>{
                                Chemin("Source.pas") + "(1): include file 'Missing.inc' not found",
                                Chemin("Self.inc") + "(2): include file 'self.inc' includes itself; it is not read again",
                                Chemin("Pong.inc") + "(3): include file 'Ping.inc' includes itself; it is not read again",
                                Chemin("Source.pas") + "(2): include file 'Missing.inc' not found",
                            }));
}

TEST_F(ConditionalLexerTest, ConditionalsCloseInTheFileThatOpensThem) {
  // The include's unclosed {$IFDEF} ends with it; its stray {$ENDIF} does
  // not close the including file's conditional.
  dir_.Write("Open.inc", "{$IFDEF X}\nhidden");
  dir_.Write("Stray.inc", "stray\n{$ENDIF}\nafter {$IFDEF X} both {$ENDIF}");
  // X is not defined. Open.inc hides its own text but not the a after it. The stray {$ENDIF} makes
  // only the rest of Stray.inc read whole, so both comes out there. Back in the source
  // conditionals work as before: b is kept, its {$ENDIF} closes the {$IFNDEF}, and d is left out.
  dir_.Write("Source.pas", "{$I Open.inc} a {$IFNDEF X} {$I Stray.inc} b {$ENDIF} c {$IFDEF X} d {$ENDIF}");
  EXPECT_EQ(Mots("Source.pas"), "a stray after both b c");
  EXPECT_EQ(avertissements, (std::vector<std::string>{
                                Chemin("Open.inc") + "(1): {$IFDEF X} has no {$ENDIF} before the end of the file",
                                Chemin("Stray.inc") +
                                    "(2): {$ENDIF} closes no conditional; the rest of the file is read with every branch",
                            }));
}

TEST_F(ConditionalLexerTest, DefinesHoldForTheSourceThatMakesThem) {
  dir_.Write("A.pas", "{$DEFINE MADE_IN_A} {$UNDEF GIVEN} {$IFDEF MADE_IN_A} a {$ENDIF}");
  dir_.Write("B.pas", "{$IFDEF MADE_IN_A} a {$ENDIF} {$IFDEF GIVEN} given {$ENDIF}");
  // Both sources share this context, and each analyser starts from its start symbols. A.pas
  // removes GIVEN and adds MADE_IN_A, yet B.pas must see neither change.
  TContexteDirectives contexte(Definis({"GIVEN"}), {});
  for (const char* f : {"A.pas", "B.pas"}) {
    TAnalyseurConditionnel a(Chemin(f), contexte);
    // Directives take effect only as they are read, so the source is read to its end before its
    // symbols are checked.
    while (a.AnalLex() != lxFinTexte) {
    }
    EXPECT_EQ(a.Symboles().EstDefini("MADE_IN_A"), std::string(f) == "A.pas") << f;
    EXPECT_EQ(a.Symboles().EstDefini("GIVEN"), std::string(f) == "B.pas") << f;
  }
  // The start symbols themselves must be unchanged after both readings.
  EXPECT_TRUE(contexte.Depart().EstDefini("GIVEN"));
  EXPECT_FALSE(contexte.Depart().EstDefini("MADE_IN_A"));
}

TEST_F(ConditionalLexerTest, TheLoadsContextIsTheInnermostAndWarningsAreKeptOnce) {
  EXPECT_EQ(TContexteDirectives::Courant(), nullptr);
  {
    // Contexts nest by scope: the one made last is current, and its end brings back the one around
    // it, or none.
    TContexteDirectives externe({}, {});
    {
      TContexteDirectives interne({}, {});
      EXPECT_EQ(TContexteDirectives::Courant(), &interne);
      interne.Avertit("b");
      interne.Avertit("a");
      interne.Avertit("b");
      // The repeated b is dropped, and the order is that of first arrival, not alphabetical.
      EXPECT_EQ(interne.Avertissements(), (std::vector<std::string>{"b", "a"}));
    }
    EXPECT_EQ(TContexteDirectives::Courant(), &externe);
  }
  EXPECT_EQ(TContexteDirectives::Courant(), nullptr);
}

TEST_F(ConditionalLexerTest, ASourceThatCannotBeOpenedThrowsAndAnIncludeThatCannotBeReadIsTold) {
  TContexteDirectives contexte({}, {});
  // The source is opened by the constructor, so the error comes before any lexeme is asked for.
  EXPECT_THROW(TAnalyseurConditionnel(Chemin("None.pas"), contexte), IoError);
  // The folder bears exactly the name the include asks for, so a search that tested only whether
  // the name exists would take it for a file.
  dir_.MakeDir("Folder.inc");
  EXPECT_EQ(Lus("a {$I Folder.inc} b"), "a b");
  ASSERT_EQ(avertissements.size(), 1u);
  EXPECT_EQ(avertissements[0], Chemin("Source.pas") + "(1): include file 'Folder.inc' not found")
      << "a folder is no include file";
}

}  // namespace
}  // namespace quillmap
