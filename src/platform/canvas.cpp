/*
 * Keeps the drawing state that a concrete canvas draws with: a table of pens, brushes and fonts
 * addressed by handle, plus the current selection, text settings and position. Creating an object
 * only stores its description in the table. SelectObject copies that description into the current
 * pen, brush or font, and a slot can be freed for reuse only once its handle is no longer
 * selected.
 */
#include "platform/canvas.h"

namespace quillmap {

// Handles and descriptions start as matching pairs, so the first SelectObject of each kind returns
// a stock handle that can be selected again to restore the default.
TCanvas::TCanvas()
    : pen_h_(StockHandle(BLACK_PEN)), brush_h_(StockHandle(WHITE_BRUSH)), font_h_(StockHandle(SYSTEM_FONT)) {
  pen_ = Stock(BLACK_PEN).crayon;
  brush_ = Stock(WHITE_BRUSH).brosse;
  font_ = PoliceSysteme();
}

TCanvas::~TCanvas() = default;

TLogFont TCanvas::PoliceSysteme() {
  TLogFont f;
  f.Height = 16;
  f.Weight = 700;
  f.PitchAndFamily = VARIABLE_PITCH;
  f.FaceName = "System";
  return f;
}

TCanvas::Objet TCanvas::Stock(int index) const {
  Objet o;
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH: {
      // The five solid brushes are numbered 0 to 4, so index is also the place in this table:
      // GRAY_BRUSH, 2, gives RGB(128, 128, 128).
      static constexpr TColor kGris[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                         RGB(64, 64, 64), RGB(0, 0, 0)};
      o.sorte = Objet::Sorte::Brosse;
      o.brosse = {BS_SOLID, kGris[index]};
      break;
    }
    case NULL_BRUSH:
      o.sorte = Objet::Sorte::Brosse;
      o.brosse = {BS_NULL, 0};
      break;
    case WHITE_PEN:
    case BLACK_PEN:
      o.sorte = Objet::Sorte::Crayon;
      o.crayon = {PS_SOLID, 0, index == WHITE_PEN ? RGB(255, 255, 255) : RGB(0, 0, 0)};
      break;
    case NULL_PEN:
      o.sorte = Objet::Sorte::Crayon;
      o.crayon = {PS_NULL, 0, 0};
      break;
    default:
      // Any index without a case above, not just SYSTEM_FONT, yields the system font.
      o.sorte = Objet::Sorte::Police;
      o.police = PoliceSysteme();
      break;
  }
  return o;
}

HGDIOBJ TCanvas::Ajoute(Objet o) {
  // Handles are reused once deleted, as a metafile's object table does.
  for (size_t i = 0; i < objets_.size(); ++i) {
    if (objets_[i].sorte == Objet::Sorte::Libre) {
      objets_[i] = std::move(o);
      // Slot 0 is handle 1, which keeps 0 free to mean no object.
      return HGDIOBJ(i + 1);
    }
  }
  objets_.push_back(std::move(o));
  return HGDIOBJ(objets_.size());
}

HGDIOBJ TCanvas::CreatePen(int style, int width, TColor color) {
  Objet o;
  o.sorte = Objet::Sorte::Crayon;
  o.crayon = {style, width, color};
  return Ajoute(std::move(o));
}

HGDIOBJ TCanvas::CreateSolidBrush(TColor color) {
  Objet o;
  o.sorte = Objet::Sorte::Brosse;
  o.brosse = {BS_SOLID, color};
  return Ajoute(std::move(o));
}

HGDIOBJ TCanvas::CreateFontIndirect(const TLogFont& font) {
  Objet o;
  o.sorte = Objet::Sorte::Police;
  o.police = font;
  return Ajoute(std::move(o));
}

HGDIOBJ TCanvas::SelectObject(HGDIOBJ h) {
  // Starts as Libre, so handle 0, one past the table or one already deleted changes nothing and
  // returns 0.
  Objet o;
  if (h & kStock) {
    o = Stock(int(h & ~kStock));
  } else if (h >= 1 && h <= objets_.size()) {
    o = objets_[h - 1];
  }
  HGDIOBJ avant = 0;
  switch (o.sorte) {
    case Objet::Sorte::Crayon:
      avant = pen_h_;
      pen_h_ = h;
      pen_ = o.crayon;
      break;
    case Objet::Sorte::Brosse:
      avant = brush_h_;
      brush_h_ = h;
      brush_ = o.brosse;
      break;
    case Objet::Sorte::Police:
      avant = font_h_;
      font_h_ = h;
      font_ = o.police;
      break;
    case Objet::Sorte::Libre:
      break;
  }
  return avant;
}

bool TCanvas::DeleteObject(HGDIOBJ h) {
  if ((h & kStock) || h < 1 || h > objets_.size()) return false;
  if (h == pen_h_ || h == brush_h_ || h == font_h_) return false;  // GDI refuses a selected object
  // The slot is emptied, not erased: erasing would shift the later objects away from their
  // handles.
  objets_[h - 1] = Objet{};
  return true;
}

int TCanvas::SetBkMode(int mode) {
  int avant = bk_mode_;
  bk_mode_ = mode;
  return avant;
}

uint32_t TCanvas::SetTextAlign(uint32_t align) {
  uint32_t avant = text_align_;
  text_align_ = align;
  return avant;
}

TColor TCanvas::SetTextColor(TColor color) {
  TColor avant = text_color_;
  text_color_ = color;
  return avant;
}

TSize TCanvas::ExtentAvec(const TLogFont& font, std::string_view text) {
  HGDIOBJ f = CreateFontIndirect(font);
  HGDIOBJ avant = SelectObject(f);
  TSize s = GetTextExtent(text);
  // The earlier font must come back first, since DeleteObject refuses f while it is selected and
  // its slot would stay taken.
  SelectObject(avant);
  DeleteObject(f);
  return s;
}

void TCanvas::MoveTo(int32_t x, int32_t y) {
  x_ = x;
  y_ = y;
}

}  // namespace quillmap
