// The compilers' search rules in a load: Free Pascal's .pp sources and its
// include files in the project's folder, units found only compiled, unit
// scope names and aliases.

#include "model/search_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "model/file.h"
#include "model/file_array.h"
#include "project_fixture.h"
#include "settings/basic_units.h"
#include "settings/directive_options.h"

namespace quillmap {
namespace {

TEST(SearchRules, TheNamesAUsesEntryIsLookedForUnder) {
  struct Cas {
    std::vector<std::string> portees;
    std::vector<std::pair<std::string, std::string>> alias;
    const char* nom;
    std::vector<std::string> attendu;
  } cas[] = {
      {{}, {}, "Forms", {"Forms"}},
      {{"Vcl", "Winapi", "System"}, {}, "Forms", {"Forms", "Vcl.Forms", "Winapi.Forms", "System.Forms"}},
      // A dotted name takes the scope names too.
      {{"System"}, {}, "Generics.Collections", {"Generics.Collections", "System.Generics.Collections"}},
      {{"System.Win"}, {}, "Registry", {"Registry", "System.Win.Registry"}},
      // An alias replaces the name, compared without regard to case; the
      // unit it means takes the scope names; the first alias of a name wins.
      {{"Winapi"}, {{"WinTypes", "Windows"}, {"wintypes", "Other"}}, "WINTYPES", {"Windows", "Winapi.Windows"}},
      {{}, {{"WinProcs", "Windows"}}, "WinTypes", {"WinTypes"}},
  };
  for (const Cas& c : cas) {
    TReglesRecherche r;
    r.Portees = c.portees;
    r.Alias = c.alias;
    EXPECT_EQ(r.Noms(c.nom), c.attendu) << c.nom;
  }
}

TEST(SearchRules, EachTargetHasItsCompilersRules) {
  TOptionsDirectives options;
  EXPECT_TRUE(ReglesDe(options).ParDefaut());
  options.Cible = "fpc-win64";
  const TReglesRecherche fpc = ReglesDe(options);
  EXPECT_EQ(fpc.ExtensionsSources, (std::vector<std::string>{".pp", ".pas"}));
  EXPECT_EQ(fpc.ExtensionCompilee, ".ppu");
  EXPECT_TRUE(fpc.InclusionsDansRepertoireCourant);
  options.Cible = "delphi-win64";
  const TReglesRecherche delphi = ReglesDe(options);
  EXPECT_EQ(delphi.ExtensionsSources, std::vector<std::string>{".PAS"});
  EXPECT_EQ(delphi.ExtensionCompilee, ".dcu");
  EXPECT_FALSE(delphi.InclusionsDansRepertoireCourant);
  options = {};
  options.PorteesUnites = {"Vcl"};
  EXPECT_FALSE(ReglesDe(options).ParDefaut()) << "scope names apply without a target";
}

class SearchRulesLoadTest : public test::ProjectTest {
 protected:
  // Loads P.dpr, which uses units, with lib as a location and the options
  // given; each unit other than P, by name: name@location, then its source
  // (or compiled file) relative to the project's folder.
  std::string Resultat(const std::string& unites, const TOptionsDirectives& options) {
    Ecris("P.dpr", "program P;\nuses " + unites + ";\nbegin\nend.\n");
    dir_.MakeDir("lib");
    OptionsDirectives() = options;
    Charge("P.dpr", [&] { AjouteLocalisation(-1, Chemin("lib"), false); });
    std::vector<std::string> lignes;
    for (uint16_t i = 0; i < Fichiers->Nombre; ++i) {
      const TFile* f = Fichiers->Elements[i];
      if (f->Nom == "P") continue;
      std::string ligne = f->Nom + "@" + std::to_string(f->Localisation);
      const std::string& fichier = f->FichierCompile.empty() ? f->NomComplet : f->FichierCompile;
      if (!fichier.empty()) ligne += "=" + Relatif(ExpandeChemin(fichier));
      lignes.push_back(std::move(ligne));
    }
    std::sort(lignes.begin(), lignes.end());
    std::string r;
    for (const std::string& l : lignes) r += (r.empty() ? "" : " ") + l;
    return r;
  }
  std::string Relatif(const std::string& chemin) const {
    return chemin.rfind(dir_.path() + "/", 0) == 0 ? chemin.substr(dir_.path().size() + 1) : chemin;
  }
  void EcrisUnite(const std::string& relatif, const std::string& nom, const std::string& uses = "") {
    Ecris(relatif, "unit " + nom + ";\ninterface\n" + (uses.empty() ? "" : "uses " + uses + ";\n") +
                       "implementation\nend.\n");
  }
  static TOptionsDirectives Cible(const char* cible) {
    TOptionsDirectives o;
    o.Cible = cible;
    return o;
  }
  static TOptionsDirectives Portees(std::vector<std::string> portees,
                                    std::vector<std::pair<std::string, std::string>> alias = {}) {
    TOptionsDirectives o;
    o.PorteesUnites = std::move(portees);
    o.AliasUnites = std::move(alias);
    return o;
  }
};

TEST_F(SearchRulesLoadTest, FreePascalFindsPpSourcesBeforePasOnesInEachFolder) {
  EcrisUnite("lib/Both.pp", "Both");
  EcrisUnite("lib/Both.pas", "Both");
  EcrisUnite("lib/OnlyPp.pp", "OnlyPp");
  // The project's folder comes before the locations, whatever the
  // extension: Free Pascal takes the .pas there before the .pp of lib.
  EcrisUnite("Near.pas", "Near");
  EcrisUnite("lib/Near.pp", "Near");
  struct Cas {
    const char* cible;
    const char* attendu;
  } cas[] = {
      {"fpc-linux-x64", "Both@0=lib/Both.pp Near@1=Near.pas OnlyPp@0=lib/OnlyPp.pp"},
      {"fpc-win64", "Both@0=lib/Both.pp Near@1=Near.pas OnlyPp@0=lib/OnlyPp.pp"},
      {"delphi-win32", "Both@0=lib/Both.pas Near@1=Near.pas OnlyPp@-1"},
      {"", "Both@0=lib/Both.pas Near@1=Near.pas OnlyPp@-1"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(Resultat("Both, OnlyPp, Near", Cible(c.cible)), c.attendu) << c.cible;
  }
}

TEST_F(SearchRulesLoadTest, APpUnitIsAFileOfItsLocationAndItsCopiesAreShadowed) {
  EcrisUnite("lib/Both.pp", "Both");
  EcrisUnite("lib/Both.pas", "Both");
  EcrisUnite("Both.pp", "Both");
  Resultat("Both", Cible("fpc-linux-x64"));
  const TFile* both = Unite("Both");
  ASSERT_NE(both, nullptr);
  EXPECT_EQ(Relatif(ExpandeChemin(both->NomComplet)), "Both.pp");
  std::vector<std::string> masques;
  for (const std::string& m : both->FichiersMasques()) masques.push_back(Relatif(m));
  EXPECT_EQ(masques, (std::vector<std::string>{"lib/Both.pp", "lib/Both.pas"}));
  // The location lists its .pp files, and the one in use is attached.
  const TLocation& courante = *Parametres().ListeLocalisations[Parametres().NbLocalisations - 1];
  bool attache = false;
  for (const TEntreeDir& e : courante.Dir) attache |= e.Unite == both && Relatif(e.Nom) == "Both.pp";
  EXPECT_TRUE(attache);
  // Without the target, the location's files are the PAS, DPR and INC ones.
  Resultat("Both", Cible(""));
  for (const TEntreeDir& e : Parametres().ListeLocalisations[0]->Dir) EXPECT_NE(e.Nom.back(), 'p') << e.Nom;
}

TEST_F(SearchRulesLoadTest, AUnitFoundOnlyCompiledJoinsTheBasicUnits) {
  Ecris("lib/FpcOnly.ppu", "");
  Ecris("lib/DelphiOnly.dcu", "");
  EcrisUnite("lib/WithSource.pas", "WithSource");
  Ecris("lib/WithSource.ppu", "");
  Ecris("lib/WithSource.dcu", "");
  struct Cas {
    const char* cible;
    const char* attendu;
  } cas[] = {
      {"fpc-linux-x64", "DelphiOnly@-1 FpcOnly@-2=lib/FpcOnly.ppu WithSource@0=lib/WithSource.pas"},
      {"delphi-win32", "DelphiOnly@-2=lib/DelphiOnly.dcu FpcOnly@-1 WithSource@0=lib/WithSource.pas"},
      {"", "DelphiOnly@-1 FpcOnly@-1 WithSource@0=lib/WithSource.pas"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(Resultat("FpcOnly, DelphiOnly, WithSource", Cible(c.cible)), c.attendu) << c.cible;
  }
  // Listed basic units keep their place: a compiled one comes after them.
  AjouteUniteDeBase("SysUtils");
  EXPECT_EQ(Resultat("FpcOnly, SysUtils", Cible("fpc-linux-x64")), "FpcOnly@-2=lib/FpcOnly.ppu SysUtils@-2");
  EXPECT_EQ(Unite("FpcOnly")->IndexBase, 1);
  EXPECT_FALSE(Unite("FpcOnly")->Trouve);
}

TEST_F(SearchRulesLoadTest, ScopeNamesAndAliasesLeadToTheUnitsOfTheirNames) {
  EcrisUnite("lib/Vcl.Forms.pas", "Vcl.Forms", "Vcl.Controls");
  EcrisUnite("lib/Vcl.Controls.pas", "Vcl.Controls");
  EcrisUnite("lib/Winapi.Windows.pas", "Winapi.Windows");
  EcrisUnite("lib/Winapi.Forms.pas", "Winapi.Forms");
  const std::vector<std::string> vcl{"Vcl", "Winapi", "System"};
  // The table knows the unit by the name it was found under; a unit found
  // under another name is the same unit as the one named so.
  EXPECT_EQ(Resultat("Forms, Windows", Portees(vcl)),
            "Vcl.Controls@0=lib/Vcl.Controls.pas Vcl.Forms@0=lib/Vcl.Forms.pas Winapi.Windows@0=lib/Winapi.Windows.pas");
  EXPECT_EQ(Resultat("Forms, Controls", Portees(vcl)),
            "Vcl.Controls@0=lib/Vcl.Controls.pas Vcl.Forms@0=lib/Vcl.Forms.pas");
  EXPECT_EQ(Fichiers->Nombre, 3) << "Controls and Vcl.Controls are one unit";
  // The scope names in their order.
  EXPECT_EQ(Resultat("Forms", Portees({"Winapi", "Vcl"})), "Winapi.Forms@0=lib/Winapi.Forms.pas");
  // Without scope names the names are units of their own, not found.
  EXPECT_EQ(Resultat("Forms", Portees({})), "Forms@-1");
  // An alias first; the unit it means takes the scope names.
  EXPECT_EQ(Resultat("WinTypes", Portees({"Winapi"}, {{"WinTypes", "Windows"}})),
            "Winapi.Windows@0=lib/Winapi.Windows.pas");
  EXPECT_EQ(Resultat("WinTypes", Portees({}, {{"WinTypes", "Winapi.Windows"}})),
            "Winapi.Windows@0=lib/Winapi.Windows.pas");
  // A compiled unit is looked for under the same names.
  Ecris("lib/System.SysUtils.dcu", "");
  TOptionsDirectives delphi = Portees({"Vcl", "System"});
  delphi.Cible = "delphi-win64";
  EXPECT_EQ(Resultat("SysUtils", delphi), "System.SysUtils@-2=lib/System.SysUtils.dcu");
}

TEST_F(SearchRulesLoadTest, TheNameAsWrittenIsLookedForInEveryFolderBeforeAScopedOne) {
  EcrisUnite("Vcl.Forms.pas", "Vcl.Forms");
  EcrisUnite("lib/Forms.pas", "Forms");
  EXPECT_EQ(Resultat("Forms", Portees({"Vcl"})), "Forms@0=lib/Forms.pas");
  // Under Free Pascal's rules too, with the unit written in a .pp file.
  EcrisUnite("lib/Dialogs.pp", "Dialogs");
  EcrisUnite("Vcl.Dialogs.pas", "Vcl.Dialogs");
  TOptionsDirectives fpc = Portees({"Vcl"});
  fpc.Cible = "fpc-linux-x64";
  EXPECT_EQ(Resultat("Dialogs", fpc), "Dialogs@0=lib/Dialogs.pp");
}

TEST_F(SearchRulesLoadTest, FreePascalLooksForIncludeFilesInTheProjectsFolder) {
  EcrisUnite("Extra.pas", "Extra");
  EcrisUnite("lib/Second.pas", "Second");
  Ecris("lib/Lib.pas", "unit Lib;\ninterface\nuses {$I common.inc} Second;\nimplementation\nend.\n");
  Ecris("common.inc", "Extra,");
  EXPECT_EQ(Resultat("Lib", Cible("fpc-linux-x64")),
            "Extra@1=Extra.pas Lib@0=lib/Lib.pas Second@0=lib/Second.pas");
  EXPECT_TRUE(hooks_.avertissements.empty());
  // The including file's folder first.
  Ecris("lib/common.inc", "");
  EXPECT_EQ(Resultat("Lib", Cible("fpc-linux-x64")), "Lib@0=lib/Lib.pas Second@0=lib/Second.pas");
  // Delphi does not look there.
  std::remove(Chemin("lib/common.inc").c_str());
  EXPECT_EQ(Resultat("Lib", Cible("delphi-win32")), "Lib@0=lib/Lib.pas Second@0=lib/Second.pas");
  ASSERT_EQ(hooks_.avertissements.size(), 1u);
  EXPECT_NE(hooks_.avertissements.back().find("include file 'common.inc' not found"), std::string::npos);
}

}  // namespace
}  // namespace quillmap
