#include "project/lazarus_project.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "project/lazarus_links.h"
#include "project/outils_externes.h"
#include "project/xml_tree.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Chemins(const std::vector<TDossierProjet>& dossiers) {
  std::vector<std::string> r;
  for (const auto& d : dossiers) r.push_back(d.Chemin);
  return r;
}

std::string Avertissements(const TParametresProjet& p) {
  std::string r;
  for (const auto& a : p.Avertissements) {
    r += a.Fichier + ":" + std::to_string(a.Ligne) + ": " + a.Element + " = " + a.Valeur + ": " + a.Raison + "\n";
  }
  return r;
}

// Options that reach nothing of the machine's Lazarus set-up but what a
// test gives: the configuration folder is the test's own.
TOptionsLazarus OptionsDeTest(const std::string& dossier) {
  TOptionsLazarus o;
  o.RepertoireConfig = dossier + "/config-lazarus";
  o.RepertoireConfigSecondaire = dossier + "/config-systeme";
  o.RepertoireLazarus = dossier + "/lazarus";
  o.Home = dossier;
  return o;
}

// A project file with one build mode whose options are compilerOptions,
// and requiring the packages given (XML of RequiredPackages items).
std::string Lpi(const std::string& compilerOptions, const std::string& requis = "", const std::string& general = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  "
         "<ProjectOptions>\n    <Version Value=\"12\"/>\n"
         "    <General>\n      <SessionStorage Value=\"None\"/>\n" +
         general +
         "    </General>\n"
         "    <RequiredPackages>\n" +
         requis +
         "    </RequiredPackages>\n"
         "    <Units>\n      <Unit>\n        <Filename Value=\"p.lpr\"/>\n     "
         " </Unit>\n    </Units>\n"
         "  </ProjectOptions>\n  <CompilerOptions>\n" +
         compilerOptions + "  </CompilerOptions>\n</CONFIG>\n";
}

std::string Lpk(const std::string& nom, const std::string& requis = "", const std::string& options = "") {
  return "<?xml version=\"1.0\"?>\n<CONFIG>\n  <Package Version=\"5\">\n    "
         "<Name Value=\"" +
         nom + "\"/>\n    <CompilerOptions>\n" + options + "    </CompilerOptions>\n    <RequiredPkgs>\n" + requis +
         "    </RequiredPkgs>\n  </Package>\n</CONFIG>\n";
}

std::string Requis(const std::string& nom, const std::string& defaut = "", bool prefere = false) {
  std::string r = "      <Item>\n        <PackageName Value=\"" + nom + "\"/>\n";
  if (!defaut.empty()) {
    r += "        <DefaultFilename Value=\"" + defaut + "\"" + (prefere ? " Prefer=\"True\"" : "") + "/>\n";
  }
  return r + "      </Item>\n";
}

// ---- against the real lazbuild

// One compiler run of a lazbuild --verbose log: its title, and the folders,
// symbols and switches of its command line, folders made absolute against
// the folder it runs in.
struct Compilation {
  std::string titre;
  std::vector<std::string> unites, inclusions, definis, retires;
  std::string sortie, mode, os, cpu;
};

bool MemeTexteTest(std::string a, std::string b) {
  for (std::string* s : {&a, &b}) {
    for (char& c : *s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return a == b;
}

std::string SansBarre(std::string d) {
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::vector<Compilation> CompilationsDe(const std::string& journal) {
  std::vector<Compilation> r;
  std::string dossier;
  std::istringstream flux(journal);
  const auto valeur = [](const std::string& l) {
    const std::size_t d = l.find('"');
    return l.substr(d + 1, l.rfind('"') - d - 1);
  };
  for (std::string l; std::getline(flux, l);) {
    if (l.rfind("Info: (lazarus) Execute Title=", 0) == 0) {
      r.push_back({});
      r.back().titre = valeur(l);
    } else if (l.rfind("Info: (lazarus) Working Directory=", 0) == 0) {
      dossier = SansBarre(valeur(l));
    } else if (l.rfind("Info: (lazarus) Param[", 0) == 0 && !r.empty()) {
      const std::string p = valeur(l);
      Compilation& c = r.back();
      const auto absolu = [&](const std::string& d) { return SansBarre(d[0] == '/' ? d : dossier + "/" + d); };
      if (p.rfind("-Fu", 0) == 0) c.unites.push_back(absolu(p.substr(3)));
      if (p.rfind("-Fi", 0) == 0) c.inclusions.push_back(absolu(p.substr(3)));
      if (p.rfind("-FU", 0) == 0) c.sortie = absolu(p.substr(3));
      if (p.rfind("-d", 0) == 0) c.definis.push_back(p.substr(2));
      if (p.rfind("-u", 0) == 0) c.retires.push_back(p.substr(2));
      if (p.rfind("-M", 0) == 0) c.mode = p.substr(2);
      if (p.rfind("-T", 0) == 0) c.os = p.substr(2);
      if (p.rfind("-P", 0) == 0) c.cpu = p.substr(2);
    }
  }
  return r;
}

void Ajoute(std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (const std::string& x : b) {
    if (std::find(a.begin(), a.end(), x) == a.end()) a.push_back(x);
  }
}

// What the reader must give for what lazbuild compiled: the folders of the
// opened file's own run, then of each package's run in the order the
// packages' output folders come on that command line, output folders left
// out (they hold compiled units only); the symbols and syntax mode of the
// opened file's run.
void CompareAvecLazbuild(const TParametresProjet& p, const std::vector<Compilation>& compilations,
                         const std::string& titre) {
  std::map<std::string, const Compilation*> parSortie;
  const Compilation* principale = nullptr;
  for (const Compilation& c : compilations) {
    if (c.titre.rfind(titre, 0) == 0) principale = &c;
    if (c.titre.rfind("Compile package ", 0) == 0) parSortie[c.sortie] = &c;
  }
  ASSERT_NE(principale, nullptr) << "lazbuild ran no \"" << titre << "\"";
  const auto sources = [&](const Compilation& c) {
    std::vector<std::string> r;
    for (const std::string& d : c.unites) {
      if (parSortie.count(d) == 0 && d != c.sortie) r.push_back(d);
    }
    return r;
  };
  std::vector<std::string> unites = sources(*principale), inclusions = principale->inclusions, paquets;
  for (const std::string& d : principale->unites) {
    auto it = parSortie.find(d);
    if (it == parSortie.end()) continue;
    Ajoute(unites, sources(*it->second));
    Ajoute(inclusions, it->second->inclusions);
    const std::string nom = it->second->titre.substr(std::string("Compile package ").size());
    paquets.push_back(nom.substr(0, nom.find(' ')));
  }
  EXPECT_EQ(Chemins(p.Unites), unites) << titre;
  EXPECT_EQ(Chemins(p.Inclusions), inclusions) << titre;
  EXPECT_EQ(p.PaquetsRequis, paquets) << titre;
  EXPECT_EQ(p.Symboles, principale->definis) << titre;
  EXPECT_EQ(p.SymbolesRetires, principale->retires) << titre;
  EXPECT_TRUE(principale->mode.empty() || MemeTexteTest(p.ModeSyntaxe, principale->mode))
      << p.ModeSyntaxe << " against -M" << principale->mode;
  // lazbuild names a target only when the build mode does; the machine's
  // own otherwise.
  const std::string os = principale->os.empty() ? "linux" : principale->os;
  const std::string cpu = principale->cpu.empty() ? "x86_64" : principale->cpu;
  EXPECT_EQ(p.Cible, os == "linux" && cpu == "x86_64" ? "fpc-linux-x64" : "") << os << " " << cpu;
}

// A console program with two build modes, CustomOptions, a .pp unit, an
// include in the project's folder, three packages (one through another, one
// whose users get an include folder): lazbuild builds each mode, and the
// reader gives what lazbuild gives the compiler.
TEST(LazarusProject, GivesTheFoldersSymbolsAndModeLazbuildCompilesWith) {
  if (!test::OutilInstalle("lazbuild")) {
    QUILLMAP_SKIP_HORS_CI(
        "lazbuild is not installed (scripts/setup installs "
        "lcl-utils-2.2 and lcl-units-2.2)");
  }
  test::ScopedTempDir dir;
  const std::string projet = dir.path() + "/outil";
  fs::copy(std::string(QUILLMAP_FIXTURES_DIR) + "/lazarus/outil", projet, fs::copy_options::recursive);
  TOptionsLazarus o = OptionsLazarusDuSysteme();
  o.RepertoireConfig = dir.path() + "/config";
  o.Home = dir.path();
  struct Cas {
    const char* mode;
    std::vector<std::string> avecTraces;
    bool cible;  // whether the mode names its target
  } const cas[] = {{"Default", {"AVEC_TRACES"}, false}, {"Release", {}, true}, {"", {}, true}};
  for (const Cas& c : cas) {
    o.ModeCompilation = c.mode;
    // Read before lazbuild runs, as a user opens a project never built.
    const TParametresProjet p = LitProjetLazarus(projet + "/outil.lpi", o);
    EXPECT_EQ(p.SourcePrincipale, projet + "/outil.lpr");
    EXPECT_EQ(p.Configuration, *c.mode ? c.mode : "Release") << "the active mode is the project's choice";
    EXPECT_EQ(p.Avertissements.size(), 0u) << Avertissements(p);
    const std::string bm = *c.mode ? std::string(" --bm=") + c.mode : "";
    const auto [etat, journal] =
        test::Execute("lazbuild --verbose -B -r --primary-config-path=" + test::Cite(o.RepertoireConfig) + bm + " " +
                      test::Cite(projet + "/outil.lpi"));
    ASSERT_EQ(etat, 0) << journal;
    const std::vector<Compilation> compilations = CompilationsDe(journal);
    CompareAvecLazbuild(p, compilations, "Compile Project");
    const bool cible = std::any_of(compilations.begin(), compilations.end(), [](const Compilation& c) {
      return c.titre.rfind("Compile Project", 0) == 0 && c.os == "linux" && c.cpu == "x86_64";
    });
    EXPECT_EQ(cible, c.cible) << c.mode;
  }
  // The session beside the project names the mode last chosen; lazbuild
  // builds that one when none is asked for, and so the reader reads it.
  {
    std::string lpi = test::ReadFile(projet + "/outil.lpi");
    const std::string aucune = "<SessionStorage Value=\"None\"/>";
    ASSERT_NE(lpi.find(aucune), std::string::npos);
    lpi.replace(lpi.find(aucune), aucune.size(), "<SessionStorage Value=\"InProjectDir\"/>");
    dir.Write("outil/outil.lpi", lpi);
    dir.Write("outil/outil.lps",
              "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectSession>\n    <BuildModes Active=\"Default\"/>\n"
              "  </ProjectSession>\n</CONFIG>\n");
    o.ModeCompilation.clear();
    const TParametresProjet p = LitProjetLazarus(projet + "/outil.lpi", o);
    EXPECT_EQ(p.Configuration, "Default");
    const auto [etat, journal] =
        test::Execute("lazbuild --verbose -B -r --primary-config-path=" + test::Cite(o.RepertoireConfig) + " " +
                      test::Cite(projet + "/outil.lpi"));
    ASSERT_EQ(etat, 0) << journal;
    EXPECT_NE(journal.find("Compile Project, Mode: Default"), std::string::npos) << journal;
    CompareAvecLazbuild(p, CompilationsDe(journal), "Compile Project");
  }
  // A package opened by itself: its own files are the units.
  const TParametresProjet paqa = LitPaquetLazarus(projet + "/paquets/paqa/paqa.lpk", o);
  EXPECT_EQ(paqa.UnitesDuProjet, (std::vector<std::pair<std::string, std::string>>{
                                     {"paqa_outils", projet + "/paquets/paqa/source/paqa_outils.pas"}}));
  EXPECT_TRUE(paqa.SourcePrincipale.empty());
  const auto [etat, journal] =
      test::Execute("lazbuild --verbose -B -r --primary-config-path=" + test::Cite(o.RepertoireConfig) + " " +
                    test::Cite(projet + "/paquets/paqa/paqa.lpk"));
  ASSERT_EQ(etat, 0) << journal;
  std::vector<Compilation> compilations = CompilationsDe(journal);
  CompareAvecLazbuild(paqa, compilations, "Compile package paqa");
}

// ---- folders and macros

TEST(LazarusProject, ResolvesFoldersAndMacrosAsTheIdeDoes) {
  test::ScopedTempDir dir;
  const std::string p = dir.MakeDir("p");
  for (const char* d : {"p/src/sub", "p/~/x", "p/linux/x86_64", "p/unix", "p/gtk2", "p/3.2.2", "p/v30202",
                        "lazarus/lcl", "env/u", "abs"}) {
    dir.MakeDir(d);
  }
  TOptionsLazarus o = OptionsDeTest(dir.path());
  o.Environnement = {{"QM_ICI", dir.path() + "/env"}};
  struct Cas {
    std::string ecrit;
    std::vector<std::string> dossiers;  // before the project's own folder
    std::string raison;                 // of the one warning, when there is one
  } const cas[] = {
      {"src", {p + "/src"}, ""},
      {"src\\sub", {p + "/src/sub"}, ""},
      {dir.path() + "/abs", {dir.path() + "/abs"}, ""},
      // Lazarus reads "~" as a folder's name, as here.
      {"~/x", {p + "/~/x"}, ""},
      {"$(TargetOS)/$(TargetCPU);$(SrcOS)", {p + "/linux/x86_64", p + "/unix"}, ""},
      {"$(LCLWidgetType);$(FPCVer);$(ProjPath)src", {p + "/gtk2", p + "/3.2.2", p + "/src"}, ""},
      {"v$(FPC_FULLVERSION)", {p + "/v30202"}, ""},
      {"$(LazarusDir)lcl;$Env(QM_ICI)/u", {dir.path() + "/lazarus/lcl", dir.path() + "/env/u"}, ""},
      {"src;; src ;src/", {p + "/src"}, ""},
      {"$(Nope)/x;src", {p + "/src"}, "the macro $(Nope) is not known"},
      {"absent;src", {p + "/src"}, "no such folder: " + p + "/absent"},
  };
  for (const Cas& c : cas) {
    const std::string lpi = dir.Write(
        "p/p.lpi", Lpi("    <SearchPaths>\n      <OtherUnitFiles Value=\"" + c.ecrit + "\"/>\n    </SearchPaths>\n"));
    const TParametresProjet r = LitProjetLazarus(lpi, o);
    std::vector<std::string> attendus = c.dossiers;
    attendus.push_back(p);
    EXPECT_EQ(Chemins(r.Unites), attendus) << c.ecrit;
    EXPECT_EQ(r.SourcePrincipale, p + "/p.lpr");
    if (c.raison.empty()) {
      EXPECT_TRUE(r.Avertissements.empty()) << c.ecrit << "\n" << Avertissements(r);
      continue;
    }
    ASSERT_EQ(r.Avertissements.size(), 1u) << c.ecrit << "\n" << Avertissements(r);
    const TAvertissementProjet& a = r.Avertissements[0];
    EXPECT_EQ(a.Fichier, lpi);
    EXPECT_EQ(a.Ligne, 18);
    EXPECT_EQ(a.Element, "CompilerOptions/SearchPaths/OtherUnitFiles");
    EXPECT_EQ(a.Raison, c.raison);
    EXPECT_EQ(c.ecrit.rfind(a.Valeur, 0), 0u) << a.Valeur;
  }
}

// A new project's include path is its output folder, which only the first
// build makes: before it, the folder is left out without a word.
TEST(LazarusProject, LeavesOutAnOutputFolderNotBuiltYet) {
  test::ScopedTempDir dir;
  const std::string lpi = dir.Write(
      "p/p.lpi", Lpi("    <SearchPaths>\n      <IncludeFiles Value=\"$(ProjOutDir)\"/>\n"
                     "      <UnitOutputDirectory Value=\"lib/$(TargetCPU)-$(TargetOS)\"/>\n    </SearchPaths>\n"));
  const TParametresProjet avant = LitProjetLazarus(lpi, OptionsDeTest(dir.path()));
  EXPECT_TRUE(avant.Inclusions.empty());
  EXPECT_TRUE(avant.Avertissements.empty()) << Avertissements(avant);
  const std::string sortie = dir.MakeDir("p/lib/x86_64-linux");
  const TParametresProjet apres = LitProjetLazarus(lpi, OptionsDeTest(dir.path()));
  EXPECT_EQ(Chemins(apres.Inclusions), std::vector<std::string>{sortie});
}

TEST(LazarusProject, TakesTheTargetFromTheOptionsAndCustomOptions) {
  test::ScopedTempDir dir;
  for (const char* d : {"p/win64", "p/linux", "p/darwin"}) dir.MakeDir(d);
  struct Cas {
    std::string os, cpu, perso, cible, dossier;
    bool averti;
  } const cas[] = {
      {"", "", "", "fpc-linux-x64", "linux", false},
      {"win64", "x86_64", "", "fpc-win64", "win64", false},
      {"Win64", "", "", "fpc-win64", "win64", false},
      {"", "", "-Twin64", "fpc-win64", "win64", false},
      {"win64", "", "-Tlinux -dX", "fpc-linux-x64", "linux", false},
      {"darwin", "aarch64", "", "", "darwin", true},
      {"linux", "i386", "", "", "linux", true},
  };
  for (const Cas& c : cas) {
    std::string options =
        "    <SearchPaths>\n      <OtherUnitFiles "
        "Value=\"$(TargetOS)\"/>\n    </SearchPaths>\n"
        "    <CodeGeneration>\n";
    if (!c.os.empty()) options += "      <TargetOS Value=\"" + c.os + "\"/>\n";
    if (!c.cpu.empty()) options += "      <TargetCPU Value=\"" + c.cpu + "\"/>\n";
    options += "    </CodeGeneration>\n    <Other>\n      <CustomOptions Value=\"" + c.perso + "\"/>\n    </Other>\n";
    const TParametresProjet r = LitProjetLazarus(dir.Write("p/p.lpi", Lpi(options)), OptionsDeTest(dir.path()));
    EXPECT_EQ(r.Cible, c.cible) << c.os << " " << c.cpu << " " << c.perso;
    ASSERT_FALSE(r.Unites.empty());
    EXPECT_EQ(r.Unites[0].Chemin, dir.path() + "/p/" + c.dossier);
    EXPECT_EQ(r.Avertissements.size(), c.averti ? 1u : 0u) << Avertissements(r);
  }
}

TEST(LazarusProject, ReadsCustomOptionsAsTheCompilerTakesThem) {
  test::ScopedTempDir dir;
  for (const char* d : {"p/a", "p/b", "p/i", "p/j", "home/h"}) dir.MakeDir(d);
  TOptionsLazarus o = OptionsDeTest(dir.path());
  o.Home = dir.path() + "/home";
  const TParametresProjet r = LitProjetLazarus(
      dir.Write("p/p.lpi", Lpi("    <Parsing>\n      <SyntaxOptions>\n        "
                               "<SyntaxMode Value=\"Delphi\"/>\n"
                               "      </SyntaxOptions>\n    </Parsing>\n"
                               "    <Other>\n      <CustomOptions Value=\"-dUN "
                               "-dDEUX:=2&#10;-uTROIS -Fua;b "
                               "-Fi&quot;i&quot; -Ij -dTROIS -uUN -Fu~/h "
                               "-MObjFPC -O3 -Xs -FNSystem;Unix -FNsystem -dX$(Nope)\"/>\n    </Other>\n")),
      o);
  const std::string p = dir.path() + "/p";
  EXPECT_EQ(Chemins(r.Unites), (std::vector<std::string>{p, p + "/a", p + "/b", dir.path() + "/home/h"}));
  EXPECT_EQ(Chemins(r.Inclusions), (std::vector<std::string>{p + "/i", p + "/j"}));
  EXPECT_EQ(r.Symboles, (std::vector<std::string>{"DEUX", "TROIS", "X"}))
      << "a macro not known is read as nothing, and the other options kept, as the IDE does";
  EXPECT_EQ(r.SymbolesRetires, (std::vector<std::string>{"UN"}));
  EXPECT_EQ(r.ModeSyntaxe, "ObjFPC") << "-M comes after SyntaxMode on the command line";
  EXPECT_EQ(r.PorteesUnites, (std::vector<std::string>{"System", "Unix"}));
  ASSERT_EQ(r.Avertissements.size(), 1u) << Avertissements(r);
  EXPECT_EQ(r.Avertissements[0].Raison, "the macro $(Nope) is not known");
  EXPECT_EQ(r.Avertissements[0].Element, "CompilerOptions/Other/CustomOptions");
}

// ---- build modes

// The older form of the file: numbered items under a Count, the main unit
// by its index; the session's file choosing the mode and holding one of
// its own; the build matrix giving a macro and options to some modes.
TEST(LazarusProject, ChoosesTheBuildModeAsTheIdeDoes) {
  test::ScopedTempDir dir;
  for (const char* d : {"p/defaut", "p/second", "p/qt5", "p/gtk2", "p/session"}) dir.MakeDir(d);
  const std::string lpi = dir.Write("p/p.lpi",
                                    "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectOptions>\n    <Version "
                                    "Value=\"11\"/>\n"
                                    "    <General>\n      <MainUnit Value=\"1\"/>\n    </General>\n"
                                    "    <BuildModes Count=\"2\" Active=\"Second\">\n"
                                    "      <Item1 Name=\"Default\" Default=\"True\"/>\n"
                                    "      <Item2 Name=\"Second\">\n        <CompilerOptions>\n"
                                    "          <SearchPaths>\n            <OtherUnitFiles "
                                    "Value=\"second;$(LCLWidgetType)\"/>\n"
                                    "          </SearchPaths>\n        </CompilerOptions>\n      </Item2>\n"
                                    "      <SharedMatrixOptions Count=\"3\">\n"
                                    "        <Item1 ID=\"1\" Modes=\"Second\" Type=\"IDEMacro\" "
                                    "MacroName=\"LCLWidgetType\" Value=\"qt5\"/>\n"
                                    "        <Item2 ID=\"2\" Modes=\"Default,Second\" Value=\"-dMATRICE\"/>\n"
                                    "        <Item3 ID=\"3\" Targets=\"unpaquet\" Modes=\"Second\" "
                                    "Value=\"-dAILLEURS\"/>\n"
                                    "      </SharedMatrixOptions>\n"
                                    "    </BuildModes>\n"
                                    "    <Units Count=\"2\">\n      <Unit0>\n        <Filename "
                                    "Value=\"autre.pas\"/>\n      </Unit0>\n"
                                    "      <Unit1>\n        <Filename Value=\"src\\principal.lpr\"/>\n      "
                                    "</Unit1>\n    </Units>\n"
                                    "  </ProjectOptions>\n  <CompilerOptions>\n    <SearchPaths>\n"
                                    "      <OtherUnitFiles Value=\"defaut;$(LCLWidgetType)\"/>\n    "
                                    "</SearchPaths>\n  </CompilerOptions>\n"
                                    "</CONFIG>\n");
  const std::string p = dir.path() + "/p";
  TOptionsLazarus o = OptionsDeTest(dir.path());
  struct Cas {
    std::string demande, session, mode;
    std::vector<std::string> dossiers;
    std::vector<std::string> symboles;
  } const cas[] = {
      {"", "", "Second", {p + "/second", p + "/qt5", p}, {"MATRICE"}},
      {"default", "", "Default", {p + "/defaut", p + "/gtk2", p}, {"MATRICE"}},
      {"", "Default", "Default", {p + "/defaut", p + "/gtk2", p}, {"MATRICE"}},
      {"", "DeSession", "DeSession", {p + "/session", p}, {}},
  };
  for (const Cas& c : cas) {
    std::remove((p + "/p.lps").c_str());
    if (!c.session.empty()) {
      dir.Write("p/p.lps",
                "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectSession>\n"
                "    <BuildModes Active=\"" +
                    c.session +
                    "\">\n"
                    "      <Item Name=\"DeSession\">\n        <CompilerOptions>\n"
                    "          <SearchPaths>\n            <OtherUnitFiles "
                    "Value=\"session\"/>\n"
                    "          </SearchPaths>\n        </CompilerOptions>\n      "
                    "</Item>\n"
                    "    </BuildModes>\n  </ProjectSession>\n</CONFIG>\n");
    }
    o.ModeCompilation = c.demande;
    const TParametresProjet r = LitProjetLazarus(lpi, o);
    EXPECT_EQ(r.Configuration, c.mode);
    EXPECT_EQ(Chemins(r.Unites), c.dossiers) << c.mode;
    EXPECT_EQ(r.Symboles, c.symboles) << c.mode;
    EXPECT_EQ(r.SourcePrincipale, p + "/src/principal.lpr");
  }
  o.ModeCompilation = "Absent";
  try {
    LitProjetLazarus(lpi, o);
    ADD_FAILURE() << "a build mode that is not there was read";
  } catch (const XmlError& e) {
    EXPECT_EQ(e.Fichier(), lpi);
    EXPECT_NE(std::string(e.what()).find("no build mode \"Absent\" (it has Default, Second"), std::string::npos)
        << e.what();
  }
}

// ---- packages

TEST(LazarusProject, FindsRequiredPackagesWhereTheIdeFindsThem) {
  test::ScopedTempDir dir;
  const TOptionsLazarus o = OptionsDeTest(dir.path());
  for (const std::string n :
       {"u/parlien", "g/parlien", "g/global", "g/ordre", "d/ordre", "d/defaut", "d/prefere", "u/prefere"}) {
    const std::string nom = n.substr(n.find('/') + 1);
    dir.Write(n + "/" + nom + ".lpk", Lpk(nom));
  }
  // Beside the project itself.
  dir.Write("p/voisin.lpk", Lpk("voisin"));
  dir.Write("config-lazarus/packagefiles.xml",
            "<?xml version=\"1.0\"?>\n<CONFIG>\n  <UserPkgLinks Count=\"2\">\n"
            "    <Item1>\n      <Name Value=\"parlien\"/>\n      <Filename Value=\"" +
                dir.path() +
                "/u/parlien/parlien.lpk\"/>\n    </Item1>\n"
                "    <Item2>\n      <Name Value=\"Prefere\"/>\n      <Filename "
                "Value=\"" +
                dir.path() +
                "/u/prefere/prefere.lpk\"/>\n    </Item2>\n  "
                "</UserPkgLinks>\n</CONFIG>\n");
  dir.MakeDir("lazarus/comp");
  dir.Write("lazarus/comp/global.lpk", Lpk("global"));
  dir.Write("lazarus/packager/globallinks/global-1.0.lpl", "$(LazarusDir)comp/global.lpk\n");
  dir.Write("lazarus/packager/globallinks/parlien-2.lpl", dir.path() + "/g/parlien/parlien.lpk\n");
  dir.Write("lazarus/packager/globallinks/ordre-0.lpl", dir.path() + "/g/ordre/ordre.lpk\n");
  const std::string lpi =
      dir.Write("p/p.lpi",
                Lpi("", Requis("parlien") + Requis("global") + Requis("ordre", "../d/ordre/ordre.lpk") +
                            Requis("defaut", "../d/defaut/defaut.lpk") +
                            Requis("prefere", "../d/prefere/prefere.lpk", true) + Requis("voisin") + Requis("absent")));
  const TParametresProjet r = LitProjetLazarus(lpi, o);
  std::map<std::string, std::string> trouves;
  for (const TDossierProjet& d : r.Unites) {
    if (d.Origine == OrigineDossier::Paquet) trouves[fs::path(d.Source).stem().string()] = d.Source;
  }
  const std::string b = dir.path();
  EXPECT_EQ(trouves, (std::map<std::string, std::string>{{"parlien", b + "/u/parlien/parlien.lpk"},
                                                         {"global", b + "/lazarus/comp/global.lpk"},
                                                         {"ordre", b + "/g/ordre/ordre.lpk"},
                                                         {"defaut", b + "/d/defaut/defaut.lpk"},
                                                         {"prefere", b + "/d/prefere/prefere.lpk"}}))
      << "voisin.lpk lies in the project's folder, already searched as the "
         "project's";
  // Packages that require none come name against name, in reverse order.
  EXPECT_EQ(r.PaquetsRequis, (std::vector<std::string>{"voisin", "prefere", "parlien", "ordre", "global", "defaut"}));
  ASSERT_EQ(r.Avertissements.size(), 1u) << Avertissements(r);
  EXPECT_EQ(r.Avertissements[0].Fichier, lpi);
  EXPECT_EQ(r.Avertissements[0].Element, "ProjectOptions/RequiredPackages/Item7");
  EXPECT_EQ(r.Avertissements[0].Valeur, "absent");
}

TEST(LazarusProject, GivesEachPackageOnceAfterThoseThatRequireIt) {
  test::ScopedTempDir dir;
  dir.MakeDir("a/src");
  dir.Write("a/a.lpk", Lpk("a", Requis("b", "../b/b.lpk") + Requis("c", "../c/c.lpk"),
                           "      <SearchPaths>\n        <OtherUnitFiles Value=\"src\"/>\n"
                           "        <IncludeFiles Value=\"$(PkgDir)src\"/>\n      "
                           "</SearchPaths>\n"));
  dir.Write("b/b.lpk", Lpk("b", Requis("c", "../c/c.lpk")));
  dir.Write("c/c.lpk", Lpk("c"));
  dir.MakeDir("b/sous");
  const TParametresProjet r =
      LitProjetLazarus(dir.Write("p/p.lpi", Lpi("    <SearchPaths>\n      <OtherUnitFiles Value=\"$PkgDir(B)sous\"/>\n"
                                                "    </SearchPaths>\n",
                                                Requis("c", "../c/c.lpk") + Requis("a", "../a/a.lpk"))),
                       OptionsDeTest(dir.path()));
  const std::string b = dir.path();
  EXPECT_EQ(Chemins(r.Unites),
            (std::vector<std::string>{b + "/b/sous", b + "/p", b + "/a/src", b + "/a", b + "/b", b + "/c"}));
  EXPECT_EQ(Chemins(r.Inclusions), (std::vector<std::string>{b + "/a/src"}));
  EXPECT_EQ(r.PaquetsRequis, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(r.Unites[2].Origine, OrigineDossier::Paquet);
  EXPECT_EQ(r.Unites[2].Source, b + "/a/a.lpk");
  EXPECT_EQ(r.Unites[0].Origine, OrigineDossier::Projet);
  EXPECT_TRUE(r.Avertissements.empty()) << Avertissements(r);
}

// The build conditionals add to the folders and options, the Usage ones to
// what a package gives its users; a script that stops is one warning.
TEST(LazarusProject, TakesWhatTheBuildConditionalsAdd) {
  test::ScopedTempDir dir;
  for (const char* d : {"k/nonwin", "k/inc", "k/pour", "p/cond"}) dir.MakeDir(d);
  const std::string script =
      "if SrcOS&lt;&gt;'win' then begin&#10;  UnitPath := 'nonwin';&#10;  IncPath := 'inc';&#10;"
      "  UsageUnitPath := '$(PkgDir)pour';&#10;  UsageCustomOptions := '-dDE_K';&#10;end;";
  dir.Write("k/k.lpk", Lpk("k", "", "      <Conditionals Value=\"" + script + "\"/>\n"));
  const std::string j =
      dir.Write("j/j.lpk", Lpk("j", "", "      <Conditionals Value=\"A := 'a';&#10;if then B := 'b';\"/>\n"));
  const std::string lpi = dir.Write("p/p.lpi", Lpi("    <Conditionals Value=\"CustomOptions += '-dCOND -Fucond';\"/>\n",
                                                   Requis("k", "../k/k.lpk") + Requis("j", "../j/j.lpk")));
  const TParametresProjet r = LitProjetLazarus(lpi, OptionsDeTest(dir.path()));
  const std::string b = dir.path();
  EXPECT_EQ(Chemins(r.Unites),
            (std::vector<std::string>{b + "/p", b + "/p/cond", b + "/k/nonwin", b + "/k", b + "/k/pour", b + "/j"}));
  EXPECT_EQ(Chemins(r.Inclusions), std::vector<std::string>{b + "/k/inc"});
  EXPECT_EQ(r.Symboles, (std::vector<std::string>{"COND", "DE_K"}));
  ASSERT_EQ(r.Avertissements.size(), 1u) << Avertissements(r);
  EXPECT_EQ(r.Avertissements[0].Fichier, j);
  EXPECT_EQ(r.Avertissements[0].Ligne, 7) << "the script's second line, in the element of line 6";
  EXPECT_EQ(r.Avertissements[0].Element, "Package/CompilerOptions/Conditionals");
  EXPECT_NE(r.Avertissements[0].Raison.find("line 2"), std::string::npos) << r.Avertissements[0].Raison;
}

// A project of the installed Lazarus that uses the LCL: its packages come
// through the installation's global links, LCLBase's conditionals give its
// folder for other systems than Windows, and nothing is left unresolved.
TEST(LazarusProject, OpensAnLclProjectOfTheInstalledLazarus) {
  if (!test::OutilInstalle("lazbuild")) {
    QUILLMAP_SKIP_HORS_CI("Lazarus is not installed (scripts/setup installs lazarus-ide and lcl-units-2.2)");
  }
  test::ScopedTempDir dir;
  TOptionsLazarus o = OptionsLazarusDuSysteme();
  o.RepertoireConfig = dir.path() + "/config";
  const std::string lazarus = TrouveRepertoireLazarus(o.RepertoireConfig, o.RepertoireConfigSecondaire, "/usr/bin");
  ASSERT_FALSE(lazarus.empty());
  const TParametresProjet r = LitProjetLazarus(lazarus + "/examples/checkbox.lpi", o);
  EXPECT_TRUE(r.Avertissements.empty()) << Avertissements(r);
  EXPECT_EQ(r.SourcePrincipale, lazarus + "/examples/checkbox.pp");
  for (const char* paquet : {"LCL", "LCLBase", "LazUtils", "FCL"}) {
    EXPECT_NE(std::find(r.PaquetsRequis.begin(), r.PaquetsRequis.end(), paquet), r.PaquetsRequis.end()) << paquet;
  }
  const std::vector<std::string> unites = Chemins(r.Unites);
  for (const std::string d : {"/lcl", "/lcl/nonwin32", "/lcl/interfaces/gtk2", "/components/lazutils"}) {
    EXPECT_NE(std::find(unites.begin(), unites.end(), lazarus + d), unites.end()) << d;
  }
  EXPECT_NE(std::find(r.Symboles.begin(), r.Symboles.end(), "LCLgtk2"), r.Symboles.end());
}

// ---- bad input

TEST(LazarusProject, RefusesPackagesThatRequireEachOtherNamingTheFiles) {
  test::ScopedTempDir dir;
  const std::string a = dir.Write("a/a.lpk", Lpk("a", Requis("b", "../b/b.lpk")));
  const std::string b = dir.Write("b/b.lpk", Lpk("b", Requis("c", "../c/c.lpk")));
  const std::string c = dir.Write("c/c.lpk", Lpk("c", Requis("A", "../a/a.lpk")));
  const std::string lpi = dir.Write("p/p.lpi", Lpi("", Requis("a", "../a/a.lpk")));
  for (const bool paquet : {false, true}) {
    try {
      if (paquet) {
        LitPaquetLazarus(a, OptionsDeTest(dir.path()));
      } else {
        LitProjetLazarus(lpi, OptionsDeTest(dir.path()));
      }
      ADD_FAILURE() << "a loop of packages was read";
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Fichier(), c);
      EXPECT_EQ(e.Ligne(), 8);
      EXPECT_NE(std::string(e.what()).find(a + " requires " + b + " requires " + c + " requires " + a),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(LazarusProject, NamesTheFileAndLineOfBadOrMissingInput) {
  test::ScopedTempDir dir;
  const TOptionsLazarus o = OptionsDeTest(dir.path());
  const std::string tronque = dir.Write("t/t.lpi", Lpi("").substr(0, 200));
  try {
    LitProjetLazarus(tronque, o);
    ADD_FAILURE() << "a truncated project was read";
  } catch (const XmlError& e) {
    EXPECT_EQ(e.Fichier(), tronque);
    EXPECT_GT(e.Ligne(), 1);
  }
  EXPECT_THROW(LitProjetLazarus(dir.path() + "/none.lpi", o), IoError);
  EXPECT_THROW(LitPaquetLazarus(dir.path() + "/none.lpk", o), IoError);
  // A package that is not well-formed is named, not the project.
  const std::string casse = dir.Write("k/k.lpk", "<?xml version=\"1.0\"?>\n<CONFIG>\n  <Package>\n</CONFIG>\n");
  try {
    LitProjetLazarus(dir.Write("p/p.lpi", Lpi("", Requis("k", "../k/k.lpk"))), o);
    ADD_FAILURE() << "a broken package was read";
  } catch (const XmlError& e) {
    EXPECT_EQ(e.Fichier(), casse);
    EXPECT_EQ(e.Ligne(), 4);
  }
  const std::string pasUnPaquet = dir.Write("n/n.lpk", "<CONFIG><ProjectOptions/></CONFIG>");
  EXPECT_THROW(LitPaquetLazarus(pasUnPaquet, o), XmlError);
  // A package that is a pipe is refused at once, not waited on.
  dir.MakeDir("f");
  ASSERT_EQ(::mkfifo((dir.path() + "/f/f.lpk").c_str(), 0600), 0);
  try {
    LitProjetLazarus(dir.Write("p/p.lpi", Lpi("", Requis("f", "../f/f.lpk"))), o);
    ADD_FAILURE() << "a pipe was read as a package";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(dir.path() + "/f/f.lpk: not a regular file"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace quillmap
