// Loading projects with the directives evaluated: the units the compiler
// would load, include files holding parts of clauses, defines that hold for
// one unit, and the load's one warning.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "analysis/conditional_lexer.h"
#include "model/file.h"
#include "model/file_array.h"
#include "project_fixture.h"
#include "settings/directive_options.h"

namespace quillmap {
namespace {

class DirectivesLoadTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    // Every branch names a unit that exists, so that only the evaluation
    // decides what the table holds.
    for (const char* u : {"Common", "Linux_Impl", "Win_Impl", "Debug_Log", "Plain_Log", "Extra", "FromInc", "Late"}) {
      Ecris(std::string(u) + ".pas", std::string("unit ") + u + ";\ninterface\nimplementation\nend.\n");
    }
    Ecris("App.dpr",
          "program App;\r\n"
          "uses\r\n"
          "  Common,\r\n"
          "  {$IFDEF MSWINDOWS} Win_Impl, {$ELSE} {$IFDEF UNIX} Linux_Impl, {$ENDIF} {$ENDIF}\r\n"
          "  {$IF defined(DEBUG) and not defined(RELEASE)} Debug_Log, {$ELSE} Plain_Log, {$IFEND}\r\n"
          "  {$I Units.inc}\r\n"
          "  Lib;\r\n"
          "begin\r\nend.\r\n");
    Ecris("Units.inc", "{$DEFINE FROM_APP_INC}\r\nFromInc,\r\n");
    // A unit that defines a symbol for itself, and one that tests it.
    Ecris("Lib.pas",
          "unit Lib;\ninterface\n{$DEFINE LIB_ONLY}\nuses {$IFDEF LIB_ONLY} Extra, {$ENDIF} Second;\n"
          "implementation\n{$IFDEF FROM_APP_INC} uses Late; {$ENDIF}\nend.\n");
    Ecris("Second.pas", "unit Second;\ninterface\n{$IFDEF LIB_ONLY} uses Late; {$ENDIF}\nimplementation\nend.\n");
  }

  // The units a unit uses, in alphabetical order (the sort orders the lists
  // by the table).
  std::string Liste(const char* nom) {
    const TFile* f = Unite(nom);
    if (!f) return "(none)";
    std::set<std::string> noms;
    for (const TFileArray* l : {f->ListeInterface.get(), f->ListeImplementation.get()}) {
      for (uint16_t i = 0; i < l->Nombre; ++i) noms.insert(l->Elements[i]->Nom);
    }
    std::string s;
    for (const std::string& n : noms) s += (s.empty() ? "" : " ") + n;
    return s;
  }
};

TEST_F(DirectivesLoadTest, WithoutOptionsEveryBranchIsReadAndIncludesAreNot) {
  Charge("App.dpr");
  EXPECT_EQ(Liste("App"), "Common Debug_Log Lib Linux_Impl Plain_Log Win_Impl");
  EXPECT_EQ(Liste("Lib"), "Extra Late Second");
  EXPECT_EQ(Liste("Second"), "Late");
  EXPECT_TRUE(hooks_.avertissements.empty());
  EXPECT_EQ(TContexteDirectives::Courant(), nullptr);
}

TEST_F(DirectivesLoadTest, ATargetKeepsTheUnitsOfItsPlatform) {
  OptionsDirectives() = {"fpc-linux-x64", {}, {}, {}};
  Charge("App.dpr");
  EXPECT_EQ(Liste("App"), "Common FromInc Lib Linux_Impl Plain_Log");
  // Defines hold for the unit that makes them: Lib's own symbol does not
  // reach Second, nor does the one App's include makes reach Lib.
  EXPECT_EQ(Liste("Lib"), "Extra Second");
  EXPECT_EQ(Liste("Second"), "");
  EXPECT_EQ(Unite("Win_Impl"), nullptr);
  EXPECT_EQ(Unite("Late"), nullptr);
  EXPECT_TRUE(hooks_.avertissements.empty());
  EXPECT_EQ(TContexteDirectives::Courant(), nullptr) << "the context lives as long as the load";
}

TEST_F(DirectivesLoadTest, DefinedAndUndefinedSymbolsChooseTheirBranches) {
  OptionsDirectives() = {"delphi-win32", {"DEBUG"}, {}, {}};
  Charge("App.dpr");
  EXPECT_EQ(Liste("App"), "Common Debug_Log FromInc Lib Win_Impl");
  OptionsDirectives() = {"delphi-win32", {"DEBUG", "RELEASE"}, {"MSWINDOWS"}, {}};
  Charge("App.dpr");
  EXPECT_EQ(Liste("App"), "Common FromInc Lib Plain_Log");
}

TEST_F(DirectivesLoadTest, IncludeFoldersAreSearchedAfterTheUnitsOwn) {
  Ecris("inc/Shared.inc", "Extra,");
  Ecris("P.dpr", "program P;\nuses {$I Shared.inc} Common;\nbegin end.\n");
  OptionsDirectives() = {"", {}, {}, {Chemin("inc")}};
  Charge("P.dpr");
  EXPECT_EQ(Liste("P"), "Common Extra");
  EXPECT_TRUE(hooks_.avertissements.empty());
}

TEST_F(DirectivesLoadTest, TheLoadsProblemsComeInOneWarningAfterTheLoad) {
  Ecris("Lib.pas", "unit Lib;\ninterface\nuses {$I Missing.inc} Extra;\nimplementation\nend.\n");
  Ecris("Second.pas", "unit Second;\ninterface\n{$ENDIF}\nimplementation\nend.\n");
  Ecris("P.dpr", "program P;\nuses Lib, Second,\n  {$I Missing.inc} Common;\nbegin end.\n");
  OptionsDirectives() = {"fpc-linux-x64", {}, {}, {}};
  Charge("P.dpr");
  EXPECT_EQ(Liste("P"), "Common Lib Second");
  ASSERT_EQ(hooks_.avertissements.size(), 1u);
  EXPECT_EQ(hooks_.avertissements[0], "3 problems with compiler directives:\r\n" + Chemin("P.dpr") +
                                          "(3): include file 'Missing.inc' not found\r\n" + Chemin("Lib.pas") +
                                          "(3): include file 'Missing.inc' not found\r\n" + Chemin("Second.pas") +
                                          "(3): {$ENDIF} closes no conditional; the rest of the file is read with "
                                          "every branch");

  hooks_.avertissements.clear();
  Ecris("P.dpr", "program P;\nuses {$I Missing.inc} Common;\nbegin end.\n");
  Charge("P.dpr");
  EXPECT_EQ(hooks_.avertissements,
            std::vector<std::string>{Chemin("P.dpr") + "(2): include file 'Missing.inc' not found"});
}

// The restart for an implicit location takes each unit's clauses from the
// first build: the include is read, and told about, once.
TEST_F(DirectivesLoadTest, TheRestartReadsEachSourceOnce) {
  Ecris("forms/Main.pas", "unit Main;\ninterface\nuses {$I Gone.inc} Common;\nimplementation\nend.\n");
  Ecris("P.dpr", "program P;\nuses Main in 'forms\\Main.pas', {$IFDEF UNIX} Lib {$ELSE} Win_Impl {$ENDIF};\nbegin end.\n");
  OptionsDirectives() = {"fpc-linux-x64", {}, {}, {}};
  EXPECT_TRUE(Charge("P.dpr"));
  EXPECT_EQ(Liste("P"), "Lib Main");
  EXPECT_EQ(Liste("Main"), "Common");
  EXPECT_EQ(hooks_.avertissements,
            std::vector<std::string>{Chemin("forms/Main.pas") + "(3): include file 'Gone.inc' not found"});
}


// The hooks of the load, which also note how many times the load's context
// has opened and read one include file, whenever the scan lets the
// interface in.
class CompteOuvertures : public test::ScriptedHooks {
 public:
  explicit CompteOuvertures(std::string fichier) : fichier_(std::move(fichier)) {}
  void ProcessMessages() override {
    if (const TContexteDirectives* c = TContexteDirectives::Courant()) {
      ouvertures = std::max(ouvertures, c->Ouvertures(fichier_));
      lectures = std::max(lectures, c->Lectures(fichier_));
    }
  }
  std::size_t ouvertures = 0;
  std::size_t lectures = 0;

 private:
  std::string fichier_;
};

// Thirty units include one file of compiler settings, which holds a part of
// their clauses and a problem: it is opened once, read three times (twice
// from the target's symbols, the second time recorded, and once from U7's),
// and every unit gets what reading it gives.
TEST_F(DirectivesLoadTest, AnIncludeSharedByManyUnitsIsOpenedOnceAndRecorded) {
  Ecris("Shared.inc",
        "{$IFDEF FPC} {$DEFINE SHARED_IMPL} {$ENDIF}\r\n"
        "{$IF Nonsense(} {$IFEND}\r\n"
        "{$IFDEF BEFORE} Extra, {$ENDIF} Common,\r\n");
  std::string programme = "program P;\nuses";
  std::string attendu;
  for (int i = 0; i < 30; ++i) {
    const std::string u = "U" + std::to_string(i);
    Ecris(u + ".pas", "unit " + u + ";\ninterface\n" + (i == 7 ? "{$DEFINE BEFORE}\n" : "") +
                          "uses {$I Shared.inc} Base;\nimplementation\n"
                          "uses {$IFDEF SHARED_IMPL} Impl {$ELSE} NoImpl {$ENDIF};\nend.\n");
    programme += std::string(i ? "," : "") + " " + u;
  }
  Ecris("P.dpr", programme + ";\nbegin\nend.\n");
  for (const char* u : {"Base", "Common", "Extra", "Impl", "NoImpl"}) {
    Ecris(std::string(u) + ".pas", std::string("unit ") + u + ";\ninterface\nimplementation\nend.\n");
  }
  OptionsDirectives() = {"fpc-linux-x64", {}, {}, {}};
  CompteOuvertures compte(Chemin("Shared.inc"));
  Charge("P.dpr");
  EXPECT_EQ(compte.ouvertures, 1u);
  EXPECT_EQ(compte.lectures, 3u) << "the other 27 units get its record";
  for (int i = 0; i < 30; ++i) {
    const std::string u = "U" + std::to_string(i);
    EXPECT_EQ(Liste(u.c_str()), i == 7 ? "Base Common Extra Impl" : "Base Common Impl") << u;
  }
  EXPECT_EQ(Unite("NoImpl"), nullptr);
  EXPECT_EQ(compte.avertissements, std::vector<std::string>{Chemin("Shared.inc") +
                                                            "(2): cannot evaluate {$IF Nonsense(} (unknown function "
                                                            "Nonsense); taken as false"});
}

}  // namespace
}  // namespace quillmap
