#pragma once
// The PNG file of a recorded picture, drawn a band at a time (band_render.h)
// on several threads at once, each band laid out for the file by the thread
// that drew it, while one more thread compresses the bands in order. The
// picture's glyphs, which Qt renders anew for every text at its own size,
// are most of the drawing's time; threads share that out.

#include <QByteArray>
#include <QSize>
#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"
#include "render/png_writer.h"

namespace quillmap {

// Threads drawing at most, where the machine has that many processors.
constexpr int kFilsDessinMax = 8;

// The file OctetsPng makes of RenduImage(image, mesure, taille, echec)'s
// pixels with that resolution (pointsParMetreX and Y), byte for byte,
// whatever the number of threads: fils of them draw (0: as many as the
// machine has processors, up to kFilsDessinMax), the calling thread one of
// them. The measurer is only used on the calling thread. Throws IoError
// "<echec>: not enough memory ..." when memory runs short.
QByteArray PngDuDessin(const TMetafile& image, TTextMeasurer& mesure, QSize taille, int pointsParMetreX,
                       int pointsParMetreY, const std::string& echec, int fils = 0);

// The same file's bytes handed to ecrit as they are made, once the image is
// drawn (on the calling thread).
void PngDuDessin(const TMetafile& image, TTextMeasurer& mesure, QSize taille, int pointsParMetreX,
                 int pointsParMetreY, const std::string& echec, const EcritOctets& ecrit, int fils = 0);

}  // namespace quillmap
