#pragma once
// The product's own logo, drawn rather than shipped as a bitmap: a small
// staircase of coloured boxes joined by dependency lines.

#include <QPixmap>

namespace quillmap {

// The logo at size x size device-independent pixels.
QPixmap LogoQuillmap(int taille);

}  // namespace quillmap
