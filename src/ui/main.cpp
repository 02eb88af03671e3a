// quillmap: the desktop program. The diagram window is the main window; the
// file named by the first argument is loaded once the window is shown.

#include <QApplication>
#include <QCommandLineParser>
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
#include "ui/word_interface.h"
#include "word/office/office_servers.h"

using namespace quillmap;

int main(int argc, char** argv) {
  AssureDossierExecution();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Quillmap"));
  QApplication::setApplicationVersion(QStringLiteral(QUILLMAP_VERSION));
  QApplication::setWindowIcon(QIcon(LogoQuillmap(64)));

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
  // word processor it drives.
  EnregistreServeursOffice();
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
  TermineServeursOffice();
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
