#pragma once
// The drawing surface of the diagram, shaped after the GDI calls the drawing
// makes: objects (pens, brushes, fonts) are created, selected, deleted by
// handle; primitives draw with what is selected. TCanvas keeps that state;
// a concrete canvas (the recorded metafile, the Qt painter, the SVG writer)
// implements the primitives. Coordinates are logical units (one per pixel of
// the 2700 x 2000 diagram area), y downwards. Texts are Windows-1252 bytes.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/color.h"

namespace quillmap {

using HGDIOBJ = uint32_t;  // 0: none

// Stock objects, with the values GDI gives them.
enum StockObject : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  SYSTEM_FONT = 13,
};
// A stock object's handle: the high bit set, as in metafile records.
constexpr HGDIOBJ kStock = 0x80000000u;
constexpr HGDIOBJ StockHandle(int index) { return kStock | HGDIOBJ(index); }

enum : int { PS_SOLID = 0, PS_NULL = 5 };
enum : int { BS_SOLID = 0, BS_NULL = 1 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : uint32_t {
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};
enum : uint8_t { PROOF_QUALITY = 2, VARIABLE_PITCH = 2, FF_ROMAN = 0x10 };

// A logical font as CreateFontIndirect takes it. A positive Height is the
// cell height, a negative one the character height (cell less internal
// leading); Width 0 is the face's natural average width, any other width
// condenses or expands the face.
struct TLogFont {
  int32_t Height = 0;
  int32_t Width = 0;
  int32_t Escapement = 0;
  int32_t Orientation = 0;
  int32_t Weight = 400;
  bool Italic = false;
  bool Underline = false;
  bool StrikeOut = false;
  uint8_t CharSet = 0;
  uint8_t OutPrecision = 0;
  uint8_t ClipPrecision = 0;
  uint8_t Quality = 0;
  uint8_t PitchAndFamily = 0;
  std::string FaceName;  // Windows-1252

  bool operator==(const TLogFont&) const = default;
};

struct TPen {
  int Style = PS_SOLID;
  int Width = 0;  // 0: one device pixel
  TColor Color = 0;
  bool operator==(const TPen&) const = default;
};

struct TBrush {
  int Style = BS_SOLID;
  TColor Color = 0;
  bool operator==(const TBrush&) const = default;
};

struct TSize {
  int32_t cx = 0;
  int32_t cy = 0;
};

// The metrics GDI's GetTextMetrics gives for a logical font, in logical
// units: Height = Ascent + Descent; InternalLeading = Height - em height.
struct TTextMetric {
  int32_t Height = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t InternalLeading = 0;
  int32_t AveCharWidth = 0;
};

// Measures text for a logical font: the width and height GDI's
// GetTextExtentPoint32 would give. Implemented from real font files
// (font_metrics.h), so the layout never depends on a display.
class TTextMeasurer {
 public:
  virtual ~TTextMeasurer() = default;
  virtual TSize Extent(const TLogFont& font, std::string_view text) = 0;
  virtual TTextMetric Metrics(const TLogFont& font) = 0;
};

class TCanvas {
 public:
  TCanvas();
  virtual ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Objects. Select returns the object of the same kind selected before.
  virtual HGDIOBJ CreatePen(int style, int width, TColor color);
  virtual HGDIOBJ CreateSolidBrush(TColor color);
  virtual HGDIOBJ CreateFontIndirect(const TLogFont& font);
  HGDIOBJ GetStockObject(int index) const { return StockHandle(index); }
  virtual HGDIOBJ SelectObject(HGDIOBJ h);
  virtual bool DeleteObject(HGDIOBJ h);

  // State.
  virtual int SetBkMode(int mode);
  virtual uint32_t SetTextAlign(uint32_t align);
  virtual TColor SetTextColor(TColor color);

  // Primitives, with the selected pen (outline) and brush (fill). Rectangle
  // and Ellipse cover right - left by bottom - top units, as GDI draws them.
  virtual void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
  virtual void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) = 0;
  virtual void MoveTo(int32_t x, int32_t y);
  virtual void LineTo(int32_t x, int32_t y) = 0;
  // Text in one line at (x, y) with the selected font, colour and alignment.
  virtual void TextOut(int32_t x, int32_t y, std::string_view text) = 0;
  // The extent of text with the selected font.
  virtual TSize GetTextExtent(std::string_view text) = 0;
  // The extent text would have with font: by default the font is created,
  // selected, measured, deselected and deleted, as GDI needs; a canvas that
  // can measure without drawing objects (a recording) answers directly, so
  // fitting a text does not fill the recording with trial fonts.
  virtual TSize ExtentAvec(const TLogFont& font, std::string_view text);

  // What is selected now, for the concrete canvases.
  const TPen& Pen() const { return pen_; }
  const TBrush& Brush() const { return brush_; }
  const TLogFont& Font() const { return font_; }
  int BkMode() const { return bk_mode_; }
  uint32_t TextAlign() const { return text_align_; }
  TColor TextColor() const { return text_color_; }
  int32_t CurrentX() const { return x_; }
  int32_t CurrentY() const { return y_; }

  // The default font of a new canvas (a plain system face).
  static TLogFont PoliceSysteme();

 protected:
  struct Objet {
    enum class Sorte { Libre, Crayon, Brosse, Police } sorte = Sorte::Libre;
    TPen crayon;
    TBrush brosse;
    TLogFont police;
  };
  // Handle and description of the objects alive, for canvases that mirror them.
  const std::vector<Objet>& Objets() const { return objets_; }

 private:
  HGDIOBJ Ajoute(Objet o);
  Objet Stock(int index) const;

  std::vector<Objet> objets_;  // handle h is objets_[h - 1]
  HGDIOBJ pen_h_, brush_h_, font_h_;
  TPen pen_;
  TBrush brush_;
  TLogFont font_;
  int bk_mode_ = OPAQUE;
  uint32_t text_align_ = TA_LEFT | TA_TOP;
  TColor text_color_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
};

}  // namespace quillmap
