#pragma once
// The recorded metafile: the diagram is drawn once into it, and the recording
// is replayed onto any canvas (the screen, a printer, PNG and PDF through
// Qt) or written as a file (EMF, SVG). Records mirror the calls one for one,
// object creations and deletions included, so a replay reproduces the GDI
// state exactly; handles are renumbered by the canvas replayed onto.
//
// Text extents asked while recording come from the measurer given at
// construction, so the layout is the same whatever the output.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/rect.h"

namespace quillmap {

// One record: kept small, since a large diagram records hundreds of
// thousands. What only a few records need (a font, a text) lies in the
// metafile's side tables, which the record names by index.
struct TEnregistrement {
  enum class Type : uint8_t {
    CreatePen,     // a = style, b = width, c = colour
    CreateBrush,   // a = colour
    CreateFont,    // a = index of the font (TMetafile::Police)
    SelectObject,
    DeleteObject,
    SetBkMode,     // a = mode
    SetTextAlign,  // a = alignment
    SetTextColor,  // a = colour
    Rectangle,     // a, b, c, d = left, top, right, bottom
    Ellipse,       // the same
    MoveTo,        // a, b = x, y
    LineTo,        // the same
    TextOut,       // a, b = x, y; c = index of the text (TMetafile::Texte)
  };
  Type type = Type::MoveTo;
  HGDIOBJ handle = 0;  // the object created, selected or deleted
  int32_t a = 0, b = 0, c = 0, d = 0;
};

class TMetafile : public TCanvas {
 public:
  // mesure must outlive the recording.
  explicit TMetafile(TTextMeasurer& mesure);

  // The picture's size in logical units: set by whoever records it.
  int32_t Width = 0;
  int32_t Height = 0;

  HGDIOBJ CreatePen(int style, int width, TColor color) override;
  HGDIOBJ CreateSolidBrush(TColor color) override;
  HGDIOBJ CreateFontIndirect(const TLogFont& font) override;
  HGDIOBJ SelectObject(HGDIOBJ h) override;
  bool DeleteObject(HGDIOBJ h) override;
  int SetBkMode(int mode) override;
  uint32_t SetTextAlign(uint32_t align) override;
  TColor SetTextColor(TColor color) override;
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void MoveTo(int32_t x, int32_t y) override;
  void LineTo(int32_t x, int32_t y) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  TSize GetTextExtent(std::string_view text) override;
  TSize ExtentAvec(const TLogFont& font, std::string_view text) override;
  TTextMeasurer& Mesure() const { return mesure_; }

  const std::vector<TEnregistrement>& Enregistrements() const { return records_; }
  // The font of a CreateFont record, the text of a TextOut record.
  const TLogFont& Police(const TEnregistrement& e) const { return polices_[size_t(e.a)]; }
  const std::string& Texte(const TEnregistrement& e) const { return textes_[size_t(e.c)]; }
  // Replays every record onto c, in order, mapping the handles.
  void Rejoue(TCanvas& c) const;
  // One record a line, for tests and for looking at a drawing.
  std::string Dump() const;
  // The smallest rectangle holding everything drawn (empty when nothing is).
  TRect Limites() const;
  void Vide();
  // Replaces this picture by a copy of source's recording and size, to be
  // replayed or written (a view keeps its own copy while the original is
  // being recorded again). Recording more onto the copy is not supported.
  void CopieEnregistrement(const TMetafile& source);

 private:
  void Etend(int32_t l, int32_t t, int32_t r, int32_t b);

  TTextMeasurer& mesure_;
  std::vector<TEnregistrement> records_;
  std::vector<TLogFont> polices_;
  std::vector<std::string> textes_;
  TRect limites_{};
  bool vide_ = true;
};

}  // namespace quillmap
