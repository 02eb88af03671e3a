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
#include <functional>
#include <memory>
#include <string>

namespace quillmap {

// Rows laid out at a time: a diagram drawn a band at a time has bands of as
// many rows, laid out as they come.
constexpr int kLignesPngParBloc = 32;
// Rows compressed as one piece of the file's stream (the image's last piece
// holds what is left).
constexpr int kLignesPngParMorceau = 4 * kLignesPngParBloc;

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

// A piece of the file's compressed pixels: rows compressed on their own,
// referring to no earlier row and ending on a whole byte, so that pieces
// compressed on several threads at once join, in order, into the one stream
// the file holds. The file's pieces hold kLignesPngParMorceau rows each.
struct MorceauPng {
  QByteArray octets;   // deflate's, without zlib's header or check
  uint32_t adler = 1;  // Adler-32 of its rows as laid out
  uint64_t longueur = 0;
};

// Compresses pieces one after another; one for each thread that does.
class CompresseurPng {
 public:
  // Throws std::bad_alloc when memory runs short.
  CompresseurPng();
  ~CompresseurPng();
  CompresseurPng(const CompresseurPng&) = delete;
  CompresseurPng& operator=(const CompresseurPng&) = delete;

  // Adds laid-out rows to the piece being compressed.
  void Ajoute(const uint8_t* lignes, size_t octets);
  // The piece whose rows are all added; dernier: it ends the image. What is
  // added next starts another.
  MorceauPng Termine(bool dernier);

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

// The file's bytes, in order, as they are made.
using EcritOctets = std::function<void(const char* octets, size_t taille)>;

// A PNG file around its pieces, added in order.
class FluxPng {
 public:
  // gris: rows are laid out in grey (colour type 0), otherwise in colour.
  // The pHYs chunk holds pointsParMetreX and Y (pixels per metre) when both
  // are above 0.
  FluxPng(EcritOctets ecrit, int largeur, int hauteur, bool gris, int pointsParMetreX = 0, int pointsParMetreY = 0);

  void Ajoute(const MorceauPng& morceau);
  // Ends the file, once its last piece is in.
  void Termine();

 private:
  EcritOctets ecrit_;
  bool entame_ = false;
  uint32_t adler_ = 1;
};

}  // namespace quillmap
