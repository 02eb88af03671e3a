#include "project/fpc_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "project/outils_externes.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

std::vector<std::string> Chemins(const std::vector<TDossierProjet>& dossiers) {
  std::vector<std::string> r;
  for (const auto& d : dossiers) r.push_back(d.Chemin);
  return r;
}

// The folders `fpc -vt` says it uses for units or includes ("unit",
// "include"), absolute and without the trailing "/".
std::vector<std::string> DossiersDeFpc(const std::string& sortie, const std::string& sorte, const std::string& ici) {
  std::vector<std::string> r;
  std::istringstream flux(sortie);
  const std::string marque = "Using " + sorte + " path: ";
  for (std::string ligne; std::getline(flux, ligne);) {
    if (ligne.rfind(marque, 0) != 0) continue;
    std::string d = ligne.substr(marque.size());
    if (d.rfind("./", 0) == 0) d = ici + "/" + d.substr(2);
    while (d.size() > 1 && d.back() == '/') d.pop_back();
    r.push_back(d);
  }
  return r;
}

// Options for reading as the real compiler reads in dossier, with dossier as
// its home too, so that no ~/.fpc.cfg of the person running the tests counts.
TOptionsFpcCfg OptionsIci(const std::string& dossier) {
  TOptionsFpcCfg o = OptionsFpcCfgDuSysteme(nullptr);
  o.RepertoireCourant = dossier;
  o.Home = dossier;
  for (auto& [nom, valeur] : o.Environnement) {
    if (nom == "HOME") valeur = dossier;
  }
  return o;
}

std::string LanceFpc(const std::string& dossier, const std::string& arguments) {
  return test::Execute("cd " + test::Cite(dossier) + " && HOME=" + test::Cite(dossier) + " fpc " + arguments).second;
}

TEST(FpcConfig, GivesTheUnitFoldersFpcUsesWithTheInstalledConfiguration) {
  if (!test::OutilInstalle("fpc")) QUILLMAP_SKIP_HORS_CI("fpc is not installed (scripts/setup installs fp-compiler)");
  test::ScopedTempDir dir;
  dir.Write("vide.pas", "program vide;\nbegin\nend.\n");
  const TOptionsFpcCfg o = OptionsIci(dir.path());
  const std::optional<std::string> cfg = TrouveFpcCfg(o);
  ASSERT_TRUE(cfg.has_value()) << "fpc is installed, and so is its configuration";
  const TParametresProjet p = LitFpcCfg(*cfg, o);
  const std::string sortie = LanceFpc(dir.path(), "-vt vide.pas");
  ASSERT_NE(sortie.find("Reading options from file " + *cfg), std::string::npos) << sortie;
  const std::vector<std::string> attendus = DossiersDeFpc(sortie, "unit", dir.path());
  ASSERT_FALSE(attendus.empty()) << sortie;
  EXPECT_EQ(Chemins(p.Unites), attendus);
  EXPECT_EQ(Chemins(p.Inclusions), DossiersDeFpc(sortie, "include", dir.path()));
  for (const auto& d : p.Unites) EXPECT_EQ(d.Origine, OrigineDossier::FpcCfg) << d.Chemin;
}

// A configuration of our own, read by the real compiler from the current
// directory (where it looks first): sections nested and skipped, #ELSE,
// #DEFINE and #UNDEF, an included file, "*" with and without a folder after
// it, $FPC... names, $ENV$ names, "~", relative folders, a folder named
// twice, -Fi against -I.
TEST(FpcConfig, ReadsSectionsIncludesWildcardsAndNamesAsFpcDoes) {
  if (!test::OutilInstalle("fpc")) QUILLMAP_SKIP_HORS_CI("fpc is not installed (scripts/setup installs fp-compiler)");
  test::ScopedTempDir dir;
  for (const char* d : {"large/b", "large/a/dedans", "large/c/dedans", "choisi", "jamais", "inclus", "maison/u",
                        "env/u", "3.2.2-linux", "i1", "i2", "i3", "i4", "deux", "via"}) {
    dir.MakeDir(d);
  }
  dir.Write("fpc.cfg",
            "# a comment, then sections\n"
            "#IFDEF CPUX86_64\n"
            "-Fu/usr/lib/x86_64-linux-gnu/fpc/$fpcversion/units/$fpctarget/rtl\n"
            "#ENDIF\n"
            "-Fudeux\n"
            "-Fularge/*\n"
            "-Fularge/*/dedans\n"
            "#IFNDEF CHOSEN\n"
            "  #DEFINE CHOSEN\n"
            "  -dFROM_IF\n"
            "#ELSE\n"
            "  -dNOT_THIS\n"
            "#ENDIF\n"
            "#ifdef chosen\n"
            "-Fuchoisi\n"
            "#endif\n"
            "#IFDEF NEVER\n"
            "  #IFDEF CPUX86_64\n"
            "  -Fujamais\n"
            "  #ELSE\n"
            "  -Fujamais\n"
            "  #ENDIF\n"
            "#ENDIF\n"
            "-Fu~/maison/u\n"
            "-Fu$QM_ICI$/env/u\n"
            "-Fu$FPCVERSION-$fpcos\n"
            "-Fii1;i2\n"
            "-Ii3\n"
            "-Fii4\n"
            "-dUNDONE\n"
            "#INCLUDE autre.cfg\n"
            "#CFGDIR $QM_ICI$/cfgd\n"
            "#INCLUDE via.cfg\n"
            "-Fudeux\n");
  dir.Write("autre.cfg", "-Fuinclus\n-dFROM_INCLUDE\n#UNDEF UNDONE\n");
  // Found only through #CFGDIR.
  dir.Write("cfgd/via.cfg", "-Fuvia\n");
  const std::vector<std::string> candidats = {"FROM_IF", "NOT_THIS", "CHOSEN", "FROM_INCLUDE", "UNDONE", "NEVER"};
  std::string programme = "program essai;\n";
  for (const std::string& c : candidats) programme += "{$IFDEF " + c + "}{$INFO defined " + c + "}{$ENDIF}\n";
  dir.Write("essai.pas", programme + "begin\nend.\n");

  TOptionsFpcCfg o = OptionsIci(dir.path());
  o.Environnement.emplace_back("QM_ICI", dir.path());
  const std::optional<std::string> cfg = TrouveFpcCfg(o);
  ASSERT_EQ(cfg, dir.path() + "/fpc.cfg");
  const TParametresProjet p = LitFpcCfg(*cfg, o);

  const std::string sortieEnv = test::Execute("cd " + test::Cite(dir.path()) + " && HOME=" + test::Cite(dir.path()) +
                                              " QM_ICI=" + test::Cite(dir.path()) + " fpc -vti essai.pas")
                                    .second;
  ASSERT_NE(sortieEnv.find("Reading options from file"), std::string::npos) << sortieEnv;
  EXPECT_EQ(Chemins(p.Unites), DossiersDeFpc(sortieEnv, "unit", dir.path())) << sortieEnv;
  EXPECT_EQ(Chemins(p.Inclusions), DossiersDeFpc(sortieEnv, "include", dir.path())) << sortieEnv;
  for (const std::string& c : candidats) {
    const bool pourFpc = sortieEnv.find("defined " + c) != std::string::npos;
    const bool pourNous = std::find(p.Symboles.begin(), p.Symboles.end(), c) != p.Symboles.end();
    EXPECT_EQ(pourNous, pourFpc) << c << "\n" << sortieEnv;
  }
  EXPECT_NE(std::find(p.SymbolesRetires.begin(), p.SymbolesRetires.end(), "UNDONE"), p.SymbolesRetires.end());
  // Each folder is credited to the file that named it.
  const auto inclus = std::find_if(p.Unites.begin(), p.Unites.end(),
                                   [&](const TDossierProjet& d) { return d.Chemin == dir.path() + "/inclus"; });
  ASSERT_NE(inclus, p.Unites.end());
  EXPECT_EQ(inclus->Source, dir.path() + "/autre.cfg");
}

TEST(FpcConfig, FindsTheFileWhereTheCompilerLooksFirst) {
  test::ScopedTempDir dir;
  const std::string ici = dir.MakeDir("ici"), maison = dir.MakeDir("maison"), config = dir.MakeDir("config"),
                    compilateur = dir.MakeDir("fpc/3.2.2");
  dir.MakeDir("fpc/etc");
  struct Cas {
    bool courant, home, chemin, compilateurEtc;
    std::string attendu;
  } const cas[] = {
      {true, true, true, true, ici + "/fpc.cfg"},
      {false, true, true, true, maison + "/.fpc.cfg"},
      {false, false, true, true, config + "/fpc.cfg"},
      // Without PPC_CONFIG_PATH, the compiler's ../etc is the configuration path.
      {false, false, false, true, dir.path() + "/fpc/etc/fpc.cfg"},
  };
  for (const Cas& c : cas) {
    for (const std::string f :
         {ici + "/fpc.cfg", maison + "/.fpc.cfg", config + "/fpc.cfg", dir.path() + "/fpc/etc/fpc.cfg"}) {
      std::remove(f.c_str());
    }
    if (c.courant) dir.Write("ici/fpc.cfg", "");
    if (c.home) dir.Write("maison/.fpc.cfg", "");
    if (c.chemin) dir.Write("config/fpc.cfg", "");
    if (c.compilateurEtc) dir.Write("fpc/etc/fpc.cfg", "");
    TOptionsFpcCfg o;
    o.RepertoireCourant = ici;
    o.Home = maison;
    o.CheminConfig = c.chemin ? config : "";
    o.RepertoireCompilateur = compilateur;
    EXPECT_EQ(TrouveFpcCfg(o), c.attendu);
  }
  TOptionsFpcCfg nulle;
  nulle.RepertoireCourant = ici;
  nulle.Home = maison;
  std::remove((dir.path() + "/fpc/etc/fpc.cfg").c_str());
  const bool systeme = test::Execute("test -f /etc/fpc.cfg").first == 0;
  EXPECT_EQ(TrouveFpcCfg(nulle), systeme ? std::optional<std::string>("/etc/fpc.cfg") : std::nullopt);
}

// Read for a project, the file sees the project's symbols and target, and
// starts from the project's folder.
TEST(FpcConfig, ReadsForAProjectWithItsSymbolsTargetAndFolder) {
  test::ScopedTempDir dir;
  for (const char* d : {"p/ici", "p/ailleurs", "p/win"}) dir.MakeDir(d);
  const std::string cfg = dir.Write("p/fpc.cfg",
                                    "#IFDEF DU_PROJET\n-Fuici\n#ENDIF\n#IFDEF RETIRE\n-Fuailleurs\n#ENDIF\n"
                                    "#IFDEF WIN64\n-Fuwin\n#ENDIF\n");
  TParametresProjet projet;
  projet.FichierProjet = dir.path() + "/p/p.lpi";
  projet.Cible = "fpc-win64";
  projet.Symboles = {"DU_PROJET"};
  projet.SymbolesRetires = {"RETIRE"};
  TOptionsFpcCfg o = OptionsFpcCfgDuProjet(projet);
  o.Symboles.push_back("RETIRE");  // defined by the target, say; the project's -u wins
  o.Home = dir.path();
  EXPECT_EQ(o.RepertoireCourant, dir.path() + "/p");
  EXPECT_EQ(o.Os, "win64");
  EXPECT_EQ(TrouveFpcCfg(o), cfg);
  const TParametresProjet r = LitFpcCfg(cfg, o);
  const std::string p = dir.path() + "/p";
  std::vector<std::string> unites;
  for (const auto& d : r.Unites) {
    if (d.Source == cfg) unites.push_back(d.Chemin);
  }
  EXPECT_EQ(unites, (std::vector<std::string>{p + "/win", p + "/ici"}));
}

TEST(FpcConfig, RefusesWhatTheCompilerRefusesNamingFileAndLine) {
  test::ScopedTempDir dir;
  struct Cas {
    const char* texte;
    long ligne;
    const char* dit;
  } const cas[] = {
      {"-Fu/tmp\n#ELSE\n", 2, "#ELSE without #IFDEF"},
      {"#IFDEF A\n#ENDIF\n#endif\n", 3, "#ENDIF without #IFDEF"},
      {"# nothing\n#INCLUDE boucle.cfg\n", 2, "included more than"},
      {"#IFDEF A\n#IFNDEF B\n#ENDIF\n", 1, "still open"},
  };
  for (const Cas& c : cas) {
    const std::string f = dir.Write("boucle.cfg", c.texte);
    TOptionsFpcCfg o;
    o.RepertoireCourant = dir.path();
    try {
      LitFpcCfg(f, o);
      ADD_FAILURE() << c.texte << ": accepted";
    } catch (const FpcCfgError& e) {
      EXPECT_EQ(e.Fichier(), f);
      EXPECT_EQ(e.Ligne(), c.ligne) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.dit), std::string::npos) << e.what();
    }
  }
  TOptionsFpcCfg o;
  o.RepertoireCourant = dir.path();
  EXPECT_THROW(LitFpcCfg(dir.path() + "/none.cfg", o), IoError);
  const std::string f = dir.Write("manque.cfg", "-Fu/tmp\n#INCLUDE absent.cfg\n");
  EXPECT_THROW(LitFpcCfg(f, o), IoError);
  // Neither waited on nor read without end.
  ASSERT_EQ(::mkfifo((dir.path() + "/tube.cfg").c_str(), 0600), 0);
  for (const char* inclus : {"tube.cfg", "/dev/zero"}) {
    const std::string g = dir.Write("special.cfg", std::string("#INCLUDE ") + inclus + "\n");
    try {
      LitFpcCfg(g, o);
      ADD_FAILURE() << inclus << " was read";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace quillmap
