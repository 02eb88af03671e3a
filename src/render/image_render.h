#pragma once
// The recorded diagram drawn into an image, through Qt without a display
// (see gui_app.h: a QGuiApplication must exist): the PNG file's pixels and
// the clipboard's.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap {

// About 64 MB of pixels in memory: plenty for a legible diagram.
constexpr double kPngPixelsMax = 16'000'000;

// One logical unit of a recorded picture is one pixel of a 96 DPI screen:
// the EMF's frame and the SVG's size give the picture that physical size.
constexpr double kPixelsLogiquesParPouce = 96;

// Tags img so that its pixels cover largeurM x hauteurM metres: its
// resolution in each direction becomes its pixels over that length, which a
// PNG stores (its pHYs chunk) and readers use to place it at that size.
void PoseTaillePhysique(QImage& img, double largeurM, double hauteurM);

// That resolution for pixels over metres: whole pixels per metre, at least 1.
int PointsParMetre(int pixels, double metres);

// An image of voulue pixels, each side rounded and at least 1, scaled down
// when it would hold more than kPngPixelsMax pixels, keeping its aspect.
QSize TailleBornee(QSizeF voulue);

// The picture stretched over the whole image of taille pixels, on a white
// background, antialiased. When the image does not fit in memory, throws
// IoError "<echec>: not enough memory for a W x H image"; echec says what
// the image was for ("Cannot write /tmp/a.png").
QImage RenduImage(const TMetafile& image, TTextMeasurer& mesure, QSize taille, const std::string& echec);

}  // namespace quillmap
