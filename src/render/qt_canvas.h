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

class QPainter;
class QRectF;

namespace quillmap {

// Colours between the model (red in the lowest byte) and Qt; Qt's alpha is
// dropped, as the model has none.
QColor CouleurQt(TColor c);
TColor CouleurDeQt(const QColor& c);

class QtCanvas : public TCanvas {
 public:
  // painter and mesure must outlive the canvas; the painter must be active.
  QtCanvas(QPainter& painter, TTextMeasurer& mesure);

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
};

class TMetafile;

// Replays the picture onto painter, its Width x Height logical units mapped
// onto cible (device units of the painter's current transform). The one way
// every Qt output draws a recorded diagram.
void ReplayInto(QPainter& painter, const TMetafile& image, TTextMeasurer& mesure, const QRectF& cible);

}  // namespace quillmap
