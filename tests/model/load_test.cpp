// Loading projects from small source trees: resolution of unit names, the
// uses-clause extraction, levels, the implicit-location restart and the sort.

#include <unistd.h>

#include <functional>
#include <set>
#include <utility>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

#include "model/file.h"
#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "settings/basic_units.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "project_fixture.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using LoadTest = test::ProjectTest;

TEST_F(LoadTest, ProgramWithFormInClauseRestartsOnceForTheImplicitLocation) {
  Ecris("Demo.dpr",
        "program Demo;\r\n\r\nuses\r\n  Forms,\r\n  Main in 'Forms\\Main.pas' {FormMain},\r\n"
        "  Util;\r\n\r\n{$R *.res}\r\n\r\nbegin\r\nend.\r\n");
  Ecris("forms/main.pas", "unit Main;\ninterface\nuses Util;\nimplementation\nend.\n");
  Ecris("util.pas", "unit Util;\ninterface\nimplementation\nend.\n");

  EXPECT_TRUE(Charge("Demo.dpr", [] { AjouteUniteDeBase("Forms"); }));
  EXPECT_EQ(Table(),
            "Forms@-2:1\n"
            "Util@1:1\n"
            "Main@0:2 i(Util)\n"
            "Demo@1:3 m(Forms Util Main)\n");
  EXPECT_EQ(Parametres().NbLocalisations, 2);
  EXPECT_EQ(Parametres().ListeLocalisations[0]->Chemin, Chemin("forms"));
  EXPECT_TRUE(Parametres().ListeLocalisations[0]->Implicite);
  // The disk's spelling, whatever the source wrote.
  EXPECT_EQ(Unite("Main")->NomComplet, Chemin("forms/main.pas"));
  EXPECT_FALSE(Unite("Demo")->EstUnite);
  EXPECT_TRUE(Unite("Main")->EstUnite);

  // The location is known now: the next load does not restart.
  EXPECT_FALSE(Charge("Demo.dpr"));
  EXPECT_EQ(Parametres().NbLocalisations, 2);
}

// A load, its restart included, reads each source once and each folder once:
// what changes on disk while it runs (here, as it restarts) leaves it whole,
// and the next load sees every change: a source rewritten, a file that
// appeared, one that went, one whose name changed case.
TEST_F(LoadTest, ALoadSeesTheDiskAsItStartedAndTheNextLoadSeesEveryChange) {
  Ecris("P.dpr", "program P;\nuses A, B in 'sub\\B.pas', Gone;\nbegin end.\n");
  Ecris("a.pas", "unit A;\ninterface\nuses C;\nimplementation\nend.\n");
  Ecris("sub/b.pas", "unit B;\ninterface\nimplementation\nuses A;\nend.\n");
  Ecris("gone.pas", "unit Gone;\ninterface\nimplementation\nend.\n");
  struct Perturbateur : test::ScriptedHooks {
    std::function<void()> action;
    void AfficheEtat(const std::string& texte) override {
      ScriptedHooks::AfficheEtat(texte);
      if (texte == "Implicit locations found, restarting..." && action) std::exchange(action, nullptr)();
    }
  } hooks;
  hooks.action = [&] {
    Ecris("a.pas", "unit A;\ninterface\nuses D;\nimplementation\nend.\n");
    Ecris("c.pas", "unit C;\ninterface\nimplementation\nend.\n");
    std::filesystem::remove(Chemin("gone.pas"));
    std::filesystem::rename(Chemin("sub/b.pas"), Chemin("sub/B.PAS"));
  };

  ASSERT_TRUE(Charge("P.dpr"));
  EXPECT_EQ(Table(),
            "C@-1:1\n"
            "Gone@1:1\n"
            "A@1:2 i(C)\n"
            "B@0:3 m(A)\n"
            "P@1:4 m(Gone A B)\n");
  EXPECT_EQ(Unite("B")->NomComplet, Chemin("sub/b.pas"));

  ASSERT_FALSE(Charge("P.dpr"));
  EXPECT_EQ(Table(),
            "D@-1:1\n"
            "Gone@-1:1\n"
            "A@1:2 i(D)\n"
            "B@0:3 m(A)\n"
            "P@1:4 m(Gone A B)\n");
  EXPECT_EQ(Unite("B")->NomComplet, Chemin("sub/B.PAS"));
}

// The documentation is saved beside the project, under its name; an existing
// file is the user's to confirm or rename, a cancel giving no name.
TEST_F(LoadTest, TheDocumentationsFilesAreNamedAfterTheProjectInItsFolder) {
  Ecris("P.dpr", "program P;\nuses Missing;\nbegin end.\n");
  ASSERT_FALSE(Charge("P.dpr"));
  std::vector<std::pair<std::string, std::string>> demandes;
  std::string reponse;
  DemandeNomFichier = [&](const std::string& propose, const std::string& extension) {
    demandes.emplace_back(propose, extension);
    return reponse;
  };
  EXPECT_EQ(Fichiers->DocFile(), Chemin("P.DOC"));
  EXPECT_EQ(Fichiers->EMFFile(), Chemin("P.EMF"));
  EXPECT_TRUE(demandes.empty()) << "nothing to replace, nothing asked";

  Ecris("P.DOC", "old");
  reponse = Chemin("Other.DOC");
  EXPECT_EQ(Fichiers->DocFile(), Chemin("Other.DOC"));
  reponse.clear();
  EXPECT_EQ(Fichiers->DocFile(), "") << "cancelled";
  EXPECT_EQ(demandes, (std::vector<std::pair<std::string, std::string>>{{Chemin("P.DOC"), ".DOC"},
                                                                         {Chemin("P.DOC"), ".DOC"}}));
  EXPECT_EQ(Unite("Missing")->DocFile(), "") << "a unit without a location has no folder";
  DemandeNomFichier = nullptr;
  EXPECT_EQ(Fichiers->DocFile(), Chemin("P.DOC")) << "without a question the file is replaced";
}

TEST_F(LoadTest, LevelsCutCyclesWhereTheyCloseAndSelfUseDoesNotLoop) {
  Ecris("P.dpr", "program P;\nuses A, B;\nbegin end.\n");
  Ecris("a.pas", "unit A;\ninterface\nuses C;\nimplementation\nuses B;\nend.\n");
  Ecris("b.pas", "unit B;\ninterface\nuses A;\nimplementation\nend.\n");
  Ecris("c.pas", "unit C;\ninterface\nuses C;\nimplementation\nend.\n");
  EXPECT_FALSE(Charge("P.dpr"));
  // B and C tie on location and level: the later one comes first.
  EXPECT_EQ(Table(),
            "C@0:1 i(C)\n"
            "B@0:1 i(A)\n"
            "A@0:2 i(C) m(B)\n"
            "P@0:3 m(B A)\n");
}

TEST_F(LoadTest, UsesClauseExtraction) {
  struct Cas {
    const char* clause;
    const char* noms;
  } cas[] = {
      {"uses A, B;", "A B"},
      {"uses System.SysUtils, Vcl.Forms;", "System.SysUtils Vcl.Forms"},
      {"uses A.B .C, D;", "A.B D"},
      {"uses A. B, D;", "A D"},
      {"uses A.{x}B, D;", "A D"},
      {"uses A.Type;", "A.Type"},
      {"uses Unit1 in 'Unit1.pas' {Form1}, Unit2;", "Unit1 Unit2"},
      {"uses {$IFDEF X} A, {$ELSE} B, {$ENDIF} C;", "A B C"},
      {"uses A, A, a;", "A A A"},
      {"uses\r\n  A, // first\r\n  B;", "A B"},
      {"uses\n  A, // first\n  B;", "A B"},
      {"uses\r  A, // first\r  B;", "A B"},
      {"uses A (* , X *), B;", "A B"},
      {"uses A", "A"},
      {"uses A, 'B'", "A"},
  };
  for (const Cas& c : cas) {
    Ecris("P.dpr", std::string("program P;\n") + c.clause + "\nbegin end.\n");
    Charge("P.dpr");
    // The list is sorted by then; its contents are what matter here.
    const TFileArray& l = *Unite("P")->ListeImplementation;
    std::multiset<std::string> noms;
    for (uint16_t k = 0; k < l.Nombre; ++k) noms.insert(l.Elements[k]->Nom);
    std::multiset<std::string> attendus;
    std::istringstream in(c.noms);
    for (std::string n; in >> n;) attendus.insert(n);
    EXPECT_EQ(noms, attendus) << c.clause;
  }
}

TEST_F(LoadTest, InClausePathsAndStrings) {
  Ecris("P.dpr",
        "program P;\nuses\n  X in 'sub\\x.pas',\n  Y 'y.pas',\n  Z 'nowhere.pas' in 'z.pas',\n"
        "  W in 'missing\\w.pas';\nbegin end.\n");
  Ecris("sub/X.PAS", "unit X; interface implementation end.");
  Ecris("y.pas", "unit Y; interface implementation end.");
  Ecris("z.pas", "unit Z; interface implementation end.");
  Ecris("w.pas", "unit W; interface implementation end.");
  EXPECT_TRUE(Charge("P.dpr"));
  EXPECT_EQ(Unite("X")->NomComplet, Chemin("sub/X.PAS"));
  EXPECT_EQ(Unite("Y")->NomComplet, "y.pas");  // a string without IN is still the path
  EXPECT_EQ(Unite("Z")->NomComplet, "z.pas");  // a string before IN is dropped
  // A path whose file does not exist: the unit is searched by its file name.
  EXPECT_EQ(Unite("W")->NomComplet, "w.pas");
}

TEST_F(LoadTest, UnitsScanOnlyTheirTwoClauses) {
  Ecris("U.pas",
        "unit U;\n{ uses Hidden; }\ninterface\nconst S = 'uses Hidden2;';\n"
        "implementation\nuses Impl;\nprocedure X;\nend.\n");
  Ecris("N.pas", "unit N;\nuses Never;\n");
  Ecris("impl.pas", "unit Impl;\ninterface\nuses N;\nimplementation\nend.\n");
  Charge("U.pas");
  EXPECT_EQ(Table(),
            "N@0:1\n"
            "Impl@0:2 i(N)\n"
            "U@0:3 m(Impl)\n");
  EXPECT_TRUE(Unite("U")->EstUnite);
}

TEST_F(LoadTest, RootTakesTheOpenedFilesExtension) {
  Ecris("Tool.lpr", "program Tool;\nuses A;\nbegin end.\n");
  Ecris("Tool.pas", "unit Tool;\ninterface\nimplementation\nend.\n");
  Ecris("a.pas", "unit A;\ninterface\nimplementation\nend.\n");
  Charge("Tool.lpr");
  EXPECT_EQ(Table(), "A@0:1\nTool@0:2 m(A)\n");
  EXPECT_EQ(Unite("Tool")->NomComplet, "Tool.lpr");
}

TEST_F(LoadTest, RootNamingNoUnitIsAloneAtLevelOne) {
  Ecris("P.dpr", "program P;\nbegin\nend.\n");
  Charge("P.dpr");
  EXPECT_EQ(Table(), "P@0:1\n");
}

TEST_F(LoadTest, NameMetFirstKeepsItsSpellingAndPath) {
  Ecris("P.dpr", "program P;\nuses SysUtils, A, sysutils in 'other\\SysUtils.pas';\nbegin end.\n");
  Ecris("a.pas", "unit A;\ninterface\nuses SYSUTILS;\nimplementation\nend.\n");
  Ecris("other/SysUtils.pas", "unit SysUtils; interface implementation end.");
  Charge("P.dpr");
  EXPECT_EQ(Table(), "SysUtils@-1:1\nA@0:2 i(SysUtils)\nP@0:3 m(SysUtils SysUtils A)\n");
  EXPECT_EQ(Parametres().NbLocalisations, 1);
}

TEST_F(LoadTest, LocationsDecideFoundBasicAndNotFound) {
  Ecris("P.dpr", "program P;\nuses Here, InLib, InBasic, InOff, Both, Nowhere, Named;\nbegin end.\n");
  Ecris("Here.pas", "unit Here; interface implementation end.");
  Ecris("lib/InLib.pas", "unit InLib; interface implementation end.");
  Ecris("lib/Both.pas", "unit Both; interface implementation end.");
  Ecris("lib2/Both.pas", "unit Both; interface implementation end.");
  Ecris("lib2/Here.pas", "unit Here; interface implementation end.");
  Ecris("basic/InBasic.pas", "unit InBasic; interface implementation end.");
  Ecris("off/InOff.pas", "unit InOff; interface implementation end.");
  Charge("P.dpr", [&] {
    AjouteLocalisation(-1, Chemin("basic"), false);
    AjouteLocalisation(-1, Chemin("off"), false);
    AjouteLocalisation(-1, Chemin("lib"), false);
    AjouteLocalisation(-1, Chemin("lib2"), false);
    Parametres().ListeLocalisations[0]->BaseLocalisation = true;
    Parametres().ListeLocalisations[1]->ActiveLocalisation = false;
    AjouteUniteDeBase("Other");
    AjouteUniteDeBase("NAMED");
  });
  // Both lies in lib and lib2: the one further down the list wins. Here lies
  // in the current directory and lib2: the current directory wins.
  EXPECT_EQ(Table(),
            "InBasic@-2:1\n"
            "Named@-2:1\n"
            "Nowhere@-1:1\n"
            "InOff@-1:1\n"
            "InLib@2:1\n"
            "Both@3:1\n"
            "Here@4:1\n"
            "P@4:2 m(InBasic Named Nowhere InOff InLib Both Here)\n");
  EXPECT_EQ(Unite("Named")->IndexBase, 1);
  EXPECT_EQ(Unite("InBasic")->IndexBase, 0);
  EXPECT_TRUE(Unite("InBasic")->NomComplet.empty());
  EXPECT_TRUE(Unite("InOff")->NomComplet.empty());
  EXPECT_FALSE(Unite("InOff")->Trouve);
  // lib lists Both.pas, then InLib.pas; Both was taken from lib2.
  EXPECT_EQ(Parametres().ListeLocalisations[2]->Dir.at(0).Unite, nullptr);
  EXPECT_EQ(Parametres().ListeLocalisations[2]->Dir.at(1).Unite, Unite("InLib"));
}

TEST_F(LoadTest, TableHoldsAtMostAThousandUnits) {
  std::string uses = "program P;\nuses U1";
  for (int i = 2; i <= 1000; ++i) uses += ", U" + std::to_string(i);
  Ecris("P.dpr", uses + ";\nbegin end.\n");
  Charge("P.dpr");
  EXPECT_EQ(Fichiers->Nombre, 1000);
  EXPECT_EQ(hooks_.choix,
            std::vector<std::string>{"Insufficient room in units array\r\n1 unit was left out: U1000.\r\n"
                                     "Raise \"Maximum units\" (now 1000) in Options/Locations, or give quillmap-cli "
                                     "--max-units N."});
  EXPECT_EQ(Omissions().Unites, std::vector<std::string>{"U1000"});
  EXPECT_EQ(Unite("P")->ListeImplementation->Nombre, 999);

  hooks_.reponses = {false};  // Cancel ends the work
  EXPECT_THROW(Charge("P.dpr"), FatalError);
}

TEST_F(LoadTest, AClauseLongerThanAListKeepsWhatFits) {
  std::string uses = "program P;\nuses A";
  for (int i = 0; i < 1100; ++i) uses += ", A";
  Ecris("P.dpr", uses + ";\nbegin end.\n");
  Charge("P.dpr");
  EXPECT_EQ(Unite("P")->ListeImplementation->Nombre, kCapaciteTable);
  EXPECT_EQ(hooks_.avertissements.size(), 1u);
}

// Past the limit of units, every unit the table refuses is left out of the
// lists that name it, and the load tells them once at its end, each once, in
// the order met, the first ten by name.
TEST_F(LoadTest, UnitsPastTheLimitAreToldOnceAtTheEndOfTheLoad) {
  Ecris("P.dpr", "program P;\nuses A, B;\nbegin end.\n");
  Ecris("A.pas", "unit A; interface uses X, Y; implementation uses Z; end.");
  Ecris("B.pas", "unit B; interface uses Y, W; implementation uses X; end.");
  Parametres().MaxUnites = 3;
  Charge("P.dpr");
  EXPECT_EQ(Table(), "B@0:1\nA@0:1\nP@0:2 m(B A)\n");
  EXPECT_EQ(Omissions().Unites, (std::vector<std::string>{"X", "Y", "Z", "W"}));
  ASSERT_EQ(hooks_.choix.size(), 1u);
  EXPECT_TRUE(
      hooks_.choix[0].starts_with("Insufficient room in units array\r\n4 units were left out: X, Y, Z, W.\r\n"
                                  "Raise \"Maximum units\" (now 3)"))
      << hooks_.choix[0];
  EXPECT_TRUE(hooks_.avertissements.empty());

  // The next load starts afresh: complete, it tells nothing.
  hooks_.choix.clear();
  Parametres().MaxUnites = 7;
  Charge("P.dpr");
  EXPECT_TRUE(Omissions().Complet());
  EXPECT_TRUE(hooks_.choix.empty());

  std::string uses = "program Q;\nuses U0";
  for (int i = 1; i < 30; ++i) uses += ", U" + std::to_string(i);
  Ecris("Q.dpr", uses + ";\nbegin end.\n");
  Parametres().MaxUnites = 10;
  Charge("Q.dpr");
  ASSERT_EQ(hooks_.choix.size(), 1u);
  EXPECT_NE(
      hooks_.choix[0].find("21 units were left out: U9, U10, U11, U12, U13, U14, U15, U16, U17, U18 and 11 more."),
      std::string::npos)
      << hooks_.choix[0];
  EXPECT_EQ(Omissions().Unites.size(), 21u);
}

// A raised limit takes more units, and a uses clause can name them all.
TEST_F(LoadTest, ARaisedLimitHoldsLargerTablesAndClauses) {
  std::string uses = "program P;\nuses U1";
  for (int i = 2; i <= 1500; ++i) uses += ", U" + std::to_string(i);
  Ecris("P.dpr", uses + ";\nbegin end.\n");
  Parametres().MaxUnites = 2000;
  Charge("P.dpr");
  EXPECT_EQ(Fichiers->Nombre, 1501);
  EXPECT_EQ(Unite("P")->ListeImplementation->Nombre, 1500);
  EXPECT_TRUE(Omissions().Complet());
  EXPECT_TRUE(hooks_.choix.empty());
  EXPECT_TRUE(hooks_.avertissements.empty());
}

// In-clauses in more folders than the list takes: the build restarts once,
// both builds meet the full list, and the user hears of it once, with the
// units the last build left out, in one message.
TEST_F(LoadTest, BothLimitsMetAcrossTheRestartMakeOneMessage) {
  std::string uses = "program P;\nuses ";
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    Ecris("d" + n + "/V" + n + ".pas", "unit V" + n + "; interface uses W" + n + "; implementation end.");
    uses += (i ? ", V" : "V") + n + " in 'd" + n + "\\V" + n + ".pas'";
  }
  Ecris("P.dpr", uses + ";\nbegin end.\n");
  Parametres().MaxLocalisations = 3;
  Parametres().MaxUnites = 5;
  EXPECT_TRUE(Charge("P.dpr"));
  EXPECT_EQ(Parametres().NbLocalisations, 3);
  // The root's own units first: V4 never reaches its folder.
  EXPECT_EQ(Omissions().Dossiers, (std::vector<std::string>{Chemin("d2"), Chemin("d3")}));
  EXPECT_EQ(Omissions().Unites, (std::vector<std::string>{"V4", "W0", "W1"}));
  ASSERT_EQ(hooks_.choix.size(), 1u);
  EXPECT_TRUE(hooks_.avertissements.empty());
  const std::string& texte = hooks_.choix[0];
  EXPECT_TRUE(texte.starts_with("Insufficient room in units array\r\n3 units were left out: V4, W0, W1.\r\n")) << texte;
  EXPECT_NE(texte.find("\r\nMaximal locations number is reached !\r\n"), std::string::npos) << texte;
  EXPECT_NE(texte.find("2 folders were left out:\r\n  " + Chemin("d2") + "\r\n"), std::string::npos) << texte;

  // The folders alone: a warning, no choice.
  hooks_.choix.clear();
  Parametres().MaxUnites = 1000;
  Charge("P.dpr");
  EXPECT_TRUE(hooks_.choix.empty());
  ASSERT_EQ(hooks_.avertissements.size(), 1u);
  EXPECT_TRUE(hooks_.avertissements[0].starts_with("Maximal locations number is reached !\r\n"))
      << hooks_.avertissements[0];
}

TEST_F(LoadTest, UnreadableUnitEndsTheLoadWithItsName) {
  Ecris("P.dpr", "program P;\nuses A;\nbegin end.\n");
  std::string a = Chemin("a.pas");
  if (geteuid() == 0) {
    // Root may open anything; a file whose every read fails stands in.
    ASSERT_EQ(symlink("/proc/self/mem", a.c_str()), 0);
  } else {
    Ecris("a.pas", "unit A; interface implementation end.");
    chmod(a.c_str(), 0);
  }
  try {
    Charge("P.dpr");
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("a.pas"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quillmap
