#pragma once
// The product's own logo, drawn rather than shipped as a bitmap: a small
// staircase of coloured boxes joined by dependency lines. And the product's
// name as the welcome and about windows present it.

#include <QPixmap>
#include <QStringList>

class QTextEdit;
class QWidget;

namespace quillmap {

// The logo at size x size device-independent pixels.
QPixmap LogoQuillmap(int taille);

// Replaces the text of texte by the centred line "Quillmap" in bold (in the
// box's own font), then the lines of suite in the regular weight; leaves no
// selection and no visible caret.
void PresenteQuillmap(QTextEdit& texte, const QStringList& suite = {});

// The read-only, borderless text box of those windows: "Arial" 13 px on the
// button face colour, never focused.
QTextEdit* NouveauTextePresentation(QWidget* parent);

}  // namespace quillmap
