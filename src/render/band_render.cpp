#include "render/band_render.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QImage>
#include <QPainter>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "render/hairline_painter.h"
#include "render/image_render.h"
#include "render/qt_canvas.h"

namespace quillmap {
namespace {

using Type = TEnregistrement::Type;

// One shape of the picture with everything it is drawn with, and the rows
// of the image it may touch. Kept small: a large diagram has tens of
// thousands.
struct Forme {
  Type type;
  // A line: drawn by the hairline painter, by Qt, or not at all.
  enum class Voie : uint8_t { Qt, Directe, Rien } voie = Voie::Qt;
  int32_t a, b, c, d;  // the box; a line from (a, b) to (c, d); a text at (a, b)
  TPen crayon;
  TBrush brosse;
  int haut, bas;
  uint32_t texte;  // a text's, in Releve::textes
  HairlinePainter::Trait trait;
};

// What a text is drawn with besides its shape's.
struct Texte {
  uint32_t police;  // in Releve::polices
  std::string_view octets;
  int bkMode;
  uint32_t alignement;
  TColor couleur;
  TTextMetric metrique;  // what the measurer gives for it
  TSize etendue;
};

// Rows of the image, one or two beyond every pixel a shape can reach: the
// edge pixels antialiasing touches, and rounding.
constexpr double kMargeLignes = 2;

// The rows of the image a shape may touch, from haut to bas: none when bas
// is below haut.
struct Rangees {
  int haut, bas;
};

// Bands whose shapes are picked out of the whole picture at once (drawers
// go through bands in order, a few at a time).
constexpr int kBandesParFenetre = 4;

// The picture replayed onto it lists its shapes in order, each with the
// state the replay draws it in.
class Releve : public TCanvas {
 public:
  // echelle: device rows per logical unit; hauteur: the image's rows;
  // formes: at most that many shapes.
  Releve(TTextMeasurer& mesure, double echelle, int hauteur, size_t nombre)
      : mesure_(mesure), echelle_(echelle), hauteur_(hauteur) {
    formes.reserve(nombre);
  }

  std::vector<Forme> formes;
  std::vector<Texte> textes;
  std::vector<TLogFont> polices;
  // False once a shape would come out otherwise in bands.
  bool secable = true;

  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override { Boite(Type::Rectangle, l, t, r, b); }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override { Boite(Type::Ellipse, l, t, r, b); }

  void LineTo(int32_t x, int32_t y) override {
    Forme f = Nouvelle(Type::LineTo, CurrentX(), CurrentY(), x, y);
    // The line runs through pixel centres, half a unit below its ends.
    Lignes(f, std::min(f.b, y), std::max(f.b, y) + 1, Pen().Width);
    // Qt's lines drawn with a wide pen are placed from what the clip keeps
    // of them: cut by a band's edge, such a line would move slightly, unless
    // it runs along the rows.
    if (Pen().Style != PS_NULL && Pen().Width != 0 && y != f.b) secable = false;
    formes.push_back(f);
    TCanvas::MoveTo(x, y);
  }

  void TextOut(int32_t x, int32_t y, std::string_view text) override {
    if (text.empty()) return;
    Forme f = Nouvelle(Type::TextOut, x, y, 0, 0);
    if (polices.empty() || !(polices.back() == Font())) polices.push_back(Font());
    // Placed as QtCanvas places it; a glyph may reach beyond the measured
    // cell (accents, another face standing in): a whole cell more either way.
    const TTextMetric m = mesure_.Metrics(Font());
    f.texte = uint32_t(textes.size());
    textes.push_back(Texte{uint32_t(polices.size() - 1), text, BkMode(), TextAlign(), TextColor(), m,
                           mesure_.Extent(Font(), text)});
    const uint32_t v = TextAlign() & TA_BASELINE;
    const int64_t ligne = v == TA_BASELINE ? y : v == TA_BOTTOM ? int64_t(y) - m.Descent : int64_t(y) + m.Ascent;
    Lignes(f, double(ligne) - m.Ascent - std::abs(m.Height), double(ligne) + m.Descent + std::abs(m.Height), 0);
    formes.push_back(f);
  }

  TSize GetTextExtent(std::string_view text) override { return mesure_.Extent(Font(), text); }

 private:
  Forme Nouvelle(Type type, int32_t a, int32_t b, int32_t c, int32_t d) const {
    Forme f{};
    f.type = type;
    f.a = a;
    f.b = b;
    f.c = c;
    f.d = d;
    f.crayon = Pen();
    f.brosse = Brush();
    return f;
  }

  void Boite(Type type, int32_t l, int32_t t, int32_t r, int32_t b) {
    Forme f = Nouvelle(type, l, t, r, b);
    Lignes(f, std::min(t, b), std::max(t, b), Pen().Width);
    formes.push_back(f);
  }

  // The rows from logical haut to bas, and a pen's width more either way.
  void Lignes(Forme& f, double haut, double bas, int largeurCrayon) const {
    const double marge = kMargeLignes + std::abs(double(largeurCrayon)) * echelle_;
    const double h = std::clamp(std::floor(haut * echelle_ - marge), -1.0, double(hauteur_));
    const double b = std::clamp(std::ceil(bas * echelle_ + marge), -1.0, double(hauteur_));
    f.haut = std::max(int(h), 0);
    f.bas = std::min(int(b), hauteur_ - 1);
  }

  TTextMeasurer& mesure_;
  double echelle_;
  int hauteur_;
};

// How QtCanvas draws the line f on an image of the painter's transform:
// the lines it hands to the hairline painter are placed on the image once
// for every band.
void Achemine(Forme& f, const QTransform& transform, QSize taille) {
  QPointF debut, fin;
  if (f.crayon.Style == PS_NULL || !ExtremitesTrait(f.a, f.b, f.c, f.d, debut, fin)) {
    f.voie = Forme::Voie::Rien;
  } else if (f.crayon.Width == 0 &&
             HairlinePainter::Place(taille, debut, fin, CouleurQt(f.crayon.Color).rgb(), transform, f.trait)) {
    f.voie = Forme::Voie::Directe;
  }
}

// Answers QtCanvas with what the real measurer gave for the text being
// drawn: the measurer is the recording thread's, and bands are drawn on
// others.
class MesureRetenue : public TTextMeasurer {
 public:
  void Retient(const TTextMetric& metrique, TSize etendue) {
    metrique_ = metrique;
    etendue_ = etendue;
  }
  TTextMetric Metrics(const TLogFont&) override { return metrique_; }
  TSize Extent(const TLogFont&, std::string_view) override { return etendue_; }

 private:
  TTextMetric metrique_;
  TSize etendue_;
};

// Draws f on canvas in the state it was recorded in, as the replay of the
// whole picture on a QtCanvas would.
void DessineForme(QtCanvas& canvas, HairlinePainter& traits, MesureRetenue& mesure, const Forme& f,
                  const std::vector<Texte>& textes, const std::vector<TLogFont>& polices) {
  if (f.voie == Forme::Voie::Directe) {
    traits.Trace(f.trait);
    return;
  }
  if (!(canvas.Pen() == f.crayon)) {
    canvas.DeleteObject(canvas.SelectObject(canvas.CreatePen(f.crayon.Style, f.crayon.Width, f.crayon.Color)));
  }
  if (!(canvas.Brush() == f.brosse)) {
    canvas.DeleteObject(canvas.SelectObject(f.brosse.Style == BS_NULL ? canvas.GetStockObject(NULL_BRUSH)
                                                                      : canvas.CreateSolidBrush(f.brosse.Color)));
  }
  switch (f.type) {
    case Type::Rectangle:
      canvas.Rectangle(f.a, f.b, f.c, f.d);
      break;
    case Type::Ellipse:
      canvas.Ellipse(f.a, f.b, f.c, f.d);
      break;
    case Type::LineTo:
      if (canvas.CurrentX() != f.a || canvas.CurrentY() != f.b) canvas.MoveTo(f.a, f.b);
      canvas.LineTo(f.c, f.d);
      break;
    case Type::TextOut: {
      const Texte& t = textes[f.texte];
      if (!(canvas.Font() == polices[t.police])) {
        canvas.DeleteObject(canvas.SelectObject(canvas.CreateFontIndirect(polices[t.police])));
      }
      canvas.SetBkMode(t.bkMode);
      canvas.SetTextAlign(t.alignement);
      canvas.SetTextColor(t.couleur);
      mesure.Retient(t.metrique, t.etendue);
      canvas.TextOut(f.a, f.b, t.octets);
      break;
    }
    default:
      break;
  }
}

size_t Arrondi(size_t octets, size_t page) { return (octets + page - 1) / page * page; }

// A band's pixels, with the rows of the image above and below it reserved
// and inaccessible: an image laid over the band (its first row where the
// image's row of the band's top falls) has the whole image's size, so Qt
// sees the same device and places every pixel as on the whole image, and a
// pixel written outside the band stops the program instead of landing in
// other memory.
class Bande {
 public:
  Bande(int largeur, int hauteur, int lignes)
      : largeur_(largeur), hauteur_(hauteur), parLigne_(qsizetype(largeur) * 4) {
    const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    const size_t image = Arrondi(size_t(parLigne_) * size_t(hauteur), page);
    taille_ = 2 * image;
    void* p = ::mmap(nullptr, taille_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    reserve_ = static_cast<uchar*>(p);
    pixels_ = reserve_ + image;
    if (::mprotect(pixels_, Arrondi(size_t(parLigne_) * size_t(lignes), page), PROT_READ | PROT_WRITE) != 0) {
      ::munmap(reserve_, taille_);
      throw std::bad_alloc();
    }
  }
  ~Bande() {
    if (reserve_ != nullptr) ::munmap(reserve_, taille_);
  }
  Bande(const Bande&) = delete;
  Bande& operator=(const Bande&) = delete;

  uint32_t* Pixels() const { return reinterpret_cast<uint32_t*>(pixels_); }
  qsizetype ParLigne() const { return parLigne_ / 4; }

  // The image whose rows from haut up to haut + lignes are the band's.
  QImage Image(int haut, int lignes) {
    std::memset(pixels_, 0xff, size_t(parLigne_) * size_t(lignes));  // white
    auto* debut = reinterpret_cast<uchar*>(reinterpret_cast<uintptr_t>(pixels_) - uintptr_t(haut) * uintptr_t(parLigne_));
    return QImage(debut, largeur_, hauteur_, parLigne_, QImage::Format_RGB32);
  }

 private:
  int largeur_, hauteur_;
  qsizetype parLigne_;
  size_t taille_ = 0;
  uchar* reserve_ = nullptr;
  uchar* pixels_ = nullptr;
};

}  // namespace

struct DecoupeBandes::Plan {
  QSize taille;
  int lignes = 1, bandes = 0;
  bool secable = false;
  int32_t largeurLogique = 0, hauteurLogique = 0;
  std::vector<Forme> formes;
  std::vector<Texte> textes;
  std::vector<TLogFont> polices;
  // The rows each shape may touch, apart: looked through for each few bands.
  std::vector<Rangees> rangees;

  QRectF Cible() const { return QRectF(QPointF(0, 0), QSizeF(taille)); }
};

DecoupeBandes::DecoupeBandes(const TMetafile& image, TTextMeasurer& mesure, QSize taille, int lignesParBande)
    : plan_(std::make_unique<Plan>()) {
  Plan& p = *plan_;
  const int hauteur = std::max(taille.height(), 0);
  p.taille = taille;
  p.lignes = std::clamp(lignesParBande, 1, std::max(hauteur, 1));
  p.bandes = (hauteur + p.lignes - 1) / p.lignes;
  p.largeurLogique = image.Width;
  p.hauteurLogique = image.Height;
  size_t nombre = 0;
  for (const TEnregistrement& e : image.Enregistrements()) {
    nombre += e.type == Type::Rectangle || e.type == Type::Ellipse || e.type == Type::LineTo || e.type == Type::TextOut;
  }
  Releve releve(mesure, p.Cible().height() / std::max(1, image.Height), hauteur, nombre);
  image.Rejoue(releve);
  p.secable = releve.secable && taille.width() > 0 && hauteur > 0;
  p.formes = std::move(releve.formes);
  p.textes = std::move(releve.textes);
  p.polices = std::move(releve.polices);
  if (!p.secable) return;

  {
    // Every band's painter has this transform.
    QImage petite(1, 1, QImage::Format_RGB32);
    QPainter painter(&petite);
    PoseRepere(painter, p.largeurLogique, p.hauteurLogique, p.Cible());
    const QTransform transform = painter.combinedTransform();
    for (Forme& f : p.formes) {
      if (f.type == Type::LineTo) Achemine(f, transform, taille);
      if (f.voie == Forme::Voie::Rien) f.bas = -1;
    }
  }

  p.rangees.reserve(p.formes.size());
  for (const Forme& f : p.formes) p.rangees.push_back({f.haut, f.bas});
}

DecoupeBandes::~DecoupeBandes() = default;

bool DecoupeBandes::Secable() const { return plan_->secable; }
QSize DecoupeBandes::Taille() const { return plan_->taille; }
int DecoupeBandes::Bandes() const { return plan_->bandes; }
int DecoupeBandes::LignesParBande() const { return plan_->lignes; }
int DecoupeBandes::Haut(int bande) const { return bande * plan_->lignes; }
int DecoupeBandes::Lignes(int bande) const {
  return std::min(plan_->lignes, plan_->taille.height() - bande * plan_->lignes);
}

struct PinceauBandes::Etat {
  explicit Etat(const DecoupeBandes::Plan& p) : plan(p), bande(p.taille.width(), p.taille.height(), p.lignes) {}

  // The shapes that may touch band k, in the picture's order: those of the
  // few bands from it on are picked out at once, then each band's from them.
  void Choisit(int k) {
    if (k < fenetre || k >= fenetre + kBandesParFenetre) {
      fenetre = k;
      const int haut = k * plan.lignes, bas = (k + kBandesParFenetre) * plan.lignes - 1;
      candidates.clear();
      for (uint32_t i = 0; i < plan.rangees.size(); ++i) {
        if (plan.rangees[i].haut <= bas && plan.rangees[i].bas >= haut) candidates.push_back(i);
      }
    }
    const int haut = k * plan.lignes, bas = haut + plan.lignes - 1;
    formes.clear();
    for (uint32_t i : candidates) {
      if (plan.rangees[i].haut <= bas && plan.rangees[i].bas >= haut) formes.push_back(i);
    }
  }

  const DecoupeBandes::Plan& plan;
  Bande bande;
  MesureRetenue mesure;
  int fenetre = -kBandesParFenetre;
  std::vector<uint32_t> candidates, formes;
};

PinceauBandes::PinceauBandes(const DecoupeBandes& decoupe) : etat_(std::make_unique<Etat>(*decoupe.plan_)) {}

PinceauBandes::~PinceauBandes() = default;

qsizetype PinceauBandes::ParLigne() const { return etat_->bande.ParLigne(); }

const uint32_t* PinceauBandes::Dessine(int k) {
  Etat& e = *etat_;
  const DecoupeBandes::Plan& p = e.plan;
  const int haut = k * p.lignes, n = std::min(p.lignes, p.taille.height() - haut);
  QImage vue = e.bande.Image(haut, n);
  HairlinePainter traits(vue, haut, haut + n);
  QPainter painter(&vue);
  // As RenduImage draws, clipped to the band's rows.
  painter.setClipRect(QRect(0, haut, p.taille.width(), n));
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  PoseRepere(painter, p.largeurLogique, p.hauteurLogique, p.Cible());
  e.Choisit(k);
  {
    QtCanvas canvas(painter, e.mesure, 0, &traits);
    for (uint32_t i : e.formes) DessineForme(canvas, traits, e.mesure, p.formes[i], p.textes, p.polices);
  }
  painter.end();
  return e.bande.Pixels();
}

namespace {

constexpr std::string_view kLettres = "Ag";

}  // namespace

Echauffement::Echauffement(const TMetafile& image, TTextMeasurer& mesure, QSize taille)
    : largeurLogique_(image.Width), hauteurLogique_(image.Height), taille_(taille) {
  for (const TEnregistrement& e : image.Enregistrements()) {
    if (e.type == Type::CreateFont) {
      police_ = image.Police(e);
      metrique_ = mesure.Metrics(police_);
      etendue_ = mesure.Extent(police_, kLettres);
      texte_ = true;
      break;
    }
  }
}

void Echauffement::Dessine() const {
  if (!texte_) return;
  QImage petite(8, 8, QImage::Format_RGB32);
  QPainter painter(&petite);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  PoseRepere(painter, largeurLogique_, hauteurLogique_, QRectF(QPointF(0, 0), QSizeF(taille_)));
  MesureRetenue mesure;
  mesure.Retient(metrique_, etendue_);
  QtCanvas canvas(painter, mesure);
  canvas.SelectObject(canvas.CreateFontIndirect(police_));
  canvas.TextOut(0, 0, kLettres);
}

bool RenduParBandes(const TMetafile& image, TTextMeasurer& mesure, QSize taille, const std::string& echec,
                    const RecoitLignes& recoit, int lignesParBande) {
  auto entiere = [&] {
    QImage pixels = RenduImage(image, mesure, taille, echec);
    return recoit(reinterpret_cast<const uint32_t*>(pixels.constBits()), pixels.bytesPerLine() / 4, 0,
                  pixels.height());
  };
  const DecoupeBandes decoupe(image, mesure, taille, lignesParBande);
  if (!decoupe.Secable()) return entiere();
  std::optional<PinceauBandes> pinceau;
  try {
    pinceau.emplace(decoupe);
  } catch (const std::bad_alloc&) {
    return entiere();
  }
  for (int k = 0; k < decoupe.Bandes(); ++k) {
    const uint32_t* pixels = pinceau->Dessine(k);
    if (!recoit(pixels, pinceau->ParLigne(), decoupe.Haut(k), decoupe.Lignes(k))) return false;
  }
  return true;
}

}  // namespace quillmap
