#include "render/gui_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace quillmap {

void AssureDossierExecution() {
  // Without a desktop session there is no runtime folder; Qt would warn on
  // every run and then use the same private folder under /tmp.
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    std::string dir = "/tmp/runtime-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST) setenv("XDG_RUNTIME_DIR", dir.c_str(), 0);
  }
}

void AssureApplicationGraphique() {
  if (QCoreApplication::instance() != nullptr) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  AssureDossierExecution();
  // Qt keeps references to argc and argv for the application's whole life.
  static int argc = 1;
  static char nom[] = "quillmap";
  static char* argv[] = {nom, nullptr};
  // Never deleted: tearing Qt down during static destruction is unsafe, and
  // the process ends with it anyway.
  new QGuiApplication(argc, argv);
}

}  // namespace quillmap
