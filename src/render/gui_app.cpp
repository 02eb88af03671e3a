#include "render/gui_app.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>

namespace quillmap {

void AssureApplicationGraphique() {
  if (QCoreApplication::instance() != nullptr) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Qt keeps references to argc and argv for the application's whole life.
  static int argc = 1;
  static char nom[] = "quillmap";
  static char* argv[] = {nom, nullptr};
  // Never deleted: tearing Qt down during static destruction is unsafe, and
  // the process ends with it anyway.
  new QGuiApplication(argc, argv);
}

}  // namespace quillmap
