#pragma once
// The recorded diagram written as a PNG image or a PDF document, through Qt
// without a display (see gui_app.h: a QGuiApplication must exist).
//
// Both writers go through a temporary file beside the target, renamed over it
// only once complete: on failure they throw IoError naming the target and the
// reason, and leave the target as it was.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap {

struct PngOptions {
  // Width of the image in pixels, its height following the picture's aspect.
  // 0: one pixel per logical unit. Either way the image is scaled down, keeping
  // its aspect, to hold at most kPngPixelsMax pixels.
  int Width = 0;
};

// About 64 MB of pixels in memory: plenty for a legible diagram.
constexpr double kPngPixelsMax = 16'000'000;

// One logical unit of a recorded picture is one pixel of a 96 DPI screen:
// the EMF's frame and the SVG's size give the picture that physical size.
constexpr double kPixelsLogiquesParPouce = 96;

// Tags img so that its pixels cover largeurM x hauteurM metres: its
// resolution in each direction becomes its pixels over that length, which a
// PNG stores (its pHYs chunk) and readers use to place it at that size.
void PoseTaillePhysique(QImage& img, double largeurM, double hauteurM);

// An image of voulue pixels, each side rounded and at least 1, scaled down
// when it would hold more than kPngPixelsMax pixels, keeping its aspect.
QSize TailleBornee(QSizeF voulue);

// The picture stretched over the whole image of taille pixels, on a white
// background, antialiased. When the image does not fit in memory, throws
// IoError "<echec>: not enough memory for a W x H image"; echec says what
// the image was for ("Cannot write /tmp/a.png").
QImage RenduImage(const TMetafile& image, TTextMeasurer& mesure, QSize taille, const std::string& echec);

// White background, antialiased. The image has the physical size of the
// picture's EMF and SVG, so a wider image is a finer one. A width asked in
// options that the pixel cap cuts down is told through the Avertissement hook
// before the image is drawn.
void EcritPng(const TMetafile& image, TTextMeasurer& mesure, const std::string& chemin, const PngOptions& options);

// One A4 page, landscape for a wide picture and portrait for a tall one, the
// picture scaled to fit within the margins; lines and text stay vectors.
void EcritPdf(const TMetafile& image, TTextMeasurer& mesure, const std::string& chemin);

}  // namespace quillmap
