#pragma once
// The recorded diagram as an SVG 1.1 document, for programs that take vector
// pictures but not EMF. The drawing is replayed as the screen sees it: boxes,
// discs and lines with the selected pen and brush, texts with the selected
// font, colour and alignment. Texts name their face with the metric-compatible
// Liberation Serif and serif after it, and are stretched to the width the
// measurer gives, so they take the room the layout gave them whatever face
// the reader finds. One user unit is one logical unit.

#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap {

// The document as text (UTF-8).
std::string SvgTexte(const TMetafile& mf, TTextMeasurer& mesure);

// Writes SvgTexte to chemin (a system path, UTF-8). Throws IoError naming
// chemin and the reason when it cannot; chemin is then left as it was.
void EcritSvg(const TMetafile& mf, TTextMeasurer& mesure, const std::string& chemin);

}  // namespace quillmap
