#pragma once
// The user manual: one HTML page, installed as
// share/doc/quillmap/manual/index.html beside the program's folder, or found
// in the source tree when the program runs from its build folder.

#include <QString>

class QWidget;

namespace quillmap {

// The manual's full path, or empty when it is nowhere to be found.
QString CheminManuel();

// Opens the manual in the desktop's browser, at the section named ancre
// (empty: at its top). When it is not installed, or no program of the desktop
// opens it, the user is told in a message box owned by parent.
void OuvreManuel(QWidget* parent, const QString& ancre = QString());

}  // namespace quillmap
