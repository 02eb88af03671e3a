#include "render/hairline_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "render/vector_registers.h"

namespace quillmap {
namespace {

// Each channel of x times a / 255, rounded as Qt's raster engine rounds it.
inline uint32_t MultiplieOctets(uint32_t x, uint32_t a) {
  uint32_t t = (x & 0xff00ff) * a;
  t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
  x = ((x >> 8) & 0xff00ff) * a;
  x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
  return x | t;
}

// The pen's colour at a pixel's coverage, laid over the pixel: the source
// premultiplied by its coverage, plus what it leaves of the destination.
struct Encre {
  uint32_t source;
  uint32_t reste;

  Encre(uint32_t couleur, uint32_t couverture)
      : source(MultiplieOctets(couleur, couverture)), reste(255 - (source >> 24)) {}
  void Pose(uint32_t& pixel) const { pixel = source + MultiplieOctets(pixel, reste); }
};

// Positions in 26.6 fixed point, truncated as Qt converts them.
inline int Fixe26_6(double v) { return static_cast<int>(v * 64.); }

// Qt's rough clip of a line to the device, one pixel wider on every side,
// in floating point: false when nothing of the line is left. On a line that
// runs along an axis the other axis' coordinate never moves.
bool Rogne(double& x1, double& y1, double& x2, double& y2, double largeur, double hauteur) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return false;
  const double xmin = -1, xmax = largeur + 1, ymin = -1, ymax = hauteur + 1;
  if (x1 < xmin) {
    if (x2 <= xmin) return false;
    x1 = xmin;
  } else if (x1 > xmax) {
    if (x2 >= xmax) return false;
    x1 = xmax;
  }
  if (x2 < xmin) {
    x2 = xmin;
  } else if (x2 > xmax) {
    x2 = xmax;
  }
  if (y1 < ymin) {
    if (y2 <= ymin) return false;
    y1 = ymin;
  } else if (y1 > ymax) {
    if (y2 >= ymax) return false;
    y1 = ymax;
  }
  if (y2 < ymin) {
    y2 = ymin;
  } else if (y2 > ymax) {
    y2 = ymax;
  }
  return true;
}

#if defined(__SSE2__)
// The same ink on several pixels at once: each channel of the pixel times
// reste, rounded as MultiplieOctets rounds it, in 16 bits a channel, plus
// the source's channel. The source's channel and that product never sum
// above 255 (the source is premultiplied by its coverage, the product by
// what the coverage leaves), so the channels add byte by byte.
struct EncreVecteur {
  __m128i reste, source;

  // Two pixels side by side, the first (lower address) with premiere.
  EncreVecteur(const Encre& premiere, const Encre& seconde)
      : reste(_mm_set_epi16(short(seconde.reste), short(seconde.reste), short(seconde.reste), short(seconde.reste),
                            short(premiere.reste), short(premiere.reste), short(premiere.reste),
                            short(premiere.reste))),
        source(_mm_set_epi32(int(seconde.source), int(premiere.source), int(seconde.source), int(premiere.source))) {}

  // Each of the 8 channels of two pixels, widened to 16 bits, times reste.
  __m128i Produit(__m128i canaux) const {
    const __m128i t = _mm_mullo_epi16(canaux, reste);
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), _mm_set1_epi16(0x80)), 8);
  }
  // Pixels p[0] and p[1].
  void PoseDeux(uint32_t* p) const {
    const __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    const __m128i r = _mm_add_epi8(_mm_packus_epi16(Produit(d), _mm_setzero_si128()), source);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), r);
  }
  // Pixels p[0] to p[3], when both inks are the same.
  void PoseQuatre(uint32_t* p) const {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i bas = Produit(_mm_unpacklo_epi8(d, _mm_setzero_si128()));
    const __m128i haut = Produit(_mm_unpackhi_epi8(d, _mm_setzero_si128()));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_add_epi8(_mm_packus_epi16(bas, haut), source));
  }
};
#endif

// The pixels of a run: n of them from p, pas from one to the next, each
// with encre.
void Couvre(uint32_t* p, qsizetype pas, int n, const Encre& encre) {
  int k = 0;
#if defined(__SSE2__)
  if (pas == 1) {
    const EncreVecteur vecteur(encre, encre);
    for (; k + 4 <= n; k += 4, p += 4) vecteur.PoseQuatre(p);
  }
#endif
  for (; k < n; ++k, p += pas) encre.Pose(p[0]);
}

// With a second ink, the pixels travers further too.
void Couvre(uint32_t* p, qsizetype pas, qsizetype travers, int n, const Encre& encre, const Encre& seconde) {
#if defined(__SSE2__)
  // Down a column, each row's two pixels side by side.
  if (travers == 1) {
    const EncreVecteur vecteur(encre, seconde);
    for (int k = 0; k < n; ++k, p += pas) vecteur.PoseDeux(p);
    return;
  }
  // Along a row, then along the next.
  if (pas == 1) {
    Couvre(p, 1, n, encre);
    Couvre(p + travers, 1, n, seconde);
    return;
  }
#endif
  for (int k = 0; k < n; ++k, p += pas) {
    encre.Pose(p[0]);
    seconde.Pose(p[travers]);
  }
}

// The pixels of an image as a line along one of its axes sees them: i along
// the axis, j across it; those drawn have i from debut up to fin and j from
// bord up to finBord.
struct Axe {
  uint32_t* pixels;
  qsizetype pas, travers;
  int debut, fin;
  int bord, finBord;

  uint32_t* Pixel(int i, int j) const { return pixels + (i * pas + j * travers); }
};

// One line along an axis, as Qt antialiases it: debut and fin its ends
// along the axis, position its place across, all in 26.6. Across, the line
// covers two pixels, shared by its position's fraction; along, its first
// and last pixels are covered by the part of them it reaches.
void Parcours(const Axe& axe, int debut, int fin, int position, uint32_t couleur) {
  if (debut > fin) std::swap(debut, fin);
  const int64_t travers = int64_t(position - 32) * (1 << 10);  // 16.16
  const uint32_t alpha = uint8_t(travers >> 8);
  const int j = int(travers >> 16);
  const int premier = debut >> 6, dernier = fin >> 6;
  int couvreDebut, couvreFin;
  if (premier == dernier) {
    couvreDebut = fin - debut;
    couvreFin = 0;
  } else {
    couvreDebut = 64 - (debut & 63);
    couvreFin = fin & 63;
  }
  // A pixel covered by nothing keeps its colour: skipped.
  const bool avecPremier = j >= axe.bord && j < axe.finBord && alpha < 255;
  const bool avecSecond = j + 1 >= axe.bord && j + 1 < axe.finBord && alpha > 0;
  auto bout = [&](int i, int couverture) {
    if (i < axe.debut || i >= axe.fin) return;
    if (avecPremier) Encre(couleur, (255 - alpha) * couverture >> 6).Pose(*axe.Pixel(i, j));
    if (avecSecond) Encre(couleur, alpha * couverture >> 6).Pose(*axe.Pixel(i, j + 1));
  };
  bout(premier, couvreDebut);
  // Between the ends every pixel has the same coverage.
  const int de = std::max(premier + 1, axe.debut), a = std::min(dernier, axe.fin);
  if (de < a) {
    const Encre encrePremier(couleur, 255 - alpha), encreSecond(couleur, alpha);
    if (avecPremier && avecSecond) {
      Couvre(axe.Pixel(de, j), axe.pas, axe.travers, a - de, encrePremier, encreSecond);
    } else if (avecPremier) {
      Couvre(axe.Pixel(de, j), axe.pas, a - de, encrePremier);
    } else if (avecSecond) {
      Couvre(axe.Pixel(de, j + 1), axe.pas, a - de, encreSecond);
    }
  }
  if (couvreFin != 0) bout(dernier, couvreFin);
}

}  // namespace

HairlinePainter::HairlinePainter(QImage& image) : HairlinePainter(image, 0, image.height()) {}

HairlinePainter::HairlinePainter(QImage& image, int premiereLigne, int finLignes)
    : pixels_(reinterpret_cast<uint32_t*>(image.bits())),
      largeur_(image.width()),
      hauteur_(image.height()),
      parLigne_(image.bytesPerLine() / 4),
      premiereLigne_(std::max(premiereLigne, 0)),
      finLignes_(std::min(finLignes, image.height())) {}

bool HairlinePainter::Accepte(const QTransform& transform) const {
  return pixels_ != nullptr && transform.type() <= QTransform::TxScale;
}

bool HairlinePainter::Place(QSize taille, QPointF a, QPointF b, QRgb couleur, const QTransform& transform,
                            Trait& trait) {
  if (transform.type() > QTransform::TxScale) return false;
  const QPointF debut = transform.map(a), fin = transform.map(b);
  // Qt draws a point there.
  if (debut == fin) return false;
  const bool vertical = debut.x() == fin.x();
  if (!vertical && debut.y() != fin.y()) return false;
  trait = Trait{};
  double x1 = debut.x(), y1 = debut.y(), x2 = fin.x(), y2 = fin.y();
  if (!Rogne(x1, y1, x2, y2, taille.width(), taille.height())) return true;
  const int fx1 = Fixe26_6(x1), fy1 = Fixe26_6(y1), fx2 = Fixe26_6(x2), fy2 = Fixe26_6(y2);
  // A line shorter than a 64th of a pixel along its axis: Qt draws nothing,
  // as from debut to fin equal.
  trait.vertical = vertical;
  trait.debut = vertical ? fy1 : fx1;
  trait.fin = vertical ? fy2 : fx2;
  trait.position = vertical ? fx1 : fy1;
  trait.couleur = 0xff000000u | couleur;
  return true;
}

void HairlinePainter::Trace(const Trait& trait) {
  if (trait.debut == trait.fin) return;
  VideMoitiesHautes();
  if (trait.vertical) {
    Parcours(Axe{pixels_, parLigne_, 1, premiereLigne_, finLignes_, 0, largeur_}, trait.debut, trait.fin,
             trait.position, trait.couleur);
  } else {
    Parcours(Axe{pixels_, 1, parLigne_, 0, largeur_, premiereLigne_, finLignes_}, trait.debut, trait.fin,
             trait.position, trait.couleur);
  }
}

bool HairlinePainter::Trace(QPointF a, QPointF b, QRgb couleur, const QTransform& transform) {
  Trait trait;
  if (!Accepte(transform) || !Place(QSize(largeur_, hauteur_), a, b, couleur, transform, trait)) return false;
  Trace(trait);
  return true;
}

}  // namespace quillmap
