#pragma once
// The PNG file of a recorded picture, drawn a band at a time (band_render.h)
// on several threads at once: each thread draws, lays out and compresses
// pieces of the image (png_writer.h), which join in order into the file.
// The texts, whose glyphs Qt renders anew for each at its own stretch, are
// the largest part of the drawing; the threads share them out, with the
// lines, the boxes and the compression.

#include <QByteArray>
#include <QSize>
#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"
#include "render/png_writer.h"

namespace quillmap {

// Threads drawing at most, where the machine has that many processors:
// beyond, what each thread costs of its own (its font engine, its buffers)
// outweighs what it takes from the others (the 700-unit benchmark is
// fastest with eight).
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
