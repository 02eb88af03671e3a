// The benchmark's LD_PRELOAD shim, for Qt programs it cannot change: a
// baseline revision's own window_bench and desktop program, the desktop
// program as a user starts it, the empty window it is compared with.
//
//   - Nothing waits for a person: a modal message box is answered as soon as
//     it is shown, with the first of OK, Yes, No, Cancel it offers, and any
//     other modal dialog is closed as Escape closes it. Each message box
//     answered is written on stderr as window_bench writes it (bench_answers.h):
//       answered "<text>": OK
//   - With QUILLMAP_BENCH_READY=FILE, the first "Ready" a program sets in a
//     label (the diagram window's status bar, once the file is loaded and its
//     diagram composed) ends the process at once, with status 0, after
//     writing into FILE the path of every shared library the process maps,
//     one a line (the shim's own left out): the time of the whole process is
//     then its time to "Ready", taken from outside as for any program.
//
// "Ready" is seen by interposing QLabel::setText: the program calls it
// through its procedure linkage table, so the preloaded definition comes
// first; the call is passed on to Qt's own. Calls inside Qt's libraries are
// bound there and never come here, which is all the better: only what the
// program itself shows is looked at.

#include <dlfcn.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "bench_answers.h"

namespace {

using quillmap::bench::EcritReponse;

class TRepondeur : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* objet, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    if (auto* boite = qobject_cast<QMessageBox*>(objet)) {
      // Once its event loop runs: a click before exec() has started its
      // loop would be lost.
      QPointer<QMessageBox> p(boite);
      QTimer::singleShot(0, boite, [p] {
        if (p) Repond(*p);
      });
    } else if (auto* dialogue = qobject_cast<QDialog*>(objet); dialogue != nullptr && dialogue->isModal()) {
      QPointer<QDialog> p(dialogue);
      QTimer::singleShot(0, dialogue, [p] {
        if (p) p->reject();
      });
    }
    return false;
  }

 private:
  static void Repond(QMessageBox& boite) {
    for (auto b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}) {
      if (QAbstractButton* bouton = boite.button(b)) {
        EcritReponse(boite.text(), b);
        bouton->click();
        return;
      }
    }
    EcritReponse(boite.text(), QMessageBox::NoButton);
    boite.reject();
  }
};

void InstalleRepondeur() {
  QCoreApplication* app = QCoreApplication::instance();
  app->installEventFilter(new TRepondeur(app));
}

// Called from QCoreApplication's constructor, before the program's first
// window.
Q_COREAPP_STARTUP_FUNCTION(InstalleRepondeur)

std::string CheminDuShim() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&InstalleRepondeur), &info) == 0 || info.dli_fname == nullptr) return {};
  char reel[4096];
  return realpath(info.dli_fname, reel) != nullptr ? std::string(reel) : std::string(info.dli_fname);
}

// The shared libraries in /proc/self/maps: every mapped file whose name is a
// shared object's ("libfoo.so", "libfoo.so.6.4.2"), each once.
[[noreturn]] void TerminePret(const char* fichier) {
  static const std::regex objet_partage(R"(\.so(\.[0-9]+)*$)");
  const std::string shim = CheminDuShim();
  std::set<std::string> bibliotheques;
  std::ifstream maps("/proc/self/maps");
  std::string ligne;
  while (std::getline(maps, ligne)) {
    const auto chemin = ligne.find('/');
    if (chemin == std::string::npos) continue;
    const std::string nom = ligne.substr(chemin);
    if (nom != shim && std::regex_search(nom, objet_partage)) bibliotheques.insert(nom);
  }
  if (FILE* f = std::fopen(fichier, "w")) {
    for (const std::string& b : bibliotheques) std::fprintf(f, "%s\n", b.c_str());
    std::fclose(f);
  }
  std::fflush(nullptr);
  _exit(0);
}

}  // namespace

void QLabel::setText(const QString& texte) {
  using Reelle = void (*)(QLabel*, const QString&);
  static const Reelle reelle = reinterpret_cast<Reelle>(dlsym(RTLD_NEXT, "_ZN6QLabel7setTextERK7QString"));
  static const char* const pret = std::getenv("QUILLMAP_BENCH_READY");
  if (pret != nullptr && *pret != '\0' && texte == QLatin1String("Ready")) TerminePret(pret);
  if (reelle == nullptr) {
    std::fprintf(stderr, "bench_shim: no QLabel::setText after the shim\n");
    std::abort();
  }
  reelle(this, texte);
}
