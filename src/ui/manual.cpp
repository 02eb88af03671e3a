#include "ui/manual.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include "ui/dialog_service.h"

namespace quillmap {

QString CheminManuel() {
  const QString dir = QCoreApplication::applicationDirPath();
  const QStringList candidats = {
      dir + QStringLiteral("/../share/doc/quillmap/manual/index.html"),
      dir + QStringLiteral("/manual/index.html"),
#ifdef QUILLMAP_MANUAL_SOURCE
      QStringLiteral(QUILLMAP_MANUAL_SOURCE),
#endif
  };
  for (const QString& c : candidats) {
    if (QFileInfo(c).isFile()) return QFileInfo(c).canonicalFilePath();
  }
  return {};
}

void OuvreManuel(QWidget* parent, const QString& ancre) {
  const QString manuel = CheminManuel();
  if (manuel.isEmpty()) {
    Dialogs().Message(parent, QMessageBox::Warning, QStringLiteral("Quillmap"),
                      QStringLiteral("The Quillmap manual is not installed (share/doc/quillmap/manual/index.html "
                                     "beside the program)."),
                      QMessageBox::Ok);
    return;
  }
  QUrl url = QUrl::fromLocalFile(manuel);
  if (!ancre.isEmpty()) url.setFragment(ancre);
  if (!Dialogs().OuvreUrl(url)) {
    Dialogs().Message(parent, QMessageBox::Critical, QStringLiteral("Quillmap"),
                      QStringLiteral("No program of the desktop could open the manual %1.").arg(manuel),
                      QMessageBox::Ok);
  }
}

}  // namespace quillmap
