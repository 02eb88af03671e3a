// quillmap: the desktop program. The diagram window is the main window; the
// file named by the first argument is loaded once the window is shown.

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>

#include "model/file_array.h"
#include "platform/errors.h"
#include "render/gui_app.h"
#include "settings/settings.h"
#include "ui/app_state.h"
#include "ui/app_windows.h"
#include "ui/diagram_window.h"
#include "ui/dialog_service.h"
#include "ui/gui_hooks.h"
#include "ui/logo.h"
#include "ui/program_style.h"
#include "ui/word_interface.h"
#include "word/office_module.h"

using namespace quillmap;

namespace {

int tube_signaux[2] = {-1, -1};

void SurSignal(int) {
  const char octet = 1;
  [[maybe_unused]] const ssize_t n = ::write(tube_signaux[1], &octet, 1);
}

// A request to end (SIGTERM at logout or from kill, SIGINT, SIGHUP) ends the
// event loop, so that the program ends as when its window is closed: the
// settings are saved and the office started for a book goes with it, where
// the default action would leave a headless office running behind us. The
// handler only writes to a pipe; the event loop reads it.
void TermineSurSignal(QApplication& app) {
  if (::pipe2(tube_signaux, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* lecteur = new QSocketNotifier(tube_signaux[0], QSocketNotifier::Read, &app);
  QObject::connect(lecteur, &QSocketNotifier::activated, &app, [] {
    char octets[16];
    while (::read(tube_signaux[0], octets, sizeof octets) > 0) {
    }
    // exit, not quit: quit asks every window to close, and one that will
    // not (a question to the user nobody is there to answer) would keep us.
    QCoreApplication::exit(0);
  });
  struct sigaction action = {};
  action.sa_handler = SurSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  AssureDossierExecution();
  QApplication app(argc, argv);
  InstalleStyleProgramme();
  QApplication::setApplicationName(QStringLiteral("Quillmap"));
  QApplication::setApplicationVersion(QStringLiteral(QUILLMAP_VERSION));
  QApplication::setWindowIcon(QIcon(LogoQuillmap(64)));
  TermineSurSignal(app);

  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("Draws the unit dependencies of a Delphi / Object Pascal project (.dpr) or unit (.pas)."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The project or unit to load."));
  parser.process(app);

  ChargeParametres();
  GuiHooks hooks;
  ModeExpert = false;
  // The documentation's one driver, for the life of the program, and the
  // word processor it drives, loaded with its office at the first book.
  EnregistreModuleOffice();
  InterfaceWordFenetre interface_word;
  TMSWord word(interface_word);
  MSWord = &word;

  // The windows of the program, in the order the IDE creates them; each
  // sets its global reference as it is made.
  CreeFenetres(parser.positionalArguments());

  fQuillmap->show();
  int code = app.exec();

  // The other windows are the diagram window's children: each goes before
  // it. The model's band writes its title and mark, the simplification
  // window its options, the diagram window its own two, all through the
  // shared store; the settings record goes last and closes the store.
  DetruitFenetresFilles();
  MSWord = nullptr;
  // A book left open for the user stays with its office; any other office
  // started for a book goes.
  TermineModuleOffice();
  try {
    LibereProjet();
    DetruitFenetrePrincipale();
    SauveParametres();
  } catch (const std::exception& e) {
    Dialogs().Message(nullptr, QMessageBox::Critical, QStringLiteral("Quillmap"),
                      QStringLiteral("The settings could not be saved: %1").arg(QString::fromUtf8(e.what())),
                      QMessageBox::Ok);
    return 1;
  }
  return code;
}
