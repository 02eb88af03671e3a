#pragma once
// The canvas that paints on a QPainter: the screen, the printer, PNG and PDF
// all replay the recorded metafile onto one. Coordinates stay logical units;
// whoever owns the painter sets its transform from logical units to the
// device. Text is drawn at the size and width the measurer gives, so that
// every output lays out exactly as the recording did.

#include <QColor>
#include <cstdint>
#include <string_view>

#include "platform/canvas.h"
#include "platform/color.h"

class QPaintDevice;
class QPainter;
class QPointF;
class QRectF;

namespace quillmap {

// Colours between the model (red in the lowest byte) and Qt; Qt's alpha is
// dropped, as the model has none.
QColor CouleurQt(TColor c);
TColor CouleurDeQt(const QColor& c);

// The thinnest line on paper, in points. GDI's pen of width 0 is one device
// pixel: a PDF reader or a printer draws it as a hairline, as thin as the
// device allows, which prints barely visible.
inline constexpr double kTraitMinimalPoints = 0.25;

// kTraitMinimalPoints in device units of device, from its resolution (the
// finer of its two axes, so the line is that thick whichever way it runs).
double TraitMinimalPapier(const QPaintDevice& device);

class HairlinePainter;

// Where QtCanvas has Qt draw GDI's line from (x1, y1) to (x2, y2) with a
// pen of flat ends: debut and fin, in logical units. False for a line of
// no length, which draws nothing.
bool ExtremitesTrait(int32_t x1, int32_t y1, int32_t x2, int32_t y2, QPointF& debut, QPointF& fin);

class QtCanvas : public TCanvas {
 public:
  // painter and mesure must outlive the canvas; the painter must be active.
  // traitMinimal: the thinnest line drawn, in device units, whatever the
  // pen's width and the painter's scale (see TraitMinimalPapier); 0 keeps
  // GDI's pens as they are, the width-0 pen one device pixel wide, as the
  // screen and images want. traits, when given, draws the width-0 pen's
  // lines it can in place of the painter: it must paint on the painter's
  // image, under the conditions hairline_painter.h states, and outlive the
  // canvas.
  QtCanvas(QPainter& painter, TTextMeasurer& mesure, double traitMinimal = 0, HairlinePainter* traits = nullptr);

  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void LineTo(int32_t x, int32_t y) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  TSize GetTextExtent(std::string_view text) override;

 private:
  // Selects the pen and brush into the painter; returns how far the
  // outline's middle sits inside the box, in logical units.
  double PrepareContour();

  QPainter& painter_;
  TTextMeasurer& mesure_;
  double trait_minimal_;
  HairlinePainter* traits_;
};

class TMetafile;

// Maps the picture's Width x Height logical units onto cible (device units
// of the painter's current transform), after which the picture is drawn on
// a QtCanvas over painter.
void PoseRepere(QPainter& painter, const TMetafile& image, const QRectF& cible);
// The same for a picture of largeur x hauteur logical units.
void PoseRepere(QPainter& painter, int32_t largeur, int32_t hauteur, const QRectF& cible);

// Replays the picture onto painter, its Width x Height logical units mapped
// onto cible (device units of the painter's current transform). The one way
// every Qt output draws a recorded diagram; traitMinimal and traits as for
// QtCanvas.
void ReplayInto(QPainter& painter, const TMetafile& image, TTextMeasurer& mesure, const QRectF& cible,
                double traitMinimal = 0, HairlinePainter* traits = nullptr);

}  // namespace quillmap
