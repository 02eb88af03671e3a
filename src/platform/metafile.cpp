/*
 * Records drawing calls as a list of small records and plays them back onto another canvas or
 * prints them as text. The recording calls append a record, and those that create objects or
 * change drawing state also go through TCanvas, whose current font, alignment and position are
 * needed to measure text and to grow the bounding rectangle. Fonts and strings go into side tables
 * that records name by index, so the tables and the list must be copied and cleared together.
 */
#include "platform/metafile.h"

#include <algorithm>
#include <sstream>
#include <unordered_map>

#include "platform/encoding.h"

namespace quillmap {

using Type = TEnregistrement::Type;

namespace {

TEnregistrement Nouveau(Type type, int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
  TEnregistrement e;
  e.type = type;
  e.a = a;
  e.b = b;
  e.c = c;
  e.d = d;
  return e;
}

}  // namespace

TMetafile::TMetafile(TTextMeasurer& mesure) : mesure_(mesure) {}

// The measurer and the drawing state held by TCanvas stay this object's own; only what replaying,
// dumping and the bounds need is taken over.
void TMetafile::CopieEnregistrement(const TMetafile& source) {
  Width = source.Width;
  Height = source.Height;
  records_ = source.records_;
  polices_ = source.polices_;
  textes_ = source.textes_;
  limites_ = source.limites_;
  vide_ = source.vide_;
}

HGDIOBJ TMetafile::CreatePen(int style, int width, TColor color) {
  HGDIOBJ h = TCanvas::CreatePen(style, width, color);
  TEnregistrement e = Nouveau(Type::CreatePen, style, width, int32_t(color));
  // The handle given by TCanvas is kept in the record, since Rejoue uses it to link later
  // selections and deletions to this creation.
  e.handle = h;
  records_.push_back(e);
  return h;
}

HGDIOBJ TMetafile::CreateSolidBrush(TColor color) {
  HGDIOBJ h = TCanvas::CreateSolidBrush(color);
  TEnregistrement e = Nouveau(Type::CreateBrush, int32_t(color));
  e.handle = h;
  records_.push_back(e);
  return h;
}

HGDIOBJ TMetafile::CreateFontIndirect(const TLogFont& font) {
  HGDIOBJ h = TCanvas::CreateFontIndirect(font);
  // The index is read before the font is pushed, so the first font gets 0 and the second 1.
  TEnregistrement e = Nouveau(Type::CreateFont, int32_t(polices_.size()));
  e.handle = h;
  polices_.push_back(font);
  records_.push_back(e);
  return h;
}

HGDIOBJ TMetafile::SelectObject(HGDIOBJ h) {
  TEnregistrement e = Nouveau(Type::SelectObject);
  e.handle = h;
  records_.push_back(std::move(e));
  return TCanvas::SelectObject(h);
}

bool TMetafile::DeleteObject(HGDIOBJ h) {
  bool ok = TCanvas::DeleteObject(h);
  // A deletion that TCanvas turns down leaves no record, so a replay does not attempt it either.
  if (ok) {
    TEnregistrement e = Nouveau(Type::DeleteObject);
    e.handle = h;
    records_.push_back(std::move(e));
  }
  return ok;
}

int TMetafile::SetBkMode(int mode) {
  TEnregistrement e = Nouveau(Type::SetBkMode);
  e.a = mode;
  records_.push_back(std::move(e));
  return TCanvas::SetBkMode(mode);
}

uint32_t TMetafile::SetTextAlign(uint32_t align) {
  TEnregistrement e = Nouveau(Type::SetTextAlign);
  // The cast keeps the bits, and Rejoue casts back to uint32_t.
  e.a = int32_t(align);
  records_.push_back(std::move(e));
  return TCanvas::SetTextAlign(align);
}

TColor TMetafile::SetTextColor(TColor color) {
  TEnregistrement e = Nouveau(Type::SetTextColor);
  e.a = int32_t(color);
  records_.push_back(std::move(e));
  return TCanvas::SetTextColor(color);
}

// Grows the bounds to take in a box whose corners may come in either order. The first box replaces
// the limits instead of joining them, or the zero rectangle would pull the origin in. For example
// 10,10,50,30 followed by 60,20,40,5 gives 10,5,60,30.
void TMetafile::Etend(int32_t l, int32_t t, int32_t r, int32_t b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  if (vide_) {
    limites_ = {l, t, r, b};
    vide_ = false;
    return;
  }
  limites_.Left = std::min(limites_.Left, l);
  limites_.Top = std::min(limites_.Top, t);
  limites_.Right = std::max(limites_.Right, r);
  limites_.Bottom = std::max(limites_.Bottom, b);
}

void TMetafile::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  records_.push_back(Nouveau(Type::Rectangle, l, t, r, b));
  Etend(l, t, r, b);
}

void TMetafile::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  records_.push_back(Nouveau(Type::Ellipse, l, t, r, b));
  Etend(l, t, r, b);
}

// A move draws nothing, so the bounds stay as they are.
void TMetafile::MoveTo(int32_t x, int32_t y) {
  records_.push_back(Nouveau(Type::MoveTo, x, y));
  TCanvas::MoveTo(x, y);
}

void TMetafile::LineTo(int32_t x, int32_t y) {
  records_.push_back(Nouveau(Type::LineTo, x, y));
  // The line starts at the current position, so this must come before the move below. That move is
  // the TCanvas one because the override would add a second record.
  Etend(CurrentX(), CurrentY(), x, y);
  TCanvas::MoveTo(x, y);
}

void TMetafile::TextOut(int32_t x, int32_t y, std::string_view text) {
  records_.push_back(Nouveau(Type::TextOut, x, y, int32_t(textes_.size())));
  textes_.emplace_back(text);
  TSize s = GetTextExtent(text);
  // In GDI the TA_CENTER bits include the TA_RIGHT bit, so the masked field is compared as a
  // whole. With x = 100 and a text 40 wide, the box runs from 80 to 120 when centred, 60 to 100
  // when right-aligned and 100 to 140 otherwise.
  uint32_t h = TextAlign() & TA_CENTER;
  int32_t gauche = h == TA_CENTER ? x - s.cx / 2 : h == TA_RIGHT ? x - s.cx : x;
  int32_t haut = (TextAlign() & TA_BASELINE) == TA_BOTTOM ? y - s.cy : y;
  Etend(gauche, haut, gauche + s.cx, haut + s.cy);
}

// Measures with the font in force, so a font must be selected before its text is measured or
// drawn.
TSize TMetafile::GetTextExtent(std::string_view text) { return mesure_.Extent(Font(), text); }

TSize TMetafile::ExtentAvec(const TLogFont& font, std::string_view text) { return mesure_.Extent(font, text); }

// The canvas c must not be this metafile, as replaying would then append to the list being walked.
// Objects that the recording never deletes are left undeleted on c.
void TMetafile::Rejoue(TCanvas& c) const {
  std::unordered_map<HGDIOBJ, HGDIOBJ> handles;
  // Turns a recorded handle into the one c gave out: if 5 was recorded and c answered 9, selecting
  // 5 selects 9. Stock handles pass unchanged, and one with no live creation record becomes 0.
  auto h = [&](HGDIOBJ enregistre) -> HGDIOBJ {
    if (enregistre & kStock) return enregistre;
    auto it = handles.find(enregistre);
    return it == handles.end() ? 0 : it->second;
  };
  for (const TEnregistrement& e : records_) {
    switch (e.type) {
      case Type::CreatePen:
        handles[e.handle] = c.CreatePen(e.a, e.b, TColor(e.c));
        break;
      case Type::CreateBrush:
        handles[e.handle] = c.CreateSolidBrush(TColor(e.a));
        break;
      case Type::CreateFont:
        handles[e.handle] = c.CreateFontIndirect(Police(e));
        break;
      case Type::SelectObject:
        c.SelectObject(h(e.handle));
        break;
      case Type::DeleteObject:
        c.DeleteObject(h(e.handle));
        // Forgotten only after the lookup above, so that a later use of this number cannot reach
        // the deleted object.
        handles.erase(e.handle);
        break;
      case Type::SetBkMode:
        c.SetBkMode(e.a);
        break;
      case Type::SetTextAlign:
        c.SetTextAlign(uint32_t(e.a));
        break;
      case Type::SetTextColor:
        c.SetTextColor(TColor(e.a));
        break;
      case Type::Rectangle:
        c.Rectangle(e.a, e.b, e.c, e.d);
        break;
      case Type::Ellipse:
        c.Ellipse(e.a, e.b, e.c, e.d);
        break;
      case Type::MoveTo:
        c.MoveTo(e.a, e.b);
        break;
      case Type::LineTo:
        c.LineTo(e.a, e.b);
        break;
      case Type::TextOut:
        c.TextOut(e.a, e.b, Texte(e));
        break;
    }
  }
}

// Handles are printed as recorded, with the stock flag stripped and shown as a word instead.
std::string TMetafile::Dump() const {
  std::ostringstream out;
  auto couleur = [](TColor c) {
    return std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," + std::to_string(GetBValue(c));
  };
  auto objet = [](HGDIOBJ h) {
    return (h & kStock) ? "stock" + std::to_string(h & ~kStock) : "#" + std::to_string(h);
  };
  for (const TEnregistrement& e : records_) {
    switch (e.type) {
      case Type::CreatePen:
        out << "pen " << objet(e.handle) << " style=" << e.a << " width=" << e.b << " color=" << couleur(TColor(e.c));
        break;
      case Type::CreateBrush:
        out << "brush " << objet(e.handle) << " color=" << couleur(TColor(e.a));
        break;
      // The braces limit the scope of f, since a switch may not jump past its initialisation to
      // the later cases.
      case Type::CreateFont:
      {
        const TLogFont& f = Police(e);
        out << "font " << objet(e.handle) << " h=" << f.Height << " w=" << f.Width << " weight=" << f.Weight
            << " face=" << Cp1252ToUtf8(f.FaceName);
      }
        break;
      case Type::SelectObject:
        out << "select " << objet(e.handle);
        break;
      case Type::DeleteObject:
        out << "delete " << objet(e.handle);
        break;
      case Type::SetBkMode:
        out << "bkmode " << e.a;
        break;
      case Type::SetTextAlign:
        out << "textalign " << e.a;
        break;
      case Type::SetTextColor:
        out << "textcolor " << couleur(TColor(e.a));
        break;
      case Type::Rectangle:
        out << "rectangle " << e.a << ' ' << e.b << ' ' << e.c << ' ' << e.d;
        break;
      case Type::Ellipse:
        out << "ellipse " << e.a << ' ' << e.b << ' ' << e.c << ' ' << e.d;
        break;
      case Type::MoveTo:
        out << "moveto " << e.a << ' ' << e.b;
        break;
      case Type::LineTo:
        out << "lineto " << e.a << ' ' << e.b;
        break;
      case Type::TextOut:
        out << "text " << e.a << ' ' << e.b << " \"" << Cp1252ToUtf8(Texte(e)) << '"';
        break;
    }
    out << '\n';
  }
  return out.str();
}

TRect TMetafile::Limites() const { return vide_ ? TRect{} : limites_; }

// Width, Height and the TCanvas state are kept. Objects created before this call lose their
// creation records, so a new recording has to create its own for a replay to find them.
void TMetafile::Vide() {
  records_.clear();
  polices_.clear();
  textes_.clear();
  vide_ = true;
  limites_ = {};
}

}  // namespace quillmap
