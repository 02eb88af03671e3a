// The expert library in a fake IDE: the real libQuillmap_Expert2.so loaded
// with dlopen and its export called with tool services, a main menu whose
// View menu holds "ViewPrjMgrItem", a project and an editor that records
// what it is asked to open. Each case runs in a process of its own (CTest),
// so each loads the library afresh.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <chrono>
#include <thread>

#include "expert/ide_interface.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using namespace ide;
namespace fs = std::filesystem;

// Every interface the fake IDE hands out counts its references, so that a
// case can tell which ones the library kept.
struct Compte {
  int32_t references = 1;
};

class FauxElement final : public TIMenuItemIntf {
 public:
  FauxElement(std::string nom, FauxElement* parent, int32_t index) : nom(std::move(nom)), parent(parent), index(index) {}
  int32_t AddRef() override { return ++compte.references; }
  int32_t Release() override { return --compte.references; }
  int32_t GetVersion() override { return 2; }
  TIMenuItemIntf* GetParent() override {
    if (parent == nullptr || sansParent) return nullptr;
    parent->AddRef();
    return parent;
  }
  int32_t GetIndex() override { return index; }
  TIMenuItemIntf* InsertItem(int32_t i, const char* caption, const char* name, const char* hint, int32_t shortCut,
                             int32_t context, int32_t groupIndex, int32_t flags, TIMenuClickEvent onClick) override {
    if (refuse) return nullptr;
    auto e = std::make_unique<FauxElement>(name, this, i);
    e->caption = caption;
    e->hint = hint;
    e->details = {shortCut, context, groupIndex, flags};
    e->clic = onClick;
    insere.push_back(std::move(e));
    return insere.back().get();
  }
  void Clique() { clic.Code(clic.Data, this); }

  std::string nom, caption, hint;
  FauxElement* parent;
  int32_t index;
  std::vector<int32_t> details;
  TIMenuClickEvent clic{};
  bool sansParent = false;
  bool refuse = false;
  Compte compte;
  std::vector<std::unique_ptr<FauxElement>> insere;
};

class FauxMenu final : public TIMainMenuIntf {
 public:
  int32_t AddRef() override { return ++compte.references; }
  int32_t Release() override { return --compte.references; }
  int32_t GetVersion() override { return 2; }
  TIMenuItemIntf* GetMenuItems() override {
    if (sansElements) return nullptr;
    barre.AddRef();
    return &barre;
  }
  TIMenuItemIntf* FindMenuItem(const char* name) override {
    if (std::string(name) != "ViewPrjMgrItem" || sansGestionnaire) return nullptr;
    gestionnaire.AddRef();
    return &gestionnaire;
  }

  FauxElement barre{"MainMenu", nullptr, 0};
  FauxElement affichage{"ViewsMenu", &barre, 2};
  FauxElement gestionnaire{"ViewPrjMgrItem", &affichage, 3};
  bool sansElements = false, sansGestionnaire = false;
  Compte compte;
};

class FauxServices final : public TIToolServices {
 public:
  uintptr_t GetParentHandle() override { return 0; }
  const char* GetProjectName() override { return projet.c_str(); }
  TIMainMenuIntf* GetMainMenu() override {
    if (panne) throw std::runtime_error("The IDE's menus are not ready.");
    if (sansMenu) return nullptr;
    menu.AddRef();
    return &menu;
  }
  bool OpenFile(const char* fileName) override {
    ouverts.emplace_back(fileName);
    return true;
  }
  void RaiseException(const char* message) override { erreurs.emplace_back(message); }

  std::string projet;
  FauxMenu menu;
  bool sansMenu = false, panne = false;
  std::vector<std::string> ouverts, erreurs;
};

std::vector<TIExpert*> Enregistres;
bool Enregistre(TIExpert* expert) {
  Enregistres.push_back(expert);
  return true;
}

class ExpertLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Enregistres.clear();
    bibliotheque_ = dlopen(QUILLMAP_EXPERT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(bibliotheque_, nullptr) << dlerror();
    // LibreOffice's UNO helper, which the library brings in, keeps a block
    // of its own start-up in a static for as long as it is loaded: the test
    // process holds it, so that unloading our library does not leave that
    // block unreachable for the leak checker of the sanitizer build.
    dlopen("libuno_cppuhelpergcc3.so.3", RTLD_NOW | RTLD_NOLOAD);
    init_ = reinterpret_cast<decltype(&INITEXPERT0016)>(dlsym(bibliotheque_, "INITEXPERT0016"));
    ASSERT_NE(init_, nullptr);
  }
  void TearDown() override {
    LibereExperts();
    if (bibliotheque_ != nullptr) dlclose(bibliotheque_);
  }
  // What an IDE does before it unloads a library: it releases the experts
  // the library registered. A case that releases one itself forgets it.
  static void LibereExperts() {
    for (TIExpert* e : Enregistres) e->Release();
    Enregistres.clear();
  }
  bool Init() {
    TExpertTerminateProc fin = reinterpret_cast<TExpertTerminateProc>(&Init0);
    const bool r = init_(&ide_, &Enregistre, &fin);
    EXPECT_EQ(fin, nullptr) << "the terminate procedure is set to none";
    return r;
  }
  static void Init0() {}
  // The diagram window, once the command made it.
  QWidget* Fenetre() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->windowTitle().startsWith("Quillmap") && w->inherits("QMainWindow")) return w;
    }
    return nullptr;
  }
  // Lets the window show, paint and load.
  void Attend(int ms) {
    for (int i = 0; i < ms / 10; ++i) {
      QApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  FauxElement* Insere() {
    auto& insere = ide_.menu.affichage.insere;
    return insere.empty() ? nullptr : insere.front().get();
  }

  test::ScopedConfigDir config_;
  test::ScopedEnv plateforme_{"QT_QPA_PLATFORM", "offscreen"};
  FauxServices ide_;
  void* bibliotheque_ = nullptr;
  decltype(&INITEXPERT0016) init_ = nullptr;
};


TEST_F(ExpertLibraryTest, RegistersTheExpertWithItsValuesAndPutsTheCommandAfterTheProjectManager) {
  EXPECT_TRUE(Init());
  ASSERT_EQ(Enregistres.size(), 1u);
  TIExpert* e = Enregistres[0];
  EXPECT_EQ(e->GetVersion(), 2);
  EXPECT_STREQ(e->GetName(), "Quillmap_Expert");
  EXPECT_STREQ(e->GetAuthor(), "Corvel");
  EXPECT_STREQ(e->GetComment(),
               "Add-in producing a graphic representation of the dependences of project's units with document "
               "generation capability.");
  EXPECT_STREQ(e->GetPage(), "");
  EXPECT_NE(e->GetGlyph(), nullptr);
  EXPECT_EQ(e->GetStyle(), esAddIn);
  EXPECT_EQ(e->GetState(), 0);
  EXPECT_STREQ(e->GetIDString(), "Brannoch.Quillmap");
  EXPECT_STREQ(e->GetMenuText(), "&Quillmap");
  e->Execute();
  EXPECT_EQ(Fenetre(), nullptr) << "execute does nothing";

  FauxElement* item = Insere();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->index, 4) << "right after the Project Manager (index 3)";
  EXPECT_EQ(item->caption, "&Quillmap");
  EXPECT_EQ(item->nom, "ViewQuillmapItem");
  EXPECT_EQ(item->hint, "");
  EXPECT_EQ(item->details, (std::vector<int32_t>{0, 0, 0, mfEnabled | mfVisible}));
  // Everything the constructor asked for is given back; the new item is kept.
  EXPECT_EQ(ide_.menu.compte.references, 1);
  EXPECT_EQ(ide_.menu.barre.compte.references, 1);
  EXPECT_EQ(ide_.menu.gestionnaire.compte.references, 1);
  EXPECT_EQ(ide_.menu.affichage.compte.references, 1);
  EXPECT_EQ(item->compte.references, 1);
  // The IDE releases the expert: only the item's reference goes with it.
  EXPECT_EQ(e->Release(), 0);
  Enregistres.clear();
  EXPECT_EQ(item->compte.references, 0);
  EXPECT_TRUE(ide_.erreurs.empty());
}

TEST_F(ExpertLibraryTest, WithoutTheViewMenuTheExpertIsRegisteredWithoutACommandAndNothingIsSaid) {
  const std::vector<std::pair<const char*, std::function<void(FauxServices&)>>> cas = {
      {"no main menu", [](FauxServices& s) { s.sansMenu = true; }},
      {"no top-level items", [](FauxServices& s) { s.menu.sansElements = true; }},
      {"no ViewPrjMgrItem", [](FauxServices& s) { s.menu.sansGestionnaire = true; }},
      {"no parent menu", [](FauxServices& s) { s.menu.gestionnaire.sansParent = true; }},
      {"the IDE refuses the item", [](FauxServices& s) { s.menu.affichage.refuse = true; }},
  };
  for (const auto& [nom, prepare] : cas) {
    SCOPED_TRACE(nom);
    FauxServices ide;
    prepare(ide);
    Enregistres.clear();
    EXPECT_TRUE(init_(&ide, &Enregistre, nullptr));
    ASSERT_EQ(Enregistres.size(), 1u);
    EXPECT_TRUE(ide.menu.affichage.insere.empty());
    EXPECT_TRUE(ide.erreurs.empty());
    EXPECT_EQ(ide.menu.compte.references, 1);
    EXPECT_EQ(ide.menu.barre.compte.references, 1);
    EXPECT_EQ(ide.menu.gestionnaire.compte.references, 1);
    EXPECT_EQ(ide.menu.affichage.compte.references, 1);
    EXPECT_EQ(Enregistres[0]->Release(), 0);
    Enregistres.clear();
  }
}

TEST_F(ExpertLibraryTest, AFailureWhileRegisteringIsReportedThroughTheIdeAndTheLibraryStays) {
  ide_.panne = true;
  EXPECT_TRUE(Init());
  EXPECT_TRUE(Enregistres.empty());
  EXPECT_EQ(ide_.erreurs, std::vector<std::string>{"The IDE's menus are not ready."});
  EXPECT_TRUE(init_(nullptr, &Enregistre, nullptr)) << "no tool services: nothing to report to, no crash";
}

TEST_F(ExpertLibraryTest, ALibraryLoadedTwiceKeepsItsOneExpertAndOneCommand) {
  ASSERT_TRUE(Init());
  void* encore = dlopen(QUILLMAP_EXPERT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_EQ(encore, bibliotheque_);
  EXPECT_TRUE(Init());
  EXPECT_EQ(Enregistres.size(), 1u);
  EXPECT_EQ(ide_.menu.affichage.insere.size(), 1u);
  EXPECT_TRUE(ide_.erreurs.empty());
  dlclose(encore);
}

TEST_F(ExpertLibraryTest, TheCommandOpensTheDiagramWindowOnTheIdesProjectAndClosingOnlyHidesIt) {
  const std::string projet = std::string(QUILLMAP_SOURCE_DIR) + "/examples/demo/Demo.dpr";
  ide_.projet = projet;
  ASSERT_TRUE(Init());
  ASSERT_NE(Insere(), nullptr);
  Insere()->Clique();
  ASSERT_TRUE(ide_.erreurs.empty()) << ide_.erreurs.front();
  QWidget* fenetre = Fenetre();
  ASSERT_NE(fenetre, nullptr);
  EXPECT_TRUE(fenetre->isVisible());
  EXPECT_EQ(fenetre->windowTitle().toStdString(), "Quillmap - " + projet);
  Attend(1500);
  // Closed (after the welcome window's five seconds), it only hides: the
  // command shows the same window again, on the project the IDE has now.
  fenetre->close();
  Attend(6000);
  fenetre->close();
  Attend(200);
  EXPECT_FALSE(fenetre->isVisible());
  ide_.projet = std::string(QUILLMAP_SOURCE_DIR) + "/examples/demo/Reports.pas";
  Insere()->Clique();
  EXPECT_EQ(Fenetre(), fenetre);
  EXPECT_TRUE(fenetre->isVisible());
  EXPECT_EQ(fenetre->windowTitle().toStdString(), "Quillmap - " + ide_.projet);
  EXPECT_TRUE(ide_.erreurs.empty());
}

TEST_F(ExpertLibraryTest, EditOpensTheUnitInTheIdesEditor) {
  const std::string projet = std::string(QUILLMAP_SOURCE_DIR) + "/examples/demo/Demo.dpr";
  ide_.projet = projet;
  ASSERT_TRUE(Init());
  Insere()->Clique();
  QWidget* fenetre = Fenetre();
  ASSERT_NE(fenetre, nullptr);
  Attend(1500);
  // The keyboard's pop-up (Shift+F10) is for the root, the project, with
  // the pointer on no unit; its "Edit" is chosen once it shows.
  QAction* clavier = nullptr;
  for (QAction* a : fenetre->actions()) {
    if (a->shortcuts().contains(QKeySequence(Qt::SHIFT | Qt::Key_F10))) clavier = a;
  }
  ASSERT_NE(clavier, nullptr);
  QTimer::singleShot(300, [] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* menu = qobject_cast<QMenu*>(w);
      if (menu == nullptr || !menu->isVisible()) continue;
      for (QAction* a : menu->actions()) {
        if (a->text() == QStringLiteral("Edit")) {
          menu->close();
          a->trigger();
          return;
        }
      }
    }
  });
  clavier->trigger();
  Attend(500);
  EXPECT_EQ(ide_.ouverts, std::vector<std::string>{projet});
  for (QWidget* w : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(w->isVisible() && w->inherits("quillmap::TfEditeur")) << "the IDE opened it: no window of ours";
  }
}

TEST_F(ExpertLibraryTest, WithoutAProjectTheCommandShowsTheWindowAndLoadsNothing) {
  ASSERT_TRUE(Init());
  Insere()->Clique();
  QWidget* fenetre = Fenetre();
  ASSERT_NE(fenetre, nullptr);
  EXPECT_TRUE(fenetre->isVisible());
  Attend(300);
  EXPECT_TRUE(fenetre->windowTitle().startsWith("Quillmap - #")) << "the caption it was made with";
  EXPECT_TRUE(ide_.erreurs.empty());
}

TEST_F(ExpertLibraryTest, AProjectNameThatIsNoFileIsReportedByTheWindowAndTheIdeGoesOn) {
  ide_.projet = "/nowhere/Gone.dpr";
  ASSERT_TRUE(Init());
  // The load's message box is answered as a user would.
  std::vector<std::string> messages;
  QTimer repondeur;
  QObject::connect(&repondeur, &QTimer::timeout, [&messages] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* boite = qobject_cast<QMessageBox*>(w);
      if (boite == nullptr || !boite->isVisible()) continue;
      messages.push_back(boite->text().toStdString());
      boite->accept();
    }
  });
  Insere()->Clique();
  // Once the command has made the application object, which timers need.
  repondeur.start(50);
  QWidget* fenetre = Fenetre();
  ASSERT_NE(fenetre, nullptr);
  Attend(1500);
  ASSERT_FALSE(messages.empty()) << "the missing file is told";
  EXPECT_NE(messages.front().find("Gone.dpr"), std::string::npos) << messages.front();
  EXPECT_TRUE(ide_.erreurs.empty());
  EXPECT_TRUE(fenetre->isVisible());
}

// As Lazarus does: it never unloads its packages' libraries, so the tool is
// torn down at the process's end, after the IDE's code has finished; the
// case fails when that end crashes. Its settings go to a folder of its own
// that outlives the case.
TEST(ExpertLibraryEnd, TheIdeMayEndWithTheLibraryLoadedAndTheWindowOpen) {
  char dossier[] = "/tmp/quillmap-expert-end-XXXXXX";
  ASSERT_NE(mkdtemp(dossier), nullptr);
  // Registered before the library's end, so run after it.
  static std::string aEffacer = dossier;
  std::atexit([] { fs::remove_all(aEffacer); });
  setenv("QUILLMAP_CONFIG_DIR", dossier, 1);
  setenv("XDG_CONFIG_HOME", dossier, 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static FauxServices ide;
  ide.projet = std::string(QUILLMAP_SOURCE_DIR) + "/examples/demo/Demo.dpr";
  void* bibliotheque = dlopen(QUILLMAP_EXPERT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(bibliotheque, nullptr) << dlerror();
  auto init = reinterpret_cast<decltype(&INITEXPERT0016)>(dlsym(bibliotheque, "INITEXPERT0016"));
  ASSERT_TRUE(init(&ide, &Enregistre, nullptr));
  ASSERT_FALSE(ide.menu.affichage.insere.empty());
  ide.menu.affichage.insere.front()->Clique();
  for (int i = 0; i < 30; ++i) {
    QApplication::processEvents();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ide.erreurs.empty());
}

TEST_F(ExpertLibraryTest, UnloadingTheLibrarySavesTheSettings) {
  ASSERT_TRUE(Init());
  Insere()->Clique();
  Attend(200);
  // The newest file of the settings' folder, before and after.
  auto dernier = [&] {
    fs::file_time_type t = fs::file_time_type::min();
    for (const auto& f : fs::recursive_directory_iterator(config_.path())) t = std::max(t, f.last_write_time());
    return t;
  };
  const fs::file_time_type avant = dernier();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  LibereExperts();
  dlclose(bibliotheque_);
  bibliotheque_ = nullptr;
  EXPECT_GT(dernier(), avant) << "the settings' store was written in " << config_.path();
}

}  // namespace
}  // namespace quillmap
