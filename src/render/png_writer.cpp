#include "render/png_writer.h"

#include <libdeflate.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "platform/errors.h"

namespace quillmap {
namespace {

// PNG's colour types.
constexpr uint8_t kTypeGris = 0;
constexpr uint8_t kTypeRgb = 2;

// The fastest level compresses a large diagram several times faster than
// zlib's default level and into a smaller file: its white areas and long
// lines compress well at any level.
constexpr int kNiveauCompression = 1;

// Well under the 2^31 - 1 bytes a chunk may hold.
constexpr size_t kIdatMax = size_t(1) << 20;

constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

void PoseGrosBoutiste(char* p, uint32_t v) {
  p[0] = char(v >> 24);
  p[1] = char(v >> 16);
  p[2] = char(v >> 8);
  p[3] = char(v);
}

void AjouteMorceau(QByteArray& png, const char (&type)[5], const void* donnees, size_t taille) {
  char entete[8];
  PoseGrosBoutiste(entete, uint32_t(taille));
  std::memcpy(entete + 4, type, 4);
  png.append(entete, 8);
  png.append(static_cast<const char*>(donnees), qsizetype(taille));
  // The check covers the type and the data.
  uint32_t crc = libdeflate_crc32(0, entete + 4, 4);
  // Given no data, libdeflate starts the check anew.
  if (taille > 0) crc = libdeflate_crc32(crc, donnees, taille);
  char fin[4];
  PoseGrosBoutiste(fin, crc);
  png.append(fin, 4);
}

// The image's rows as PNG stores them before compression, each led by its
// filter byte. No filter: on a diagram's flat colours the filters save
// little and cost a pass over every byte.
struct Lignes {
  std::unique_ptr<uint8_t[]> octets;
  size_t taille = 0;
  uint8_t type = kTypeRgb;
};

// One byte a pixel, or false as soon as a pixel is not grey.
bool LignesGrises(const QImage& image, uint8_t* sortie) {
  const size_t largeur = size_t(image.width());
  for (int y = 0; y < image.height(); ++y) {
    const auto* ligne = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    *sortie++ = 0;
    uint32_t ecarts = 0;  // red against green, green against blue
    for (size_t x = 0; x < largeur; ++x) {
      const uint32_t p = ligne[x];
      ecarts |= (p ^ (p >> 8)) & 0xffff;
      sortie[x] = uint8_t(p);
    }
    if (ecarts != 0) return false;
    sortie += largeur;
  }
  return true;
}

void LignesRgb(const QImage& image, uint8_t* sortie) {
  const size_t largeur = size_t(image.width());
  for (int y = 0; y < image.height(); ++y) {
    const auto* ligne = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    *sortie++ = 0;
    for (size_t x = 0; x < largeur; ++x) {
      const uint32_t p = ligne[x];
      sortie[0] = uint8_t(p >> 16);
      sortie[1] = uint8_t(p >> 8);
      sortie[2] = uint8_t(p);
      sortie += 3;
    }
  }
}

// A diagram in black on white holds only greys: stored as such, it has a
// third of the bytes to compress, and every reader decodes the same pixels.
Lignes LignesPng(const QImage& image) {
  const size_t hauteur = size_t(image.height()), largeur = size_t(image.width());
  Lignes l;
  l.taille = hauteur * (1 + largeur);
  l.octets = std::make_unique_for_overwrite<uint8_t[]>(l.taille);
  l.type = kTypeGris;
  if (LignesGrises(image, l.octets.get())) return l;
  l.octets.reset();
  l.taille = hauteur * (1 + 3 * largeur);
  l.octets = std::make_unique_for_overwrite<uint8_t[]>(l.taille);
  l.type = kTypeRgb;
  LignesRgb(image, l.octets.get());
  return l;
}

struct LibereCompresseur {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

QByteArray OctetsPng(QImage image, const std::string& echec) {
  if (image.format() != QImage::Format_RGB32) image = image.convertToFormat(QImage::Format_RGB32);
  const int largeur = image.width(), hauteur = image.height();
  try {
    if (image.isNull()) throw std::bad_alloc();
    const int dpmX = image.dotsPerMeterX(), dpmY = image.dotsPerMeterY();
    Lignes lignes = LignesPng(image);
    image = QImage();

    std::unique_ptr<libdeflate_compressor, LibereCompresseur> compresseur(
        libdeflate_alloc_compressor(kNiveauCompression));
    if (!compresseur) throw std::bad_alloc();
    const size_t borne = libdeflate_zlib_compress_bound(compresseur.get(), lignes.taille);
    auto compresse = std::make_unique_for_overwrite<uint8_t[]>(borne);
    const size_t taille =
        libdeflate_zlib_compress(compresseur.get(), lignes.octets.get(), lignes.taille, compresse.get(), borne);
    lignes.octets.reset();

    QByteArray png;
    png.reserve(qsizetype(taille + taille / kIdatMax * 12 + 128));
    png.append(kSignature, sizeof kSignature);
    char ihdr[13];
    PoseGrosBoutiste(ihdr, uint32_t(largeur));
    PoseGrosBoutiste(ihdr + 4, uint32_t(hauteur));
    ihdr[8] = 8;  // bits a channel
    ihdr[9] = char(lignes.type);
    ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, not interlaced
    AjouteMorceau(png, "IHDR", ihdr, sizeof ihdr);
    if (dpmX > 0 && dpmY > 0) {
      char phys[9];
      PoseGrosBoutiste(phys, uint32_t(dpmX));
      PoseGrosBoutiste(phys + 4, uint32_t(dpmY));
      phys[8] = 1;  // the unit is the metre
      AjouteMorceau(png, "pHYs", phys, sizeof phys);
    }
    for (size_t debut = 0; debut < taille; debut += kIdatMax) {
      AjouteMorceau(png, "IDAT", compresse.get() + debut, std::min(kIdatMax, taille - debut));
    }
    AjouteMorceau(png, "IEND", nullptr, 0);
    return png;
  } catch (const std::bad_alloc&) {
    throw IoError(echec + ": " +
                  QStringLiteral("not enough memory to compress a %1 x %2 image").arg(largeur).arg(hauteur).toStdString());
  }
}

}  // namespace quillmap
