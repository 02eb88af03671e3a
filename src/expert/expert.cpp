// The IDE expert: the library an IDE loads, its entry point, the expert it
// registers and the "&Quillmap" command that opens the diagram window on the
// IDE's project, in the IDE's process and on its user-interface thread.

#include <QApplication>
#include <QIcon>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>

#include "expert/ide_interface.h"
#include "model/file.h"
#include "model/file_array.h"
#include "platform/encoding.h"
#include "settings/settings.h"
#include "ui/app_state.h"
#include "ui/app_windows.h"
#include "ui/diagram_window.h"
#include "ui/gui_hooks.h"
#include "ui/logo.h"
#include "ui/word_interface.h"
#include "word/msword.h"
#include "word/office_module.h"

#include <xcb/xcb.h>

// The C++ runtime's registration of a handler run at this library's unload
// or at the process's end, whichever comes first.
extern "C" int __cxa_atexit(void (*fonction)(void*), void* argument, void* dso);
extern "C" void* __dso_handle;

namespace quillmap {
namespace {

using namespace ide;

// What the entry point was given, for the life of the library: the library
// takes no reference of its own on it.
TIToolServices* ServicesIDE = nullptr;
// The IDE's main window, owner of the library's windows.
uintptr_t FenetreIDE = 0;

class TQuillmapExpert;
TQuillmapExpert* Expert = nullptr;

// Releases an interface at the end of a scope, whatever happens.
template <class T>
struct Libere {
  T* interface_;
  ~Libere() {
    if (interface_ != nullptr) interface_->Release();
  }
};

// Everything the desktop program's main() sets up around its windows, made
// when the command is first chosen and undone when the library is unloaded.
struct Bibliotheque {
  Bibliotheque() {
    // The settings are the IDE's tool's from the library's start.
    try {
      ChargeParametres();
    } catch (const std::exception&) {
      // Reported at the first command, which loads them again.
    }
  }
  ~Bibliotheque() { Demonte(); }
  // Everything undone, once, at the library's unload.
  void Demonte();
  bool demonte = false;

  // A Qt application of the library's own when the IDE has none: on Linux
  // Qt's GLib event dispatcher shares the IDE's main loop.
  void AssureApplication() {
    if (QApplication::instance() != nullptr) return;
    static int argc = 1;
    static char nom[] = "quillmap";
    static char* argv[] = {nom, nullptr};
    application = std::make_unique<QApplication>(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
  }
  void AssureIcone() {
    if (icone.isNull() && QGuiApplication::instance() != nullptr) icone = QIcon(LogoQuillmap(32));
  }
  void AssureServices() {
    if (hooks) return;
    if (Registre() == nullptr) ChargeParametres();
    hooks = std::make_unique<GuiHooks>();
    EnregistreModuleOffice();
    interfaceWord = std::make_unique<InterfaceWordFenetre>();
    word = std::make_unique<TMSWord>(*interfaceWord);
    MSWord = word.get();
    // A unit's "Edit" asks the IDE's editor first.
    // The name as the IDE can take it whatever its current folder: the
    // project's root is known by a name relative to the project's folder.
    OuvreDansIDE = [](const std::string& nomComplet) {
      if (ServicesIDE == nullptr) return false;
      std::error_code erreur;
      const std::filesystem::path chemin = std::filesystem::absolute(Cp1252ToUtf8(nomComplet), erreur);
      return ServicesIDE->OpenFile((erreur ? Cp1252ToUtf8(nomComplet) : chemin.lexically_normal().string()).c_str());
    };
  }

  std::unique_ptr<QApplication> application;
  std::unique_ptr<GuiHooks> hooks;
  std::unique_ptr<InterfaceWordFenetre> interfaceWord;
  std::unique_ptr<TMSWord> word;
  QIcon icone;
};

Bibliotheque& LaBibliotheque() {
  static Bibliotheque bibliotheque;
  return bibliotheque;
}

void Bibliotheque::Demonte() {
  if (demonte) return;
  demonte = true;
  // The diagram window's children go before it; then the driver, the office
  // it started, the project, and the settings last.
  DetruitFenetresFilles();
  OuvreDansIDE = nullptr;
  MSWord = nullptr;
  word.reset();
  interfaceWord.reset();
  if (hooks) TermineModuleOffice();
  try {
    LibereProjet();
    DetruitFenetrePrincipale();
    if (Registre() != nullptr) SauveParametres();
  } catch (const std::exception&) {
    // An IDE that is unloading its experts has nowhere to show this.
  }
  hooks.reset();
  application.reset();
}

void DemonteALaFin(void*) { LaBibliotheque().Demonte(); }

// The IDE's main window owns the diagram window, as an IDE's application
// owns its experts' forms: on X11 the window manager keeps an owned window in
// front of its owner, and minimises it with it. Qt marks only its dialogs
// transient, and clears the mark of other windows at every show, so the mark
// is put after each show.
void DonneProprietaire(QWidget& fenetre) {
  if (FenetreIDE == 0) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return;
  const auto proprietaire = static_cast<xcb_window_t>(FenetreIDE);
  xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(fenetre.winId()),
                      XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &proprietaire);
  xcb_flush(x11->connection());
}

class TQuillmapExpert final : public TIExpert {
 public:
  TQuillmapExpert() {
    TIMainMenuIntf* menu = ServicesIDE->GetMainMenu();
    if (menu == nullptr) return;
    Libere<TIMainMenuIntf> m{menu};
    TIMenuItemIntf* elements = menu->GetMenuItems();
    if (elements == nullptr) return;
    Libere<TIMenuItemIntf> e{elements};
    TIMenuItemIntf* gestionnaire = menu->FindMenuItem("ViewPrjMgrItem");
    if (gestionnaire == nullptr) return;
    Libere<TIMenuItemIntf> g{gestionnaire};
    TIMenuItemIntf* affichage = gestionnaire->GetParent();
    if (affichage == nullptr) return;
    Libere<TIMenuItemIntf> a{affichage};
    ItemMenu = affichage->InsertItem(gestionnaire->GetIndex() + 1, "&Quillmap", "ViewQuillmapItem", "", 0, 0, 0,
                                     mfEnabled | mfVisible, TIMenuClickEvent{&TQuillmapExpert::Clic, this});
  }

  int32_t AddRef() override { return ++references_; }
  int32_t Release() override {
    const int32_t reste = --references_;
    if (reste == 0) delete this;
    return reste;
  }
  int32_t GetVersion() override { return 2; }

  const char* GetName() override { return "Quillmap_Expert"; }
  const char* GetAuthor() override { return "Corvel"; }
  const char* GetComment() override {
    return "Add-in producing a graphic representation of the dependences of project's units with document generation "
           "capability.";
  }
  const char* GetPage() override { return ""; }
  // The library's icon, drawn once a Qt application exists (the IDE's or
  // the library's own); the handle stays the same.
  TIconHandle GetGlyph() override {
    LaBibliotheque().AssureIcone();
    return &LaBibliotheque().icone;
  }
  TExpertStyle GetStyle() override { return esAddIn; }
  int32_t GetState() override { return 0; }
  const char* GetIDString() override { return "Brannoch.Quillmap"; }
  const char* GetMenuText() override { return "&Quillmap"; }
  void Execute() override {}

  TIMenuItemIntf* ItemMenu = nullptr;

 private:
  ~TQuillmapExpert() {
    // Only the reference: the item stays in the IDE's menu.
    if (ItemMenu != nullptr) ItemMenu->Release();
    if (Expert == this) Expert = nullptr;
  }

  static void Clic(void* expert, TIMenuItemIntf*) {
    try {
      static_cast<TQuillmapExpert*>(expert)->MenuClick();
    } catch (const std::exception& e) {
      if (ServicesIDE != nullptr) ServicesIDE->RaiseException(e.what());
    } catch (...) {
      if (ServicesIDE != nullptr) ServicesIDE->RaiseException("Unknown error.");
    }
  }

  void MenuClick() {
    ModeExpert = true;
    Bibliotheque& b = LaBibliotheque();
    b.AssureApplication();
    b.AssureIcone();
    b.AssureServices();
    CreeFenetres(QStringList());
    const char* projet = ServicesIDE->GetProjectName();
    const std::string nom = projet != nullptr ? projet : "";
    if (nom.empty()) {
      fQuillmap->ChargementDemande = false;
    } else {
      fQuillmap->ChargementDemande = true;
      fQuillmap->NomFichier = QString::fromStdString(nom);
      fQuillmap->setWindowTitle(QStringLiteral("Quillmap - ") + fQuillmap->NomFichier);
    }
    fQuillmap->show();
    DonneProprietaire(*fQuillmap);
    fQuillmap->raise();
    fQuillmap->activateWindow();
    // The load comes at the next paint, also when the window showed already.
    fQuillmap->update();
    // An IDE that never unloads its libraries ends with the windows still
    // there. The C++ runtime ends what was made in the reverse order of its
    // making: registered once the windows have shown, their end comes
    // before that of the Qt globals their showing made.
    static bool fin = false;
    if (!fin) {
      fin = true;
      __cxa_atexit(&DemonteALaFin, nullptr, &__dso_handle);
    }
  }

  int32_t references_ = 1;
};

}  // namespace
}  // namespace quillmap

extern "C" __attribute__((visibility("default"))) bool INITEXPERT0016(
    quillmap::ide::TIToolServices* toolServices, quillmap::ide::TExpertRegisterProc registerProc,
    quillmap::ide::TExpertTerminateProc* terminate) {
  using namespace quillmap;
  if (terminate != nullptr) *terminate = nullptr;
  try {
    if (toolServices == nullptr) throw std::runtime_error("The IDE gave no tool services.");
    // The entry point runs once: a library loaded a second time keeps the
    // expert it registered the first time.
    if (Expert != nullptr) return true;
    ServicesIDE = toolServices;
    FenetreIDE = toolServices->GetParentHandle();
    LaBibliotheque();
    Expert = new TQuillmapExpert();
    if (registerProc != nullptr) registerProc(Expert);
  } catch (const std::exception& e) {
    if (toolServices != nullptr) toolServices->RaiseException(e.what());
  } catch (...) {
    if (toolServices != nullptr) toolServices->RaiseException("Unknown error.");
  }
  return true;
}
