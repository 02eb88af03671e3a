// The analyser that reads a source as the compiler does: which branches
// come out, include files read in place, and the warnings with their file
// and line.

#include "analysis/conditional_lexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/targets.h"
#include "platform/errors.h"
#include "platform/files.h"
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

bool EstMot(const std::string& s) {
  return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_');
}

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


// What a scan does, written down: every lexeme it is given ("code:text"),
// then the context's warnings.
using Transcription = std::vector<std::string>;

// Reads the file as the unit scan does: skips to a set of words, then a few
// lexemes one by one, in turn, to the end; or, without mots, every lexeme.
void Lit(TAnalyseurConditionnel& a, const TMotsCles* mots, Transcription& t) {
  for (int garde = 0; garde < 1000000; ++garde) {
    if (mots) {
      const uint8_t code = a.AvanceJusqua(*mots);
      t.push_back(std::to_string(code) + ":" + a.Lexeme());
      if (code == lxFinTexte) return;
    }
    for (int i = 0; i < (mots ? 3 : 1); ++i) {
      const uint8_t code = a.AnalLex();
      t.push_back(std::to_string(code) + ":" + a.Lexeme());
      if (code == lxFinTexte) return;
    }
  }
  ADD_FAILURE() << "no end of text";
}

// Each of the sources in turn in one context, as a load reads its units.
Transcription LitTout(const std::vector<std::string>& sources, const TSymboles& depart,
                      const std::vector<std::string>& dossiers, const TMotsCles* mots, bool gardeLesEffets) {
  TContexteDirectives contexte(depart, dossiers);
  contexte.GardeLesEffets(gardeLesEffets);
  Transcription t;
  for (const std::string& source : sources) {
    t.push_back("== " + source);
    TAnalyseurConditionnel a(source, contexte);
    Lit(a, mots, t);
  }
  for (const std::string& w : contexte.Avertissements()) t.push_back("warning: " + w);
  return t;
}

// Only the words of a transcription, in order: what the skips must find.
Transcription Arrets(const Transcription& t, const TMotsCles& mots) {
  Transcription m;
  for (const std::string& l : t) {
    const std::size_t deuxPoints = l.find(':');
    if (l.starts_with("==") || l.starts_with("warning")) {
      m.push_back(l);
    } else if (const int code = std::stoi(l.substr(0, deuxPoints)); code == lxFinTexte || mots.Contient(code)) {
      m.push_back(l);
    }
  }
  return m;
}

const TMotsCles kEnsembles[] = {
    {lxUnit, lxUses}, {lxInterface}, {lxImplementation, lxUses}, {lxUses}, {},
};

// Over every Pascal source of the fixtures, with the directives evaluated as
// Free Pascal on Linux reads them: each skip stops where reading every
// lexeme meets the word, and what follows it is the same.
TEST_F(ConditionalLexerTest, AvanceJusquaStopsWhereAnalLexMeetsTheWord) {
  TSymboles fpc;
  AppliqueCible(*TrouveCible("fpc-linux-x64"), fpc);
  std::vector<std::string> sources;
  for (const auto& f : std::filesystem::recursive_directory_iterator(QUILLMAP_FIXTURES_DIR)) {
    std::string ext = f.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (f.is_regular_file() && (ext == ".pas" || ext == ".dpr" || ext == ".lpr" || ext == ".pp" || ext == ".inc")) {
      sources.push_back(f.path().string());
    }
  }
  std::sort(sources.begin(), sources.end());
  ASSERT_GE(sources.size(), 50u);
  for (const std::string& source : sources) {
    const std::vector<std::string> dossiers{DossierDe(source) + "/inc"};
    const Transcription tout = LitTout({source}, fpc, dossiers, nullptr, true);
    for (const TMotsCles& mots : kEnsembles) {
      const Transcription sauts = LitTout({source}, fpc, dossiers, &mots, true);
      // The lexemes read one by one after each stop are checked by the
      // words of the next skips, and by the warnings.
      EXPECT_EQ(Arrets(sauts, mots), Arrets(tout, mots)) << source;
    }
  }
}

class IncludeRecordTest : public ConditionalLexerTest {
 protected:
  // The sources read with the records kept, and with every include read:
  // the same transcription, whatever the scan does; and how many times
  // each include file was opened with the records kept.
  void Compare(const std::vector<std::string>& fichiers, const TSymboles& depart = {}) {
    std::vector<std::string> sources;
    for (const std::string& f : fichiers) sources.push_back(Chemin(f));
    for (const TMotsCles* mots : {static_cast<const TMotsCles*>(nullptr), &kEnsembles[0], &kEnsembles[2]}) {
      const Transcription lu = LitTout(sources, depart, {}, mots, false);
      const Transcription rejoue = LitTout(sources, depart, {}, mots, true);
      EXPECT_EQ(rejoue, lu);
      if (!mots) transcription = rejoue;
    }
  }
  // How many times reading the files in turn in one context opens and
  // reads the include file.
  std::pair<std::size_t, std::size_t> Lectures(const std::vector<std::string>& fichiers, const std::string& inclus,
                                               const TSymboles& depart = {}) {
    TContexteDirectives contexte(depart, {});
    for (const std::string& f : fichiers) {
      TAnalyseurConditionnel a(Chemin(f), contexte);
      while (a.AnalLex() != lxFinTexte) {
      }
    }
    return {contexte.Ouvertures(Chemin(inclus)), contexte.Lectures(Chemin(inclus))};
  }

  Transcription transcription;
};

// A shared include of the usual kind: symbols for the compiler, a part of
// a clause, a nested include, a warning, a conditional left open.
TEST_F(IncludeRecordTest, AnIncludeReadOnceGivesWhatReadingItGives) {
  dir_.Write("Shared.inc",
             "{$IFDEF FPC} {$DEFINE HAS_FPC} {$ELSE} {$DEFINE NOT_FPC} {$ENDIF}\r\n"
             "{$IFDEF BEFORE} {$DEFINE SAW_BEFORE} {$ENDIF}\r\n"
             "{$IF SizeOf(Pointer) = 8} {$DEFINE CPU64} {$IFEND}\r\n"
             "Shared_Unit, {$I Nested.inc}\r\n"
             "{$IFDEF NEVER}\r\n"
             "never");
  dir_.Write("Nested.inc", "{$UNDEF FPC} Nested_Unit,");
  std::vector<std::string> unites;
  for (int i = 0; i < 20; ++i) {
    const std::string u = "U" + std::to_string(i);
    // Every fourth unit includes it from another state of the symbols.
    dir_.Write(u + ".pas", "unit " + u + ";\ninterface\n" + (i % 4 == 3 ? "{$DEFINE BEFORE}\n" : "") +
                               "uses A, {$I Shared.inc} Z;\n{$IFDEF HAS_FPC} x {$ENDIF} {$IFDEF FPC} y {$ENDIF}"
                               " {$IFDEF SAW_BEFORE} b {$ENDIF}\nimplementation\nuses Impl;\nend.\n");
    unites.push_back(u + ".pas");
  }
  TSymboles fpc;
  fpc.Definit("FPC");
  Compare(unites, fpc);
  // Opened once; from each of the two states read twice, the second time
  // recorded; the 16 other inclusions given out from the records.
  EXPECT_EQ(Lectures(unites, "Shared.inc", fpc), std::make_pair(std::size_t{1}, std::size_t{4}));
  EXPECT_EQ(Lectures(unites, "Nested.inc", fpc), std::make_pair(std::size_t{1}, std::size_t{4}));
  const std::string vu = [&] {
    std::string s;
    for (const std::string& l : transcription) {
      if (l.starts_with("20:") || l.starts_with("warning")) s += l + "\n";
    }
    return s;
  }();
  // What a unit reads: the include's units, its symbols after it; and the
  // include's two warnings, once each.
  EXPECT_NE(vu.find("20:A\n20:Shared_Unit\n20:Nested_Unit\n20:Z\n20:x\n20:Impl\n"), std::string::npos) << vu;
  EXPECT_NE(vu.find("20:Z\n20:x\n20:b\n20:Impl\n"), std::string::npos) << vu;
  EXPECT_NE(vu.find("warning: " + Chemin("Shared.inc") + "(3): cannot evaluate {$IF SizeOf(Pointer) = 8}"),
            std::string::npos)
      << vu;
  EXPECT_NE(vu.find("warning: " + Chemin("Shared.inc") + "(5): {$IFDEF NEVER} has no {$ENDIF} before the end"),
            std::string::npos)
      << vu;
}

// The symbols an include file leaves are those in force after it, in the
// unit and in what it includes next.
TEST_F(IncludeRecordTest, AReplayedIncludeLeavesItsSymbols) {
  dir_.Write("Defs.inc", "{$DEFINE FROM_DEFS} {$UNDEF GIVEN}");
  dir_.Write("Test.inc", "{$IFDEF FROM_DEFS} defs {$ENDIF} {$IFDEF GIVEN} given {$ENDIF}");
  dir_.Write("A.pas", "{$I Defs.inc} {$I Test.inc} a");
  dir_.Write("B.pas", "{$I Defs.inc} {$DEFINE GIVEN} {$I Test.inc} b");
  TSymboles depart;
  depart.Definit("GIVEN");
  Compare({"A.pas", "B.pas", "A.pas", "A.pas"}, depart);
  TContexteDirectives contexte(depart, {});
  for (const char* f : {"A.pas", "B.pas", "A.pas", "A.pas"}) {
    TAnalyseurConditionnel a(Chemin(f), contexte);
    std::string mots;
    while (a.AnalLex() != lxFinTexte) {
      if (EstMot(a.Lexeme())) mots += a.Lexeme() + " ";
    }
    EXPECT_TRUE(a.Symboles().EstDefini("FROM_DEFS")) << f;
    EXPECT_EQ(a.Symboles().EstDefini("GIVEN"), std::string(f) == "B.pas") << f;
    EXPECT_EQ(mots, std::string(f) == "A.pas" ? "defs a " : "defs given b ") << f;
  }
  EXPECT_EQ(contexte.Ouvertures(Chemin("Defs.inc")), 1u);
  EXPECT_EQ(contexte.Ouvertures(Chemin("Test.inc")), 1u);
}

// What an include's reading depends on besides the symbols: which files are
// being read around it, and the unit's name for "*".
TEST_F(IncludeRecordTest, AReplayHoldsOnlyWhereTheFilesReadAroundAreTheSame) {
  dir_.Write("Ping.inc", "ping {$I Pong.inc}");
  dir_.Write("Pong.inc", "pong {$I Ping.inc}");
  dir_.Write("Star.inc", "{$I *.def}");
  dir_.Write("A.def", "a_def");
  dir_.Write("B.def", "b_def");
  // Pong first read inside Ping (which it may not include again), then on
  // its own (where it reads Ping, which may not include it again).
  dir_.Write("A.pas", "{$I Ping.inc} {$I Pong.inc} {$I Star.inc}");
  dir_.Write("B.pas", "{$I Pong.inc} {$I Ping.inc} {$I Star.inc} {$I Star.inc}");
  Compare({"A.pas", "B.pas", "A.pas", "B.pas", "A.pas"});
  std::string mots;
  for (const std::string& l : transcription) {
    if (l.starts_with("20:")) mots += l.substr(3) + " ";
  }
  const std::string a = "ping pong pong ping a_def ", b = "pong ping ping pong b_def b_def ";
  EXPECT_EQ(mots, a + b + a + b + a);
  const std::size_t avertissements = std::count_if(transcription.begin(), transcription.end(),
                                                   [](const std::string& l) { return l.starts_with("warning"); });
  EXPECT_EQ(avertissements, 2u) << "each include of itself told once";

  // What an include inside an include looked for is part of the outer
  // record too: Outer.inc, first read from U, reads X.pas through
  // Inner.inc; read from X.pas itself, it must not.
  dir_.Write("Outer.inc", "outer {$I Inner.inc}");
  dir_.Write("Inner.inc", "inner {$I X.pas}");
  dir_.Write("X.pas", "x {$I Outer.inc}");
  dir_.Write("U.pas", "u {$I Outer.inc}");
  Compare({"U.pas", "X.pas", "U.pas", "X.pas", "U.pas", "X.pas"});
}

// An {$ELSE} that closes nothing makes the rest of the include read whole;
// a scan that stops inside an include hears of what it said that far only,
// and leaves no record of it.
TEST_F(IncludeRecordTest, AnUnbalancedIncludeAndAScanThatStopsInside) {
  dir_.Write("Raw.inc", "r1 {$ELSE} {$IFDEF X} r2 {$ENDIF} {$I Missing.inc}\nuses R;\n{$IF nonsense(}");
  dir_.Write("A.pas", "unit A; interface uses {$I Raw.inc} implementation");
  dir_.Write("B.pas", "unit B; interface {$I Raw.inc} uses B2; implementation");
  Compare({"A.pas", "B.pas", "A.pas", "B.pas", "A.pas", "B.pas"});
  TContexteDirectives contexte({}, {});
  for (const char* f : {"A.pas", "B.pas"}) {
    TAnalyseurConditionnel a(Chemin(f), contexte);
    // As the scan: to "uses", then no further than its first name.
    a.AvanceJusqua(kEnsembles[2]);
    a.AvanceJusqua(kEnsembles[3]);
    while (a.AnalLex() != lxIdentificateur) {
    }
    EXPECT_EQ(a.Lexeme(), std::string(f) == "A.pas" ? "R" : "B2") << f;
  }
  EXPECT_EQ(contexte.Avertissements(),
            (std::vector<std::string>{
                Chemin("Raw.inc") + "(1): {$ELSE} closes no conditional; the rest of the file is read with every "
                                    "branch",
            }))
      << "the rest of Raw.inc is never read";
  EXPECT_EQ(contexte.Ouvertures(Chemin("Raw.inc")), 2u);
}

// A unit including a file that names it again, the file of the source
// itself.
TEST_F(IncludeRecordTest, AnIncludeOfTheSourceItself) {
  dir_.Write("Self.pas", "s {$I Self.pas} {$I Again.inc}");
  dir_.Write("Again.inc", "again {$I Self.pas}");
  dir_.Write("Other.pas", "{$I Again.inc}");
  Compare({"Self.pas", "Other.pas", "Self.pas", "Other.pas", "Self.pas"});
}

}  // namespace
}  // namespace quillmap
