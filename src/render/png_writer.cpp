#include "render/png_writer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/errors.h"

namespace quillmap {
namespace {

// PNG's colour types.
constexpr uint8_t kTypeGris = 0;
constexpr uint8_t kTypeRgb = 2;

// On a large diagram ISA-L's level 1 is as fast as its level 0 and makes a
// file a sixth smaller; it is several times faster than zlib's default
// level and than libdeflate's fastest. The diagram's white areas and long
// lines compress well at any level.
constexpr int kNiveauCompression = 1;

// The compressed bytes go out a chunk at a time.
constexpr uint32_t kIdatMax = uint32_t(1) << 18;
// Rows are laid out for the compressor a block at a time, small enough to
// stay in the processor's cache.
constexpr size_t kBlocLignes = size_t(1) << 17;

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
  uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(entete + 4), 4);
  crc = crc32_gzip_refl(crc, static_cast<const unsigned char*>(donnees), taille);
  char fin[4];
  PoseGrosBoutiste(fin, crc);
  png.append(fin, 4);
}

// Compresses what it is given into a zlib stream, written out as IDAT
// chunks as it fills them.
class FluxIdat {
 public:
  explicit FluxIdat(QByteArray& png)
      : png_(png),
        niveau_(std::make_unique_for_overwrite<uint8_t[]>(ISAL_DEF_LVL1_DEFAULT)),
        sortie_(std::make_unique_for_overwrite<uint8_t[]>(kIdatMax)) {
    isal_deflate_init(&flux_);
    flux_.gzip_flag = IGZIP_ZLIB;
    flux_.level = kNiveauCompression;
    flux_.level_buf = niveau_.get();
    flux_.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    flux_.next_out = sortie_.get();
    flux_.avail_out = kIdatMax;
  }

  // dernier: these are the stream's last bytes.
  void Ajoute(uint8_t* octets, uint32_t taille, bool dernier) {
    flux_.next_in = octets;
    flux_.avail_in = taille;
    flux_.end_of_stream = dernier ? 1 : 0;
    do {
      // With the level and buffers set above, ISA-L has no error to give.
      if (isal_deflate(&flux_) != COMP_OK) throw std::bad_alloc();
      if (flux_.avail_out == 0) Vide();
    } while (flux_.avail_in > 0 || (dernier && flux_.internal_state.state != ZSTATE_END));
    if (dernier) Vide();
  }

 private:
  void Vide() {
    const uint32_t taille = kIdatMax - flux_.avail_out;
    if (taille > 0) AjouteMorceau(png_, "IDAT", sortie_.get(), taille);
    flux_.next_out = sortie_.get();
    flux_.avail_out = kIdatMax;
  }

  QByteArray& png_;
  std::unique_ptr<uint8_t[]> niveau_, sortie_;
  isal_zstream flux_;
};

// A row as PNG stores it before compression, led by its filter byte. No
// filter: on a diagram's flat colours the filters save little and cost a
// pass over every byte. In grey, false as soon as a pixel is not grey.
bool LigneGrise(const uint32_t* pixels, size_t largeur, uint8_t* sortie) {
  *sortie++ = 0;
  uint32_t ecarts = 0;  // red against green, green against blue
  for (size_t x = 0; x < largeur; ++x) {
    const uint32_t p = pixels[x];
    ecarts |= (p ^ (p >> 8)) & 0xffff;
    sortie[x] = uint8_t(p);
  }
  return ecarts == 0;
}

void LigneRgb(const uint32_t* pixels, size_t largeur, uint8_t* sortie) {
  *sortie++ = 0;
  for (size_t x = 0; x < largeur; ++x) {
    const uint32_t p = pixels[x];
    sortie[0] = uint8_t(p >> 16);
    sortie[1] = uint8_t(p >> 8);
    sortie[2] = uint8_t(p);
    sortie += 3;
  }
}

// The whole file in one colour type; in grey, nothing once a pixel is not.
std::optional<QByteArray> Fichier(const QImage& image, uint8_t type) {
  const size_t largeur = size_t(image.width());
  const int hauteur = image.height();
  QByteArray png;
  png.append(kSignature, sizeof kSignature);
  char ihdr[13];
  PoseGrosBoutiste(ihdr, uint32_t(largeur));
  PoseGrosBoutiste(ihdr + 4, uint32_t(hauteur));
  ihdr[8] = 8;  // bits a channel
  ihdr[9] = char(type);
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, not interlaced
  AjouteMorceau(png, "IHDR", ihdr, sizeof ihdr);
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    char phys[9];
    PoseGrosBoutiste(phys, uint32_t(image.dotsPerMeterX()));
    PoseGrosBoutiste(phys + 4, uint32_t(image.dotsPerMeterY()));
    phys[8] = 1;  // the unit is the metre
    AjouteMorceau(png, "pHYs", phys, sizeof phys);
  }

  const size_t octetsLigne = 1 + largeur * (type == kTypeGris ? 1 : 3);
  const int lignesBloc = int(std::max<size_t>(1, kBlocLignes / octetsLigne));
  auto bloc = std::make_unique_for_overwrite<uint8_t[]>(size_t(lignesBloc) * octetsLigne);
  FluxIdat flux(png);
  for (int y = 0; y < hauteur; y += lignesBloc) {
    const int n = std::min(lignesBloc, hauteur - y);
    for (int k = 0; k < n; ++k) {
      const auto* pixels = reinterpret_cast<const uint32_t*>(image.constScanLine(y + k));
      uint8_t* sortie = bloc.get() + size_t(k) * octetsLigne;
      if (type == kTypeRgb) {
        LigneRgb(pixels, largeur, sortie);
      } else if (!LigneGrise(pixels, largeur, sortie)) {
        return std::nullopt;
      }
    }
    flux.Ajoute(bloc.get(), uint32_t(size_t(n) * octetsLigne), y + n == hauteur);
  }
  AjouteMorceau(png, "IEND", nullptr, 0);
  return png;
}

}  // namespace

QByteArray OctetsPng(const QImage& source, const std::string& echec) {
  const int largeur = source.width(), hauteur = source.height();
  try {
    const QImage image =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) throw std::bad_alloc();
    // A diagram in black on white holds only greys: stored as such, it has
    // a third of the bytes to compress, and every reader decodes the same
    // pixels. Any other colour, met while writing, starts the file again.
    std::optional<QByteArray> png = Fichier(image, kTypeGris);
    if (!png) png = Fichier(image, kTypeRgb);
    return *std::move(png);
  } catch (const std::bad_alloc&) {
    throw IoError(echec + ": " +
                  QStringLiteral("not enough memory to compress a %1 x %2 image").arg(largeur).arg(hauteur).toStdString());
  }
}

}  // namespace quillmap
