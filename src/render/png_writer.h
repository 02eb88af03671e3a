#pragma once
// A drawn image as the bytes of a PNG file. Written for speed on large
// diagrams: pixels stored unfiltered, compressed at ISA-L's fastest level a
// few rows at a time, and as one grey byte a pixel when the image has no
// other colour than greys (a diagram in black on white). Every reader
// decodes the same pixels as the image holds.

#include <QByteArray>
#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillmap {

// Rows handed to the compressor at a time: a diagram drawn a band at a time
// has bands of as many rows, laid out and compressed as they come.
constexpr int kLignesPngParBloc = 32;

// The image's pixels, opaque (an alpha channel is dropped), with its
// resolution in a pHYs chunk when it has one. When memory runs short,
// throws IoError "<echec>: not enough memory to compress a W x H image";
// echec says what the image was for ("Cannot write /tmp/a.png").
QByteArray OctetsPng(const QImage& image, const std::string& echec);

// A row as the file stores it before compression: its filter byte, then
// each pixel as one grey byte or as red, green and blue.
size_t OctetsLignePng(int largeur, bool gris);

// Lays out a row of largeur pixels in Format_RGB32 (alpha ignored) into
// sortie, OctetsLignePng(largeur, true) bytes. False as soon as a pixel is
// not a grey: the row then needs its colours (sortie holds nothing usable).
bool LignePngGrise(const uint32_t* pixels, int largeur, uint8_t* sortie);

// The same in colour, OctetsLignePng(largeur, false) bytes; returns 0 when
// every pixel of the row is a grey.
uint32_t LignePngCouleur(const uint32_t* pixels, int largeur, uint8_t* sortie);

// A PNG file whose rows, laid out as above, are compressed as they come,
// top to bottom. OctetsPng's file of an image is this stream's, fed with
// its rows kLignesPngParBloc at a time.
class FluxPng {
 public:
  // gris: rows are laid out in grey (colour type 0), otherwise in colour.
  // The pHYs chunk holds pointsParMetreX and Y (pixels per metre) when both
  // are above 0. Throws std::bad_alloc when memory runs short.
  FluxPng(int largeur, int hauteur, bool gris, int pointsParMetreX = 0, int pointsParMetreY = 0);
  ~FluxPng();
  FluxPng(const FluxPng&) = delete;
  FluxPng& operator=(const FluxPng&) = delete;

  // Compresses the next laid-out rows; dernier: they end the image.
  void Ajoute(const uint8_t* lignes, size_t octets, bool dernier);
  // The file, once its last rows are in.
  QByteArray Termine();

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

}  // namespace quillmap
