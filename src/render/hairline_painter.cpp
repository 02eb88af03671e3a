#include "render/hairline_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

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
  uint32_t Sur(uint32_t pixel) const { return source + MultiplieOctets(pixel, reste); }
  void Pose(uint32_t& pixel) const { pixel = Sur(pixel); }
};

// Along a run, pixel after pixel has the same colour (the white background,
// a box's fill the line crosses): the ink's result on the last colour met
// is kept, and a pixel of that colour takes it without the arithmetic.
class EncreSuivie {
 public:
  explicit EncreSuivie(const Encre& encre) : encre_(encre), avant_(0xffffffffu), apres_(encre.Sur(0xffffffffu)) {}
  void Pose(uint32_t& pixel) {
    if (pixel != avant_) {
      avant_ = pixel;
      apres_ = encre_.Sur(pixel);
    }
    pixel = apres_;
  }

 private:
  const Encre& encre_;
  uint32_t avant_, apres_;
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

// Rows ahead whose pixels a vertical run asks for early: each row of it is
// in another part of memory, which the processor would otherwise wait for
// row after row.
constexpr int kRangsAvance = 32;

// The pixels of a run: n of them from p, pas from one to the next, each
// with encre; with a second encre, the pixels travers further too.
void Couvre(uint32_t* p, qsizetype pas, int n, const Encre& encre) {
  const bool loin = pas > 1;
  EncreSuivie suivie(encre);
  for (int k = 0; k < n; ++k, p += pas) {
    if (loin && k + kRangsAvance < n) __builtin_prefetch(p + kRangsAvance * pas, 1);
    suivie.Pose(p[0]);
  }
}

void Couvre(uint32_t* p, qsizetype pas, qsizetype travers, int n, const Encre& encre, const Encre& seconde) {
  const bool loin = pas > 1;
  EncreSuivie suivie(encre), secondeSuivie(seconde);
  for (int k = 0; k < n; ++k, p += pas) {
    if (loin && k + kRangsAvance < n) __builtin_prefetch(p + kRangsAvance * pas, 1);
    suivie.Pose(p[0]);
    secondeSuivie.Pose(p[travers]);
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

bool HairlinePainter::Place(QPointF a, QPointF b, QRgb couleur, const QTransform& transform, Trait& trait) const {
  if (!Accepte(transform)) return false;
  const QPointF debut = transform.map(a), fin = transform.map(b);
  // Qt draws a point there.
  if (debut == fin) return false;
  const bool vertical = debut.x() == fin.x();
  if (!vertical && debut.y() != fin.y()) return false;
  trait = Trait{};
  double x1 = debut.x(), y1 = debut.y(), x2 = fin.x(), y2 = fin.y();
  if (!Rogne(x1, y1, x2, y2, largeur_, hauteur_)) return true;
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
  if (!Place(a, b, couleur, transform, trait)) return false;
  Trace(trait);
  return true;
}

}  // namespace quillmap
