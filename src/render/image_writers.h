#pragma once
// The recorded diagram written as a PNG image or a PDF document, through Qt
// without a display (see gui_app.h: a QGuiApplication must exist).
//
// Both writers go through a temporary file beside the target, renamed over it
// only once complete: on failure they throw IoError naming the target and the
// reason, and leave the target as it was.

#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"
#include "render/image_render.h"

namespace quillmap {

struct PngOptions {
  // Width of the image in pixels, its height following the picture's aspect.
  // 0: one pixel per logical unit. Either way the image is scaled down, keeping
  // its aspect, to hold at most kPngPixelsMax pixels.
  int Width = 0;
};

// White background, antialiased. The image has the physical size of the
// picture's EMF and SVG, so a wider image is a finer one. A width asked in
// options that the pixel cap cuts down is told through the Avertissement hook
// before the image is drawn.
void EcritPng(const TMetafile& image, TTextMeasurer& mesure, const std::string& chemin, const PngOptions& options);

// One A4 page, landscape for a wide picture and portrait for a tall one, the
// picture scaled to fit within the margins; lines and text stay vectors.
void EcritPdf(const TMetafile& image, TTextMeasurer& mesure, const std::string& chemin);

}  // namespace quillmap
