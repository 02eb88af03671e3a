// The desktop program starts light: no program links what the modules stand
// on (LibreOffice's UNO, ALSA and FluidSynth, Qt Network), the program
// ready on the example maps none of it and nothing an empty Qt Widgets
// window does not map but Qt's own pieces for menus and printing, and the
// book, the tune and the report each map their module once used, from the
// build tree and from an installed tree alike.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bugreport/smtp_control.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using Bibliotheques = std::set<std::string>;

struct Resultat {
  int code = -1;  // the exit status; -1 when the program did not end by itself
  std::string sortie;
  std::string erreurs;
};

// Runs argv with the environment's variables plus ajouts, its output in
// files of dossier, ended after delai.
Resultat Lance(const std::vector<std::string>& argv, const std::vector<std::string>& ajouts, const std::string& dossier,
               std::chrono::seconds delai = std::chrono::seconds(60)) {
  const std::string sortie = dossier + "/stdout", erreurs = dossier + "/stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    for (const std::string& a : ajouts) putenv(const_cast<char*>(a.c_str()));
    const int o = open(sortie.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(erreurs.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    // Its own group: what it starts goes with it.
    setpgid(0, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  Resultat r;
  const auto fin = std::chrono::steady_clock::now() + delai;
  int etat = 0;
  while (waitpid(pid, &etat, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > fin) {
      kill(-pid, SIGKILL);
      waitpid(pid, &etat, 0);
      etat = -1;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (etat != -1 && WIFEXITED(etat)) r.code = WEXITSTATUS(etat);
  r.sortie = test::ReadFile(sortie);
  r.erreurs = test::ReadFile(erreurs);
  return r;
}

std::string Canonique(const std::string& chemin) {
  std::error_code erreur;
  const fs::path c = fs::canonical(chemin, erreur);
  return erreur ? chemin : c.string();
}

// The shared objects a memory map (/proc/PID/maps) shows.
Bibliotheques Projetees(const std::string& carte) {
  Bibliotheques b;
  std::istringstream lignes(carte);
  for (std::string ligne; std::getline(lignes, ligne);) {
    const size_t slash = ligne.find('/');
    if (slash == std::string::npos) continue;
    const std::string chemin = ligne.substr(slash);
    if (chemin.find(".so") != std::string::npos) b.insert(Canonique(chemin));
  }
  return b;
}

// The NEEDED entries of an ELF file, as readelf reads them.
std::vector<std::string> Necessaires(const std::string& fichier) {
  test::ScopedTempDir dossier;
  const Resultat r = Lance({"/usr/bin/readelf", "-d", "-W", fichier}, {}, dossier.path());
  EXPECT_EQ(r.code, 0) << r.erreurs;
  std::vector<std::string> noms;
  std::istringstream lignes(r.sortie);
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (ligne.find("(NEEDED)") == std::string::npos) continue;
    const size_t debut = ligne.find('['), fin = ligne.find(']');
    if (debut != std::string::npos && fin > debut) noms.push_back(ligne.substr(debut + 1, fin - debut - 1));
  }
  return noms;
}

// Every library the dynamic loader maps for fichier, as ldd lists them.
Bibliotheques Fermeture(const std::string& fichier) {
  test::ScopedTempDir dossier;
  const Resultat r = Lance({"/usr/bin/ldd", fichier}, {}, dossier.path());
  EXPECT_EQ(r.code, 0) << r.erreurs;
  Bibliotheques b;
  std::istringstream lignes(r.sortie);
  for (std::string ligne; std::getline(lignes, ligne);) {
    const size_t fleche = ligne.find("=> /");
    if (fleche == std::string::npos) continue;
    b.insert(Canonique(ligne.substr(fleche + 3, ligne.find(" (", fleche) - fleche - 3)));
  }
  return b;
}

const std::vector<std::string> kModules = {"quillmap-office", "quillmap-midi", "quillmap-mail", "quillmap-print"};

std::string Module(const std::string& dossier, const std::string& nom) { return dossier + "/" + nom + ".so"; }

// What the modules alone bring: their libraries that the program itself
// does not need.
Bibliotheques CeQueLesModulesApportent(const std::string& dossier) {
  const Bibliotheques programme = Fermeture(QUILLMAP_GUI_PROGRAM);
  Bibliotheques apport;
  for (const std::string& m : kModules) {
    apport.insert(Canonique(Module(dossier, m)));
    for (const std::string& b : Fermeture(Module(dossier, m))) {
      if (!programme.count(b)) apport.insert(b);
    }
  }
  return apport;
}

std::string Liste(const Bibliotheques& b) {
  std::string texte;
  for (const std::string& s : b) texte += "\n  " + s;
  return texte;
}

Bibliotheques Communes(const Bibliotheques& a, const Bibliotheques& b) {
  Bibliotheques c;
  for (const std::string& s : a) {
    if (b.count(s)) c.insert(s);
  }
  return c;
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The example as scripts/run loads it: its settings, its library folder.
    const Resultat r = Lance({"/usr/bin/python3", QUILLMAP_SOURCE_DIR "/scripts/example-settings",
                              config_.path() + "/HKEY_CURRENT_USER.reg", QUILLMAP_SOURCE_DIR "/examples/lib"},
                             {}, travail_.path());
    ASSERT_EQ(r.code, 0) << r.erreurs;
  }

  // The memory map of programme when the probe sees "Ready" (after action,
  // when given), with the example loaded when projet.
  std::string CarteAPret(const std::string& programme, bool projet, const std::string& action = {},
                         std::vector<std::string> env = {}) {
    const std::string carte = travail_.path() + "/maps";
    fs::remove(carte);
    // A sanitizers' build wants its runtime first of all libraries, and the
    // probe comes before it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : std::string()) +
                  "verify_asan_link_order=0");
    env.insert(env.end(), {"QT_QPA_PLATFORM=offscreen", "QUILLMAP_CONFIG_DIR=" + config_.path(),
                           "LD_PRELOAD=" QUILLMAP_READY_PROBE, "QUILLMAP_PROBE_MAPS=" + carte,
                           "QUILLMAP_PROBE_ACTION=" + action});
    std::vector<std::string> argv = {programme};
    if (projet) argv.push_back(QUILLMAP_SOURCE_DIR "/examples/demo/Demo.dpr");
    const Resultat r = Lance(argv, env, travail_.path());
    EXPECT_EQ(r.code, 0) << programme << " did not get ready: " << r.erreurs;
    return test::ReadFile(carte);
  }

  test::ScopedTempDir config_;
  test::ScopedTempDir travail_;
};

TEST_F(StartupTest, NoProgramLinksWhatTheModulesStandOn) {
  // Each module names its libraries, so the check below has them to find.
  const std::vector<std::pair<std::string, std::string>> cles = {
      {"quillmap-office", "libuno_cppu.so.3"}, {"quillmap-midi", "libfluidsynth.so.3"},
      {"quillmap-midi", "libasound.so.2"}, {"quillmap-mail", "libQt6Network.so.6"},
      {"quillmap-print", "libQt6PrintSupport.so.6"}};
  std::set<std::string> des_modules;
  for (const std::string& m : kModules) {
    for (const std::string& n : Necessaires(Module(QUILLMAP_MODULE_DIR, m))) des_modules.insert(n);
  }
  for (const auto& [module, cle] : cles) {
    const std::vector<std::string> n = Necessaires(Module(QUILLMAP_MODULE_DIR, module));
    EXPECT_NE(std::find(n.begin(), n.end(), cle), n.end()) << module << " should need " << cle;
  }
  std::set<std::string> du_programme;
  for (const std::string& n : Necessaires(QUILLMAP_GUI_PROGRAM)) du_programme.insert(n);
  for (const char* fichier : {QUILLMAP_GUI_PROGRAM, QUILLMAP_RENDER_PATH, QUILLMAP_EXPERT_LIBRARY,
                              QUILLMAP_INSTALL_PROGRAM, QUILLMAP_CLI_PATH}) {
    SCOPED_TRACE(fichier);
    for (const std::string& n : Necessaires(fichier)) {
      // What the desktop program needs too (the C++ runtime, the C library)
      // is no module's own.
      if (des_modules.count(n) && !du_programme.count(n)) ADD_FAILURE() << fichier << " links " << n;
      EXPECT_EQ(n.find("libuno_"), std::string::npos) << n;
      EXPECT_NE(n, "libasound.so.2");
      EXPECT_NE(n, "libfluidsynth.so.3");
      EXPECT_NE(n, "libQt6Network.so.6");
      EXPECT_NE(n, "libQt6PrintSupport.so.6");
    }
  }
}

TEST_F(StartupTest, ReadyOnTheExampleTheProgramMapsNoModuleAndLittleMoreThanAnEmptyWindow) {
  const Bibliotheques programme = Projetees(CarteAPret(QUILLMAP_GUI_PROGRAM, true));
  const Bibliotheques vide = Projetees(CarteAPret(QUILLMAP_EMPTY_WINDOW, false));
  ASSERT_FALSE(programme.empty());
  ASSERT_FALSE(vide.empty());
  EXPECT_EQ(Communes(programme, CeQueLesModulesApportent(QUILLMAP_MODULE_DIR)), Bibliotheques{})
      << "mapped at start:" << Liste(Communes(programme, CeQueLesModulesApportent(QUILLMAP_MODULE_DIR)));

  // Beyond the empty window: Qt's printing support, which the program links,
  // and the image readers, which a menu bar too narrow for its menus loads
  // for its extension button (the next test sees that none is loaded here).
  Bibliotheques permises;
  for (const std::string& b : programme) {
    if (b.find("/qt6/plugins/imageformats/") != std::string::npos) {
      permises.insert(b);
      for (const std::string& d : Fermeture(b)) permises.insert(d);
    }
    if (fs::path(b).filename().string().starts_with("libQt6PrintSupport.so")) permises.insert(b);
  }
  Bibliotheques en_plus;
  for (const std::string& b : programme) {
    if (!vide.count(b) && !permises.count(b)) en_plus.insert(b);
  }
  EXPECT_EQ(en_plus, Bibliotheques{}) << "mapped beyond an empty window:" << Liste(en_plus);
  // The probe is mapped in both.
  std::cout << "Shared objects mapped at ready: the program on the example " << programme.size() - 1
            << ", an empty Qt Widgets window " << vide.size() - 1 << "\n";
  RecordProperty("program_libraries", static_cast<int>(programme.size() - 1));
  RecordProperty("empty_window_libraries", static_cast<int>(vide.size() - 1));
}

// The menu bar's extension icon waits for the bar to be too narrow: no image
// reader is loaded for it, nor the libraries under them.
TEST_F(StartupTest, ReadyOnTheExampleTheProgramMapsNoImageReader) {
  const Bibliotheques programme = Projetees(CarteAPret(QUILLMAP_GUI_PROGRAM, true));
  ASSERT_FALSE(programme.empty());
  Bibliotheques lecteurs;
  for (const std::string& b : programme) {
    const std::string nom = fs::path(b).filename().string();
    if (b.find("/imageformats/") != std::string::npos || nom.starts_with("libjpeg") || nom.starts_with("libgif")) {
      lecteurs.insert(b);
    }
  }
  EXPECT_EQ(lecteurs, Bibliotheques{}) << "mapped at start:" << Liste(lecteurs);
}

// The tune plays as soon as the bug report window shows; the book asks for
// the word processor at once (an office that cannot start: none is left).
TEST_F(StartupTest, TheTuneAndTheBookMapTheirModulesWhenUsed) {
  struct Cas {
    const char* commande;
    const char* module;
    const char* bibliotheque;
  };
  const Cas cas[] = {{"Bug report", "quillmap-midi", "libfluidsynth.so"},
                     {"Generate a document with Microsoft Word(tm)", "quillmap-office", "libuno_cppu.so"}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.commande);
    const Bibliotheques b = Projetees(CarteAPret(
        QUILLMAP_GUI_PROGRAM, true, c.commande,
        {"QUILLMAP_OFFICE_PROGRAM=" + travail_.path() + "/no-office", "QUILLMAP_OFFICE_PIPE=quillmap-startup-test-" +
                                                                         std::to_string(getpid())}));
    EXPECT_TRUE(b.count(Canonique(Module(QUILLMAP_MODULE_DIR, c.module)))) << Liste(b);
    bool trouvee = false;
    for (const std::string& s : b) trouvee = trouvee || fs::path(s).filename().string().starts_with(c.bibliotheque);
    EXPECT_TRUE(trouvee) << c.bibliotheque << " is not mapped:" << Liste(b);
    for (const std::string& autre : kModules) {
      if (autre != c.module) EXPECT_FALSE(b.count(Canonique(Module(QUILLMAP_MODULE_DIR, autre)))) << autre;
    }
  }
}

// The printer setup makes the diagram's printer and opens Qt's page setup
// dialog: both are the print module's.
TEST_F(StartupTest, ThePrinterSetupMapsThePrintModuleWhenUsed) {
  const Bibliotheques b = Projetees(CarteAPret(QUILLMAP_GUI_PROGRAM, true, "Printer"));
  EXPECT_TRUE(b.count(Canonique(Module(QUILLMAP_MODULE_DIR, "quillmap-print")))) << Liste(b);
  bool trouvee = false;
  for (const std::string& s : b) trouvee = trouvee || fs::path(s).filename().string().starts_with("libQt6PrintSupport.so");
  EXPECT_TRUE(trouvee) << "libQt6PrintSupport is not mapped:" << Liste(b);
}

bool Projete(const std::string& prefixe) {
  for (const std::string& b : Projetees(test::ReadFile("/proc/self/maps"))) {
    if (fs::path(b).filename().string().starts_with(prefixe)) return true;
  }
  return false;
}

// The report's first command loads the network stack, and not before.
TEST(StartupMailTest, TheMailControlMapsTheNetworkStackAtItsFirstCommand) {
  test::AssureApplication();
  test::ScriptedDialogs dialogues;
  TSMTP smtp;
  EXPECT_FALSE(Projete("libQt6Network.so"));
  EXPECT_FALSE(Projete("quillmap-mail.so"));
  int erreur = 0;
  smtp.OnError = [&](int numero, const QString&, bool& annule) {
    erreur = numero;
    annule = true;
  };
  smtp.Verify(QStringLiteral("x@example.org"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !smtp.Busy(); }, 5000));
  EXPECT_EQ(erreur, TSMTP::kErreurNonConnecte);
  EXPECT_TRUE(Projete("libQt6Network.so"));
  EXPECT_TRUE(Projete("quillmap-mail.so"));
}

// Installed with cmake --install, the programs find the modules of their own
// tree, and a module taken away is told with its name.
TEST_F(StartupTest, AnInstalledTreeLoadsItsOwnModulesAndTellsOneThatIsMissing) {
  const std::string prefixe = travail_.path() + "/prefix";
  const Resultat installe =
      Lance({QUILLMAP_CMAKE, "--install", QUILLMAP_BUILD_DIR, "--prefix", prefixe}, {}, travail_.path());
  ASSERT_EQ(installe.code, 0) << installe.erreurs;
  const std::string modules = prefixe + "/lib/quillmap";
  for (const std::string& m : kModules) ASSERT_TRUE(fs::is_regular_file(Module(modules, m))) << m;

  const Bibliotheques b = Projetees(CarteAPret(prefixe + "/bin/quillmap", true, "Bug report"));
  EXPECT_TRUE(b.count(Canonique(Module(modules, "quillmap-midi")))) << Liste(b);
  EXPECT_FALSE(b.count(Canonique(Module(QUILLMAP_MODULE_DIR, "quillmap-midi")))) << "the build tree's";

  // The book through the installed command line and its helper in libexec:
  // with no office to start the servers say so; without their module the
  // book says which module and why.
  const std::vector<std::string> doc = {prefixe + "/bin/quillmap-cli", "doc",
                                        QUILLMAP_SOURCE_DIR "/examples/demo/Demo.dpr", "-o",
                                        travail_.path() + "/book.doc"};
  const std::vector<std::string> env = {"QUILLMAP_CONFIG_DIR=" + config_.path(),
                                        "QUILLMAP_OFFICE_PROGRAM=" + travail_.path() + "/no-office",
                                        "QUILLMAP_OFFICE_PIPE=quillmap-startup-test-" + std::to_string(getpid())};
  const Resultat sans_office = Lance(doc, env, travail_.path());
  EXPECT_NE(sans_office.erreurs.find("Unable to execute Microsoft Word(tm)."), std::string::npos)
      << sans_office.erreurs;
  EXPECT_EQ(sans_office.erreurs.find("quillmap-office.so"), std::string::npos) << sans_office.erreurs;

  fs::remove(Module(modules, "quillmap-office"));
  const Resultat sans_module = Lance(doc, env, travail_.path());
  EXPECT_NE(sans_module.code, 0);
  EXPECT_NE(sans_module.erreurs.find("Unable to execute Microsoft Word(tm).\nThe module quillmap-office.so cannot "
                                     "be loaded: it is in none of the folders the program looks in (" +
                                     modules),
            std::string::npos)
      << sans_module.erreurs;
}

}  // namespace
}  // namespace quillmap
