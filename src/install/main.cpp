// quillmap-install: the installer-uninstaller. One window, and the folder
// choice it asks the group's place through; installs nothing by itself.

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <memory>

#include "install/install_window.h"
#include "render/gui_app.h"
#include "ui/dialog_service.h"
#include "ui/directory_window.h"
#include "ui/logo.h"

using namespace quillmap;

int main(int argc, char** argv) {
  AssureDossierExecution();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("quillmap-install"));
  QApplication::setApplicationVersion(QStringLiteral(QUILLMAP_VERSION));
  QApplication::setWindowIcon(QIcon(LogoQuillmap(64)));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Installs and uninstalls Quillmap for the current user, one check box at a time: the Delphi experts "
      "and tools, the tool in Lazarus' Tools menu, and the Quillmap group of the desktop's application menu. "
      "Copies no file: the product's files stay where they are, beside this program."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(app);

  TfRepertoire repertoire;
  std::unique_ptr<TfInstall> fInstall;
  try {
    fInstall = std::make_unique<TfInstall>(QCoreApplication::applicationDirPath(),
                                           QCoreApplication::applicationFilePath(), repertoire);
  } catch (const std::exception& e) {
    Dialogs().Message(nullptr, QMessageBox::Critical, QStringLiteral("Quillmap's Installer/Uninstaller"),
                      QString::fromUtf8(e.what()), QMessageBox::Ok);
    return 1;
  }
  fInstall->show();
  const int code = app.exec();
  // The window's end records what is installed, or offers to delete the
  // settings when nothing is.
  fInstall.reset();
  return code;
}
