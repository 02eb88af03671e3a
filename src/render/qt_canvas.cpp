#include "render/qt_canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "platform/encoding.h"
#include "platform/metafile.h"
#include "render/hairline_painter.h"

namespace quillmap {
namespace {

QString Texte(std::string_view cp1252) { return QString::fromUtf8(Cp1252ToUtf8(cp1252)); }

// The face at the em height the measurer found for the logical font. Hinting
// and kerning are off: widths come from the measurer, which knows neither.
QFont Police(const TLogFont& lf, const TTextMetric& m) {
  QFont f(Texte(lf.FaceName));
  f.setPixelSize(std::max(1, m.Height - m.InternalLeading));
  f.setWeight(lf.Weight > 0 ? QFont::Weight(std::clamp(lf.Weight, 100, 900)) : QFont::Normal);
  f.setItalic(lf.Italic);
  f.setUnderline(lf.Underline);
  f.setStrikeOut(lf.StrikeOut);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setKerning(false);
  return f;
}

// How much the transform shrinks a length in the direction it shrinks most
// (its smaller singular value): a line's thinnest side on the device.
double EchelleMinimale(const QTransform& t) {
  double somme = t.m11() * t.m11() + t.m12() * t.m12() + t.m21() * t.m21() + t.m22() * t.m22();
  double det = std::abs(t.determinant());
  return std::sqrt(std::max(0.0, (somme - std::sqrt(std::max(0.0, somme * somme - 4 * det * det))) / 2));
}

}  // namespace

QColor CouleurQt(TColor c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

TColor CouleurDeQt(const QColor& c) { return RGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

double TraitMinimalPapier(const QPaintDevice& device) {
  constexpr double kPointsParPouce = 72;
  return kTraitMinimalPoints / kPointsParPouce * std::max(device.logicalDpiX(), device.logicalDpiY());
}

QtCanvas::QtCanvas(QPainter& painter, TTextMeasurer& mesure, double traitMinimal, HairlinePainter* traits)
    : painter_(painter), mesure_(mesure), trait_minimal_(traitMinimal), traits_(traits) {}

double QtCanvas::PrepareContour() {
  // The painter takes every brush as a change, even an equal one; a PDF then
  // states the whole graphics state again before each shape.
  const TBrush& b = Brush();
  const QBrush brosse = b.Style == BS_NULL ? QBrush(Qt::NoBrush) : QBrush(CouleurQt(b.Color));
  if (painter_.brush() != brosse) painter_.setBrush(brosse);
  const TPen& p = Pen();
  if (p.Style == PS_NULL) {
    painter_.setPen(Qt::NoPen);
    return 0;
  }
  QPen pen(CouleurQt(p.Color));
  pen.setJoinStyle(Qt::MiterJoin);
  // Flat ends as GDI's lines have them. Boxes and discs are closed outlines,
  // which have no ends: one pen serves them and the lines between them.
  pen.setCapStyle(Qt::FlatCap);
  // Device units per logical unit.
  const QTransform transformation = painter_.combinedTransform();
  double echelle = std::sqrt(std::abs(transformation.determinant()));
  if (trait_minimal_ > 0 && echelle > 0 && p.Width * EchelleMinimale(transformation) < trait_minimal_) {
    // A cosmetic pen's width is in device units, whatever the transform: the
    // line keeps that thickness in every direction, even when the picture is
    // stretched more one way than the other.
    pen.setCosmetic(true);
    pen.setWidthF(trait_minimal_);
    painter_.setPen(pen);
    return trait_minimal_ / 2 / echelle;
  }
  pen.setWidthF(p.Width);  // 0 makes Qt's cosmetic pen: one device pixel, as GDI's
  painter_.setPen(pen);
  if (p.Width > 0) return p.Width / 2.0;
  return echelle > 0 ? 0.5 / echelle : 0.5;
}

// GDI keeps the whole outline inside the box, so the stroke's middle runs
// half a pen width in from each side; the fill reaches the stroke.
void QtCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  double d = PrepareContour();
  painter_.drawRect(QRectF(l, t, r - l, b - t).normalized().adjusted(d, d, -d, -d));
}

void QtCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  double d = PrepareContour();
  painter_.drawEllipse(QRectF(l, t, r - l, b - t).normalized().adjusted(d, d, -d, -d));
}

// GDI lights the pixels from the start up to, not including, the end. Run
// through pixel centres, with flat caps, from half a pixel before the start
// to half a pixel before the end.
bool ExtremitesTrait(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QPointF& debut, QPointF& fin) {
  const QPointF a(x1 + 0.5, y1 + 0.5), b(x2 + 0.5, y2 + 0.5);
  const QPointF sens = b - a;
  const double longueur = std::hypot(sens.x(), sens.y());
  if (!(longueur > 0)) return false;
  const QPointF recul = sens * (0.5 / longueur);
  debut = a - recul;
  fin = b - recul;
  return true;
}

void QtCanvas::LineTo(int32_t x, int32_t y) {
  const TPen& p = Pen();
  QPointF debut, fin;
  if (p.Style != PS_NULL && ExtremitesTrait(CurrentX(), CurrentY(), x, y, debut, fin)) {
    // traits reproduces the painter's one-pixel pen: GDI's width-0 pen,
    // when no thinnest line is imposed on it.
    const bool direct = traits_ != nullptr && p.Width == 0 && trait_minimal_ == 0 &&
                        traits_->Trace(debut, fin, CouleurQt(p.Color).rgb(), painter_.combinedTransform());
    if (!direct) {
      PrepareContour();
      painter_.drawLine(debut, fin);
    }
  }
  TCanvas::MoveTo(x, y);
}

void QtCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (text.empty()) return;
  const TLogFont& lf = Font();
  TTextMetric m = mesure_.Metrics(lf);
  TSize s = mesure_.Extent(lf, text);
  QString texte = Texte(text);
  QFont police = Police(lf, m);

  uint32_t h = TextAlign() & TA_CENTER;
  int32_t gauche = h == TA_CENTER ? x - s.cx / 2 : h == TA_RIGHT ? x - s.cx : x;
  uint32_t v = TextAlign() & TA_BASELINE;
  int32_t ligne = v == TA_BASELINE ? y : v == TA_BOTTOM ? y - m.Descent : y + m.Ascent;

  painter_.save();
  // The background colour stays GDI's default, white: nothing here changes it.
  if (BkMode() == OPAQUE) painter_.fillRect(QRectF(gauche, ligne - m.Ascent, s.cx, m.Height), Qt::white);
  painter_.setFont(police);
  painter_.setPen(CouleurQt(TextColor()));
  painter_.translate(gauche, ligne);
  // Qt's own advance differs slightly from the measured one; stretching the
  // text to the measured width keeps it inside the boxes laid out around it.
  double naturelle = QFontMetricsF(police, painter_.device()).horizontalAdvance(texte);
  if (naturelle > 0 && s.cx > 0) painter_.scale(s.cx / naturelle, 1);
  painter_.drawText(QPointF(0, 0), texte);
  painter_.restore();
}

TSize QtCanvas::GetTextExtent(std::string_view text) { return mesure_.Extent(Font(), text); }

void PoseRepere(QPainter& painter, int32_t largeur, int32_t hauteur, const QRectF& cible) {
  painter.translate(cible.topLeft());
  painter.scale(cible.width() / std::max(1, largeur), cible.height() / std::max(1, hauteur));
}

void PoseRepere(QPainter& painter, const TMetafile& image, const QRectF& cible) {
  PoseRepere(painter, image.Width, image.Height, cible);
}

void ReplayInto(QPainter& painter, const TMetafile& image, TTextMeasurer& mesure, const QRectF& cible,
                double traitMinimal, HairlinePainter* traits) {
  painter.save();
  PoseRepere(painter, image, cible);
  QtCanvas canvas(painter, mesure, traitMinimal, traits);
  image.Rejoue(canvas);
  painter.restore();
}

}  // namespace quillmap
