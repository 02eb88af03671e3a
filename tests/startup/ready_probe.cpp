// Preloaded (LD_PRELOAD) into a Qt Widgets program, it tells from outside
// when the program is ready: the first time a label is given the text
// "Ready" (the desktop program's status bar at the end of a load and its
// drawing; the empty window of empty_window.cpp after its first paint), the
// probe acts on what its environment asks, then ends the process at once
// with status 0. Works for any build of the program: it stands between the
// program and Qt, not in the program.
//
//   QUILLMAP_PROBE_MAPS=FILE     the process's memory map (/proc/self/maps)
//                                is copied to FILE before the end;
//   QUILLMAP_PROBE_ACTION=TEXT   the menu command of that text ("&" left
//                                out) is triggered first, and the map is
//                                taken QUILLMAP_PROBE_WAIT milliseconds
//                                later (default 500), in whatever event
//                                loop runs then (a modal window's).
// Without any, the process ends at "Ready": that is its start-up time.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

void CopieCarte() {
  const char* cible = std::getenv("QUILLMAP_PROBE_MAPS");
  if (cible == nullptr || *cible == '\0') return;
  const int source = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
  const int sortie = ::open(cible, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  char tampon[65536];
  ssize_t n;
  while (source >= 0 && sortie >= 0 && (n = ::read(source, tampon, sizeof tampon)) > 0) {
    if (::write(sortie, tampon, static_cast<size_t>(n)) != n) break;
  }
  if (source >= 0) ::close(source);
  if (sortie >= 0) ::close(sortie);
}

[[noreturn]] void Termine() {
  CopieCarte();
  ::_exit(0);
}

QAction* Commande(const QString& texte) {
  for (QWidget* fenetre : QApplication::topLevelWidgets()) {
    for (QAction* action : fenetre->findChildren<QAction*>()) {
      if (QString(action->text()).remove(QLatin1Char('&')) == texte) return action;
    }
  }
  return nullptr;
}

// Out of the label's call, and once the program is at rest (a load shows
// "Ready" when its drawing is done, before it ends itself, and keeps the
// wait cursor until then): the command may open a modal window, whose event
// loop then runs the timer.
void Declenche(QAction* action, int ms) {
  QTimer::singleShot(10, [action, ms] {
    if (QApplication::overrideCursor() != nullptr) {
      Declenche(action, ms);
      return;
    }
    QTimer::singleShot(ms, [] { Termine(); });
    action->trigger();
    // A command that opened nothing modal has returned: its effect is there.
    Termine();
  });
}

void Pret() {
  const char* texte = std::getenv("QUILLMAP_PROBE_ACTION");
  if (texte == nullptr || *texte == '\0') Termine();
  QAction* action = Commande(QString::fromUtf8(texte));
  if (action == nullptr) {
    ::dprintf(2, "ready_probe: no menu command \"%s\"\n", texte);
    ::_exit(3);
  }
  const char* attente = std::getenv("QUILLMAP_PROBE_WAIT");
  const int ms = attente != nullptr && *attente != '\0' ? std::atoi(attente) : 500;
  Declenche(action, ms);
}

}  // namespace

void QLabel::setText(const QString& texte) {
  using SetText = void (*)(QLabel*, const QString&);
  static const auto original = reinterpret_cast<SetText>(dlsym(RTLD_NEXT, "_ZN6QLabel7setTextERK7QString"));
  original(this, texte);
  static bool vu = false;
  if (!vu && texte == QLatin1String("Ready")) {
    vu = true;
    Pret();
  }
}
