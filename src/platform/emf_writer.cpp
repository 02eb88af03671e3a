#include "platform/emf_writer.h"

#include "platform/files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/encoding.h"
#include "platform/errors.h"

namespace quillmap {

namespace {

enum : uint32_t {
  EMR_HEADER = 1,
  EMR_EOF = 14,
  EMR_SETBKMODE = 18,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_MOVETOEX = 27,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_LINETO = 54,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTW = 84,
};

constexpr uint32_t kSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kVersion = 0x00010000;
constexpr uint32_t kHeaderSize = 108;         // with both extensions, no description
constexpr uint32_t kGmCompatible = 1;
constexpr int kFaceChars = 32;                // LOGFONTW's face name, terminator included
constexpr int kLogFontPanoseTail = 320 - 92;  // full name, style, version... after the LOGFONTW

// The reference device: a 1920 x 1080 screen at 96 DPI.
constexpr int32_t kDevicePixelsX = 1920;
constexpr int32_t kDevicePixelsY = 1080;
constexpr int32_t kDeviceMicronsX = kDevicePixelsX * 25400 / 96;
constexpr int32_t kDeviceMicronsY = kDevicePixelsY * 25400 / 96;
constexpr float kHundredthsMmPerPixel = 2540.0f / 96.0f;

int32_t HundredthsMm(int32_t pixels) { return int32_t((int64_t(pixels) * 2540 + 48) / 96); }

std::u16string Utf16(std::string_view cp1252) {
  // Windows-1252 lies within the basic plane: one UTF-16 unit per byte.
  std::string utf8 = Cp1252ToUtf8(cp1252);
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char b = utf8[i];
    int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
    uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1F) : (b & 0x0F);
    for (int k = 1; k < n && i + k < utf8.size(); ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
    out += char16_t(cp);
    i += n;
  }
  return out;
}

// The file being built, little-endian whatever the machine.
class Octets {
 public:
  void U8(uint8_t v) { s_ += char(v); }
  void U16(uint16_t v) {
    U8(uint8_t(v));
    U8(uint8_t(v >> 8));
  }
  void U32(uint32_t v) {
    U16(uint16_t(v));
    U16(uint16_t(v >> 16));
  }
  void I32(int32_t v) { U32(uint32_t(v)); }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
  }
  void Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
    I32(l);
    I32(t);
    I32(r);
    I32(b);
  }
  void Texte16(const std::u16string& t, size_t unites) {
    for (size_t i = 0; i < unites; ++i) U16(i < t.size() ? uint16_t(t[i]) : 0);
  }
  void Patch32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) s_[at + i] = char(uint8_t(v >> (8 * i)));
  }
  void Patch16(size_t at, uint16_t v) {
    s_[at] = char(uint8_t(v));
    s_[at + 1] = char(uint8_t(v >> 8));
  }
  size_t size() const { return s_.size(); }
  std::string& str() { return s_; }

 private:
  std::string s_;
};

// Replayed onto, it writes each call as its EMF record. Handles come from
// TCanvas, which numbers and reuses them as an EMF object table does.
class EmfCanvas : public TCanvas {
 public:
  // mesure (may be null) gives the texts their advances; faces, which is
  // never null, the metrics that turn a cell height into an em height.
  EmfCanvas(TTextMeasurer* mesure, TTextMeasurer& faces, const TRect& bounds, const TRect& frame)
      : mesure_(mesure), faces_(faces) {
    Entete(bounds, frame);
  }

  HGDIOBJ CreatePen(int style, int width, TColor color) override {
    HGDIOBJ h = Objet(TCanvas::CreatePen(style, width, color));
    Debut(EMR_CREATEPEN);
    o_.U32(h);
    o_.U32(uint32_t(style));
    o_.I32(width);  // a POINTL whose y is unused
    o_.I32(0);
    o_.U32(color);
    Fin();
    return h;
  }
  HGDIOBJ CreateSolidBrush(TColor color) override {
    HGDIOBJ h = Objet(TCanvas::CreateSolidBrush(color));
    Debut(EMR_CREATEBRUSHINDIRECT);
    o_.U32(h);
    o_.U32(BS_SOLID);
    o_.U32(color);
    o_.U32(0);  // hatch
    Fin();
    return h;
  }
  HGDIOBJ CreateFontIndirect(const TLogFont& font) override;
  HGDIOBJ SelectObject(HGDIOBJ h) override {
    Simple(EMR_SELECTOBJECT, h);
    return TCanvas::SelectObject(h);
  }
  bool DeleteObject(HGDIOBJ h) override {
    if (!TCanvas::DeleteObject(h)) return false;
    Simple(EMR_DELETEOBJECT, h);
    return true;
  }
  int SetBkMode(int mode) override {
    Simple(EMR_SETBKMODE, uint32_t(mode));
    return TCanvas::SetBkMode(mode);
  }
  uint32_t SetTextAlign(uint32_t align) override {
    Simple(EMR_SETTEXTALIGN, align);
    return TCanvas::SetTextAlign(align);
  }
  TColor SetTextColor(TColor color) override {
    Simple(EMR_SETTEXTCOLOR, color);
    return TCanvas::SetTextColor(color);
  }
  // GDI covers right - left units; the record holds the box inclusive.
  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override { Boite(EMR_RECTANGLE, l, t, r, b); }
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override { Boite(EMR_ELLIPSE, l, t, r, b); }
  void MoveTo(int32_t x, int32_t y) override {
    Point(EMR_MOVETOEX, x, y);
    TCanvas::MoveTo(x, y);
  }
  void LineTo(int32_t x, int32_t y) override {
    Point(EMR_LINETO, x, y);
    TCanvas::MoveTo(x, y);
  }
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  TSize GetTextExtent(std::string_view text) override {
    return mesure_ ? mesure_->Extent(Font(), text) : TSize{};
  }

  std::string Termine();

 private:
  void Entete(const TRect& bounds, const TRect& frame);
  void Debut(uint32_t type) {
    debut_ = o_.size();
    o_.U32(type);
    o_.U32(0);  // size, once known
  }
  void Fin() {
    while (o_.size() % 4) o_.U8(0);
    o_.Patch32(debut_ + 4, uint32_t(o_.size() - debut_));
    ++records_;
  }
  void Simple(uint32_t type, uint32_t valeur) {
    Debut(type);
    o_.U32(valeur);
    Fin();
  }
  void Point(uint32_t type, int32_t x, int32_t y) {
    Debut(type);
    o_.I32(x);
    o_.I32(y);
    Fin();
  }
  void Boite(uint32_t type, int32_t l, int32_t t, int32_t r, int32_t b) {
    Debut(type);
    o_.Rect(l, t, r - 1, b - 1);
    Fin();
  }
  HGDIOBJ Objet(HGDIOBJ h) {
    plus_haut_ = std::max(plus_haut_, h);
    return h;
  }
  std::vector<uint32_t> Avances(std::string_view text);

  int32_t HauteurEm(const TLogFont& font);

  TTextMeasurer* mesure_;
  TTextMeasurer& faces_;
  Octets o_;
  size_t debut_ = 0;
  uint32_t records_ = 0;
  HGDIOBJ plus_haut_ = 0;
};

void EmfCanvas::Entete(const TRect& bounds, const TRect& frame) {
  Debut(EMR_HEADER);
  o_.Rect(bounds.Left, bounds.Top, bounds.Right, bounds.Bottom);
  o_.Rect(frame.Left, frame.Top, frame.Right, frame.Bottom);
  o_.U32(kSignature);
  o_.U32(kVersion);
  o_.U32(0);  // bytes, records and handles: patched by Termine
  o_.U32(0);
  o_.U16(0);
  o_.U16(0);  // reserved
  o_.U32(0);  // no description
  o_.U32(0);
  o_.U32(0);  // no palette
  o_.I32(kDevicePixelsX);
  o_.I32(kDevicePixelsY);
  o_.I32((kDeviceMicronsX + 500) / 1000);
  o_.I32((kDeviceMicronsY + 500) / 1000);
  o_.U32(0);  // no pixel format
  o_.U32(0);
  o_.U32(0);  // not OpenGL
  o_.I32(kDeviceMicronsX);
  o_.I32(kDeviceMicronsY);
  Fin();
}

// A positive height asks for the cell (ascent plus descent), which GDI and
// LibreOffice honour but other readers (libemf2svg among them) take as the
// em, drawing the text about a tenth too tall with the serif faces. The em height of the same
// cell, negative, means the same size to every reader. It is at least 1: 0
// would ask for the reader's default size.
int32_t EmfCanvas::HauteurEm(const TLogFont& font) {
  if (font.Height <= 0) return font.Height;
  TTextMetric m = faces_.Metrics(font);
  return -std::max(1, m.Height - m.InternalLeading);
}

HGDIOBJ EmfCanvas::CreateFontIndirect(const TLogFont& font) {
  HGDIOBJ h = Objet(TCanvas::CreateFontIndirect(font));
  Debut(EMR_EXTCREATEFONTINDIRECTW);
  o_.U32(h);
  o_.I32(HauteurEm(font));
  o_.I32(font.Width);
  o_.I32(font.Escapement);
  o_.I32(font.Orientation);
  o_.I32(font.Weight);
  for (uint8_t b : {uint8_t(font.Italic), uint8_t(font.Underline), uint8_t(font.StrikeOut), font.CharSet,
                    font.OutPrecision, font.ClipPrecision, font.Quality, font.PitchAndFamily}) {
    o_.U8(b);
  }
  std::u16string face = Utf16(font.FaceName);
  face.resize(std::min<size_t>(face.size(), kFaceChars - 1));
  o_.Texte16(face, kFaceChars);
  // The panose form, which every reader accepts; its extra fields say nothing.
  for (int i = 0; i < kLogFontPanoseTail; ++i) o_.U8(0);
  Fin();
  return h;
}

std::vector<uint32_t> EmfCanvas::Avances(std::string_view text) {
  std::vector<uint32_t> dx;
  int32_t avant = 0;
  for (size_t i = 1; i <= text.size(); ++i) {
    int32_t jusque = mesure_->Extent(Font(), text.substr(0, i)).cx;
    dx.push_back(uint32_t(std::max(0, jusque - avant)));
    avant = jusque;
  }
  return dx;
}

void EmfCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  std::u16string t = Utf16(text);
  std::vector<uint32_t> dx = mesure_ ? Avances(text) : std::vector<uint32_t>{};
  constexpr uint32_t kOffString = 76;  // record head 36, EmrText 40
  uint32_t finTexte = kOffString + uint32_t((t.size() * 2 + 3) / 4 * 4);
  Debut(EMR_EXTTEXTOUTW);
  o_.Rect(0, 0, -1, -1);  // bounds: readers ignore them
  o_.U32(kGmCompatible);
  o_.F32(kHundredthsMmPerPixel);
  o_.F32(kHundredthsMmPerPixel);
  o_.I32(x);
  o_.I32(y);
  o_.U32(uint32_t(t.size()));
  o_.U32(kOffString);
  o_.U32(0);  // options: the rectangle below is present and unused
  o_.Rect(0, 0, 0, 0);
  o_.U32(dx.empty() ? 0 : finTexte);
  o_.Texte16(t, t.size());
  while (o_.size() % 4) o_.U8(0);
  for (uint32_t d : dx) o_.U32(d);
  Fin();
}

std::string EmfCanvas::Termine() {
  Debut(EMR_EOF);
  o_.U32(0);   // no palette entries
  o_.U32(16);  // where they would start
  o_.U32(20);  // this record's size, read backwards by some readers
  Fin();
  o_.Patch32(48, uint32_t(o_.size()));
  o_.Patch32(52, records_);
  o_.Patch16(56, uint16_t(plus_haut_ + 1));
  return std::move(o_.str());
}

}  // namespace

std::string EmfBytes(const TMetafile& mf, const EmfOptions& options) {
  // Readers round the picture's edges their own way: LibreOffice clips a
  // line that lies on the frame's last unit; libemf2svg sizes its page from
  // the bounds and centres a one-unit line on the unit's edge, so that half
  // of a line on the bounds is cut. The bounds therefore keep one unit
  // around what is drawn (whose Right and Bottom are already one past its
  // last unit), and the frame covers the right and bottom one.
  TRect dessin = mf.Limites();
  TRect bounds = dessin.Right > dessin.Left || dessin.Bottom > dessin.Top
                     ? TRect{dessin.Left - 1, dessin.Top - 1, dessin.Right, dessin.Bottom}
                     : TRect{0, 0, mf.Width - 1, mf.Height - 1};
  const int32_t largeur = std::max(mf.Width, bounds.Right + 1);
  const int32_t hauteur = std::max(mf.Height, bounds.Bottom + 1);
  TRect frame{0, 0, options.FrameWidth > 0 ? options.FrameWidth : HundredthsMm(largeur),
              options.FrameHeight > 0 ? options.FrameHeight : HundredthsMm(hauteur)};
  EmfCanvas c(options.Measurer, options.Measurer ? *options.Measurer : mf.Mesure(), bounds, frame);
  mf.Rejoue(c);
  return c.Termine();
}

void EcritEmf(const TMetafile& mf, const std::string& chemin, const EmfOptions& options) {
  RemplaceFichier(chemin, EmfBytes(mf, options));
}


}  // namespace quillmap
