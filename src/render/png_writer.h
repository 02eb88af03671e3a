#pragma once
// A drawn image as the bytes of a PNG file. Written for speed on large
// diagrams: pixels stored unfiltered, compressed at ISA-L's fastest level a
// few rows at a time, and as one grey byte a pixel when the image has no
// other colour than greys (a diagram in black on white). Every reader
// decodes the same pixels as the image holds.

#include <QByteArray>
#include <QImage>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <string>

namespace quillmap {

// The image's pixels, opaque (an alpha channel is dropped), with its
// resolution in a pHYs chunk when it has one. When memory runs short,
// throws IoError "<echec>: not enough memory to compress a W x H image";
// echec says what the image was for ("Cannot write /tmp/a.png").
QByteArray OctetsPng(const QImage& image, const std::string& echec);

// A PNG file written as its rows come, top to bottom, for an image that is
// drawn a band at a time: rows are laid out for the compressor as they are
// added, and compressed on a thread of the writer's own while the caller
// draws the next ones. The bytes are those OctetsPng gives for the image
// of these rows in that colour type.
class PngEnFlux {
 public:
  // gris: each pixel is stored as one grey byte (colour type 0), otherwise
  // as red, green and blue. The pHYs chunk holds pointsParMetreX and Y
  // (pixels per metre) when both are above 0. Throws std::bad_alloc when
  // memory runs short.
  PngEnFlux(int largeur, int hauteur, bool gris, int pointsParMetreX = 0, int pointsParMetreY = 0);
  // Stops the compression, wherever it is.
  ~PngEnFlux();
  PngEnFlux(const PngEnFlux&) = delete;
  PngEnFlux& operator=(const PngEnFlux&) = delete;

  // Adds n rows in Format_RGB32 (alpha ignored), the first at pixels, the
  // next parLigne pixels further. In grey, returns false as soon as a pixel
  // is not a grey, and takes no more rows: the file needs the colours.
  bool AjouteLignes(const uint32_t* pixels, qsizetype parLigne, int n);
  // In colour, whether every pixel added so far was a grey.
  bool QueDesGris() const;
  // The file, once the image's every row has been added. Throws
  // std::bad_alloc when memory ran short on the way.
  QByteArray Termine();

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

}  // namespace quillmap
