#include "render/png_writer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QString>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "platform/errors.h"
#include "render/vector_registers.h"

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

constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};

void PoseGrosBoutiste(char* p, uint32_t v) {
  p[0] = char(v >> 24);
  p[1] = char(v >> 16);
  p[2] = char(v >> 8);
  p[3] = char(v);
}

// A chunk of the file, its data in up to two parts.
void EcritMorceau(const EcritOctets& ecrit, const char (&type)[5], const void* donnees, size_t taille,
                  const void* suite = nullptr, size_t tailleSuite = 0) {
  char entete[8];
  PoseGrosBoutiste(entete, uint32_t(taille + tailleSuite));
  std::memcpy(entete + 4, type, 4);
  ecrit(entete, 8);
  // The check covers the type and the data.
  uint32_t crc = crc32_gzip_refl(0, reinterpret_cast<const unsigned char*>(entete + 4), 4);
  if (taille > 0) {
    ecrit(static_cast<const char*>(donnees), taille);
    crc = crc32_gzip_refl(crc, static_cast<const unsigned char*>(donnees), taille);
  }
  if (tailleSuite > 0) {
    ecrit(static_cast<const char*>(suite), tailleSuite);
    crc = crc32_gzip_refl(crc, static_cast<const unsigned char*>(suite), tailleSuite);
  }
  char fin[4];
  PoseGrosBoutiste(fin, crc);
  ecrit(fin, 4);
}

}  // namespace

size_t OctetsLignePng(int largeur, bool gris) { return 1 + size_t(std::max(largeur, 0)) * (gris ? 1 : 3); }

// No filter: on a diagram's flat colours the filters save little and cost a
// pass over every byte.
bool LignePngGrise(const uint32_t* pixels, int l, uint8_t* sortie) {
  const size_t largeur = size_t(std::max(l, 0));
  *sortie++ = 0;
  uint32_t ecarts = 0;  // red against green, green against blue
  size_t x = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time: their blue bytes, and what tells a colour.
  VideMoitiesHautes();
  __m128i ecartsVecteur = _mm_setzero_si128();
  const __m128i octet = _mm_set1_epi32(0xff), deuxOctets = _mm_set1_epi32(0xffff);
  for (; x + 16 <= largeur; x += 16) {
    __m128i bleus[4];
    for (int k = 0; k < 4; ++k) {
      const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + x) + k);
      ecartsVecteur = _mm_or_si128(ecartsVecteur, _mm_and_si128(_mm_xor_si128(p, _mm_srli_epi32(p, 8)), deuxOctets));
      bleus[k] = _mm_and_si128(p, octet);
    }
    const __m128i octets = _mm_packus_epi16(_mm_packs_epi32(bleus[0], bleus[1]), _mm_packs_epi32(bleus[2], bleus[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(sortie + x), octets);
  }
  if (_mm_movemask_epi8(_mm_cmpeq_epi32(ecartsVecteur, _mm_setzero_si128())) != 0xffff) return false;
#endif
  for (; x < largeur; ++x) {
    const uint32_t p = pixels[x];
    ecarts |= (p ^ (p >> 8)) & 0xffff;
    sortie[x] = uint8_t(p);
  }
  return ecarts == 0;
}

uint32_t LignePngCouleur(const uint32_t* pixels, int l, uint8_t* sortie) {
  const size_t largeur = size_t(std::max(l, 0));
  *sortie++ = 0;
  uint32_t ecarts = 0;
  for (size_t x = 0; x < largeur; ++x) {
    const uint32_t p = pixels[x];
    ecarts |= (p ^ (p >> 8)) & 0xffff;
    sortie[0] = uint8_t(p >> 16);
    sortie[1] = uint8_t(p >> 8);
    sortie[2] = uint8_t(p);
    sortie += 3;
  }
  return ecarts;
}

struct CompresseurPng::Etat {
  Etat()
      : niveau(std::make_unique_for_overwrite<uint8_t[]>(ISAL_DEF_LVL1_DEFAULT)),
        sortie(std::make_unique<uint8_t[]>(kSortieMax)) {
    Commence();
  }

  // A piece compressed by a stream in the very state of a new one, its
  // buffers cleared: the same rows then always give the same bytes. A reset
  // stream's output depends on what it compressed before (ISA-L reads
  // beyond the data it has in its buffers), and so would the file on which
  // thread compressed which piece.
  void Commence() {
    std::memset(niveau.get(), 0, ISAL_DEF_LVL1_DEFAULT);
    std::memset(static_cast<void*>(&flux), 0, sizeof flux);
    isal_deflate_init(&flux);
    flux.gzip_flag = IGZIP_DEFLATE;
    flux.level = kNiveauCompression;
    flux.level_buf = niveau.get();
    flux.level_buf_size = ISAL_DEF_LVL1_DEFAULT;
    flux.flush = NO_FLUSH;
    flux.end_of_stream = 0;
    flux.next_out = sortie.get();
    flux.avail_out = kSortieMax;
    morceau = MorceauPng{};
    morceau.octets.reserve(2 * kSortieMax);
  }

  // Whether ISA-L filled the output, now emptied. With the level and
  // buffers set above, it has no error to give.
  bool Deflate() {
    if (isal_deflate(&flux) != COMP_OK) throw std::bad_alloc();
    const bool plein = flux.avail_out == 0;
    if (plein) Vide();
    return plein;
  }

  void Vide() {
    morceau.octets.append(reinterpret_cast<const char*>(sortie.get()), qsizetype(kSortieMax - flux.avail_out));
    std::memset(sortie.get(), 0, kSortieMax);
    flux.next_out = sortie.get();
    flux.avail_out = kSortieMax;
  }

  static constexpr uint32_t kSortieMax = uint32_t(1) << 16;
  std::unique_ptr<uint8_t[]> niveau, sortie;
  isal_zstream flux;
  MorceauPng morceau;
};

CompresseurPng::CompresseurPng() : etat_(std::make_unique<Etat>()) {}

CompresseurPng::~CompresseurPng() = default;

void CompresseurPng::Ajoute(const uint8_t* lignes, size_t octets) {
  Etat& e = *etat_;
  e.morceau.adler = isal_adler32(e.morceau.adler, lignes, octets);
  e.morceau.longueur += octets;
  // ISA-L only reads its input.
  e.flux.next_in = const_cast<uint8_t*>(lignes);
  e.flux.avail_in = uint32_t(octets);
  while (e.flux.avail_in > 0) e.Deflate();
}

MorceauPng CompresseurPng::Termine(bool dernier) {
  Etat& e = *etat_;
  e.flux.next_in = nullptr;
  e.flux.avail_in = 0;
  if (dernier) {
    e.flux.end_of_stream = 1;
    while (e.Deflate() || e.flux.internal_state.state != ZSTATE_END) {
    }
  } else {
    // Ends on a whole byte, with an empty block: the next piece follows.
    // Everything is out once ISA-L leaves room in the output.
    e.flux.flush = SYNC_FLUSH;
    while (e.Deflate()) {
    }
  }
  e.Vide();
  MorceauPng morceau = std::move(e.morceau);
  e.Commence();
  return morceau;
}

FluxPng::FluxPng(EcritOctets ecrit, int largeur, int hauteur, bool gris, int pointsParMetreX, int pointsParMetreY)
    : ecrit_(std::move(ecrit)) {
  ecrit_(kSignature, sizeof kSignature);
  char ihdr[13];
  PoseGrosBoutiste(ihdr, uint32_t(std::max(largeur, 0)));
  PoseGrosBoutiste(ihdr + 4, uint32_t(std::max(hauteur, 0)));
  ihdr[8] = 8;  // bits a channel
  ihdr[9] = char(gris ? kTypeGris : kTypeRgb);
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, not interlaced
  EcritMorceau(ecrit_, "IHDR", ihdr, sizeof ihdr);
  if (pointsParMetreX > 0 && pointsParMetreY > 0) {
    char phys[9];
    PoseGrosBoutiste(phys, uint32_t(pointsParMetreX));
    PoseGrosBoutiste(phys + 4, uint32_t(pointsParMetreY));
    phys[8] = 1;  // the unit is the metre
    EcritMorceau(ecrit_, "pHYs", phys, sizeof phys);
  }
}

// A chunk for each piece; zlib's header leads the first (deflate with a
// window of 32 KB, the fastest level), its check ends the stream in a chunk
// of its own.
void FluxPng::Ajoute(const MorceauPng& morceau) {
  static constexpr char kEnteteZlib[2] = {'\x78', '\x01'};
  const bool premier = !entame_;
  entame_ = true;
  EcritMorceau(ecrit_, "IDAT", premier ? kEnteteZlib : nullptr, premier ? sizeof kEnteteZlib : 0,
               morceau.octets.constData(), size_t(morceau.octets.size()));
  adler_ = uint32_t(adler32_combine64(adler_, morceau.adler, z_off64_t(morceau.longueur)));
}

void FluxPng::Termine() {
  char adler[4];
  PoseGrosBoutiste(adler, adler_);
  EcritMorceau(ecrit_, "IDAT", adler, sizeof adler);
  EcritMorceau(ecrit_, "IEND", nullptr, 0);
}

namespace {

// The whole file in one colour type; in grey, nothing once a pixel is not.
std::optional<QByteArray> Fichier(const QImage& image, bool gris) {
  const int largeur = image.width(), hauteur = image.height();
  const size_t octetsLigne = OctetsLignePng(largeur, gris);
  auto bloc = std::make_unique<uint8_t[]>(size_t(kLignesPngParBloc) * octetsLigne + 4096);
  QByteArray png;
  FluxPng fichier([&](const char* octets, size_t taille) { png.append(octets, qsizetype(taille)); }, largeur, hauteur,
                  gris, image.dotsPerMeterX(), image.dotsPerMeterY());
  CompresseurPng compresseur;
  for (int y = 0; y < hauteur; y += kLignesPngParBloc) {
    const int n = std::min(kLignesPngParBloc, hauteur - y);
    for (int k = 0; k < n; ++k) {
      const auto* pixels = reinterpret_cast<const uint32_t*>(image.constScanLine(y + k));
      uint8_t* sortie = bloc.get() + size_t(k) * octetsLigne;
      if (!gris) {
        LignePngCouleur(pixels, largeur, sortie);
      } else if (!LignePngGrise(pixels, largeur, sortie)) {
        return std::nullopt;
      }
    }
    compresseur.Ajoute(bloc.get(), size_t(n) * octetsLigne);
    if (y + n == hauteur || (y + n) % kLignesPngParMorceau == 0) fichier.Ajoute(compresseur.Termine(y + n == hauteur));
  }
  fichier.Termine();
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
    std::optional<QByteArray> png = Fichier(image, true);
    if (!png) png = Fichier(image, false);
    return *std::move(png);
  } catch (const std::bad_alloc&) {
    throw IoError(echec + ": " +
                  QStringLiteral("not enough memory to compress a %1 x %2 image").arg(largeur).arg(hauteur).toStdString());
  }
}

}  // namespace quillmap
