#include "render/png_writer.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QString>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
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
  size_t x = 0;
#if defined(__SSE2__)
  // Sixteen pixels at a time: their blue bytes, and what tells a colour.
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

// In colour; what it returns is 0 when every pixel of the row is a grey.
uint32_t LigneRgb(const uint32_t* pixels, size_t largeur, uint8_t* sortie) {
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

// Blocks of rows laid out and waiting for the compressor: while it takes
// one, the next ones are filled.
constexpr int kBlocs = 4;

}  // namespace

// The rows go a block at a time from the caller's thread, which lays them
// out, to the compressing thread, through kBlocs blocks used in turn: block
// n is the caller's until it is handed over (publies > n), then the
// compressor's until it is done with it (compresses > n).
struct PngEnFlux::Etat {
  Etat(int l, int h, bool gris)
      : largeur(size_t(std::max(l, 0))),
        hauteur(std::max(h, 0)),
        type(gris ? kTypeGris : kTypeRgb),
        octetsLigne(1 + largeur * (gris ? 1 : 3)),
        lignesBloc(int(std::max<size_t>(1, kBlocLignes / octetsLigne))) {}

  void Compresse() {
    for (;;) {
      std::unique_lock verrou(m);
      attente.wait(verrou, [&] { return arret || compresses < publies; });
      if (arret) return;
      const Bloc& bloc = blocs[compresses % kBlocs];
      verrou.unlock();
      Comprime(bloc);
      // Once counted, the block is the caller's again.
      const bool fin = bloc.dernier;
      verrou.lock();
      ++compresses;
      attente.notify_all();
      if (fin) return;
    }
  }

  struct Bloc {
    std::unique_ptr<uint8_t[]> octets;
    uint32_t taille = 0;
    bool dernier = false;
  };

  void Comprime(const Bloc& bloc) {
    if (erreur) return;
    try {
      flux->Ajoute(bloc.octets.get(), bloc.taille, bloc.dernier);
    } catch (...) {
      erreur = std::current_exception();
    }
  }

  // The block being filled, handed over once full or holding the last row.
  void Publie() {
    Bloc& bloc = blocs[publies % kBlocs];
    bloc.taille = uint32_t(size_t(lignesDansBloc) * octetsLigne);
    bloc.dernier = lignesAjoutees == hauteur;
    lignesDansBloc = 0;
    if (!fil.joinable()) {
      Comprime(bloc);
      ++publies;
      ++compresses;
      return;
    }
    std::lock_guard verrou(m);
    ++publies;
    attente.notify_all();
  }

  uint8_t* LigneSuivante() {
    if (lignesDansBloc == 0 && fil.joinable()) {
      std::unique_lock verrou(m);
      attente.wait(verrou, [&] { return publies - compresses < kBlocs; });
    }
    return blocs[publies % kBlocs].octets.get() + size_t(lignesDansBloc) * octetsLigne;
  }

  const size_t largeur;
  const int hauteur;
  const uint8_t type;
  const size_t octetsLigne;
  const int lignesBloc;
  QByteArray png;
  std::optional<FluxIdat> flux;
  Bloc blocs[kBlocs];
  int lignesAjoutees = 0, lignesDansBloc = 0;
  bool refuse = false;  // a pixel was not grey
  uint32_t ecarts = 0;  // in colour: not 0 once a pixel is not grey

  std::mutex m;
  std::condition_variable attente;
  uint64_t publies = 0, compresses = 0;  // blocks
  bool arret = false;
  std::exception_ptr erreur;  // the compressor's, once it has failed
  std::thread fil;
};

PngEnFlux::PngEnFlux(int largeur, int hauteur, bool gris, int pointsParMetreX, int pointsParMetreY)
    : etat_(std::make_unique<Etat>(largeur, hauteur, gris)) {
  Etat& e = *etat_;
  QByteArray& png = e.png;
  png.append(kSignature, sizeof kSignature);
  char ihdr[13];
  PoseGrosBoutiste(ihdr, uint32_t(e.largeur));
  PoseGrosBoutiste(ihdr + 4, uint32_t(e.hauteur));
  ihdr[8] = 8;  // bits a channel
  ihdr[9] = char(e.type);
  ihdr[10] = ihdr[11] = ihdr[12] = 0;  // deflate, adaptive filtering, not interlaced
  AjouteMorceau(png, "IHDR", ihdr, sizeof ihdr);
  if (pointsParMetreX > 0 && pointsParMetreY > 0) {
    char phys[9];
    PoseGrosBoutiste(phys, uint32_t(pointsParMetreX));
    PoseGrosBoutiste(phys + 4, uint32_t(pointsParMetreY));
    phys[8] = 1;  // the unit is the metre
    AjouteMorceau(png, "pHYs", phys, sizeof phys);
  }
  e.flux.emplace(png);
  for (Etat::Bloc& bloc : e.blocs) bloc.octets = std::make_unique_for_overwrite<uint8_t[]>(size_t(e.lignesBloc) * e.octetsLigne);
  try {
    e.fil = std::thread([&e] { e.Compresse(); });
  } catch (const std::system_error&) {
    // No thread to be had: each block is compressed as it is handed over.
  }
}

PngEnFlux::~PngEnFlux() {
  Etat& e = *etat_;
  if (e.fil.joinable()) {
    {
      std::lock_guard verrou(e.m);
      e.arret = true;
      e.attente.notify_all();
    }
    e.fil.join();
  }
}

bool PngEnFlux::AjouteLignes(const uint32_t* pixels, qsizetype parLigne, int n) {
  Etat& e = *etat_;
  if (e.refuse) return false;
  VideMoitiesHautes();
  for (int k = 0; k < n && e.lignesAjoutees < e.hauteur; ++k, pixels += parLigne) {
    uint8_t* sortie = e.LigneSuivante();
    if (e.type == kTypeRgb) {
      e.ecarts |= LigneRgb(pixels, e.largeur, sortie);
    } else if (!LigneGrise(pixels, e.largeur, sortie)) {
      e.refuse = true;
      return false;
    }
    ++e.lignesAjoutees;
    if (++e.lignesDansBloc == e.lignesBloc || e.lignesAjoutees == e.hauteur) e.Publie();
  }
  return true;
}

bool PngEnFlux::QueDesGris() const { return etat_->type == kTypeGris ? !etat_->refuse : etat_->ecarts == 0; }

QByteArray PngEnFlux::Termine() {
  Etat& e = *etat_;
  if (e.refuse || e.lignesAjoutees < e.hauteur) throw std::logic_error("PNG: rows missing");
  // An image without rows still needs its (empty) compressed stream.
  if (e.hauteur == 0 && e.publies == 0) e.Publie();
  if (e.fil.joinable()) e.fil.join();
  if (e.erreur) std::rethrow_exception(e.erreur);
  AjouteMorceau(e.png, "IEND", nullptr, 0);
  return std::move(e.png);
}

QByteArray OctetsPng(const QImage& source, const std::string& echec) {
  const int largeur = source.width(), hauteur = source.height();
  try {
    const QImage image =
        source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    if (image.isNull()) throw std::bad_alloc();
    const auto* pixels = reinterpret_cast<const uint32_t*>(image.constBits());
    const qsizetype parLigne = image.bytesPerLine() / 4;
    // A diagram in black on white holds only greys: stored as such, it has
    // a third of the bytes to compress, and every reader decodes the same
    // pixels. Any other colour, met while writing, starts the file again.
    {
      PngEnFlux gris(largeur, hauteur, true, image.dotsPerMeterX(), image.dotsPerMeterY());
      if (gris.AjouteLignes(pixels, parLigne, hauteur)) return gris.Termine();
    }
    PngEnFlux rgb(largeur, hauteur, false, image.dotsPerMeterX(), image.dotsPerMeterY());
    rgb.AjouteLignes(pixels, parLigne, hauteur);
    return rgb.Termine();
  } catch (const std::bad_alloc&) {
    throw IoError(echec + ": " +
                  QStringLiteral("not enough memory to compress a %1 x %2 image").arg(largeur).arg(hauteur).toStdString());
  }
}

}  // namespace quillmap
