/*
 * Turns a recorded drawing into SVG text by replaying it onto a canvas that draws nothing and
 * appends elements to a string. SvgTexte makes the canvas, replays the metafile and then wraps the
 * collected body in the document header. Each primitive reads the pen, brush, font and alignment
 * selected on the base canvas at that moment, so elements come out in replay order, which is also
 * SVG's painting order. Text sizes come from the caller's measurer, which must outlive the replay.
 */
#include "platform/svg_writer.h"

#include <algorithm>
#include <charconv>

#include "platform/files.h"
#include "platform/encoding.h"

namespace quillmap {

namespace {

// Compare the masked value with ==. A test of the TA_RIGHT bit alone would take centred text for
// right-aligned: 6 & 2 is 2.
constexpr uint32_t kAlignementHorizontal = TA_CENTER;  // TA_CENTER holds TA_RIGHT's bit
constexpr uint32_t kAlignementVertical = TA_BASELINE;  // TA_BASELINE holds TA_BOTTOM's bit
constexpr TColor kFondTexte = RGB(255, 255, 255);      // GDI's background colour, never changed here

std::string Nombre(double v) {
  char buf[32];
  // to_chars ignores the locale, so the decimal mark is a point in every language, and gives the
  // shortest exact form: 10.5 stays "10.5", 3.0 becomes "3". It writes no NUL, hence the end
  // pointer.
  auto fin = std::to_chars(buf, buf + sizeof buf, v).ptr;
  return std::string(buf, fin);
}

std::string Couleur(TColor c) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s = "#";
  // Red goes first, as SVG wants it: RGB(255, 128, 0) gives "#ff8000".
  for (uint8_t v : {GetRValue(c), GetGValue(c), GetBValue(c)}) {
    s += kHex[v >> 4];
    s += kHex[v & 15];
  }
  return s;
}

// Windows-1252 bytes as UTF-8 character data or attribute value. Controls
// XML cannot hold become '?'.
std::string Xml(std::string_view cp1252) {
  std::string out;
  for (char c : Cp1252ToUtf8(cp1252)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Bytes of multi-byte UTF-8 characters are 0x80 and up. Without the cast a signed char would
      // make them negative, below 0x20, and turn them into '?'.
      default: out += (unsigned char)c < 0x20 && c != '\t' && c != '\n' && c != '\r' ? '?' : c;
    }
  }
  return out;
}

// valeur goes in as it is, so free text such as a face name must pass through Xml first.
std::string Attribut(const char* nom, const std::string& valeur) {
  return std::string(" ") + nom + "=\"" + valeur + '"';
}

// Replayed onto, it appends one SVG element a line for each primitive.
class SvgCanvas : public TCanvas {
 public:
  explicit SvgCanvas(TTextMeasurer& mesure) : mesure_(mesure) {}

  void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) override;
  void LineTo(int32_t x, int32_t y) override;
  void TextOut(int32_t x, int32_t y, std::string_view text) override;
  TSize GetTextExtent(std::string_view text) override { return mesure_.Extent(Font(), text); }

  const std::string& Corps() const { return corps_; }

 private:
  bool Trait() const { return Pen().Style != PS_NULL; }
  std::string Peinture() const;
  void Fond(int32_t x, int32_t haut, int32_t largeur, int32_t hauteur);

  TTextMeasurer& mesure_;
  std::string corps_;
};

std::string SvgCanvas::Peinture() const {
  // Written even for no brush, because SVG fills in black when fill is missing.
  std::string s = Attribut("fill", Brush().Style == BS_NULL ? "none" : Couleur(Brush().Color));
  if (!Trait()) return s + Attribut("stroke", "none");
  s += Attribut("stroke", Couleur(Pen().Color));
  // Widths 0 and 1 both draw one unit wide in GDI, which is SVG's default.
  if (Pen().Width > 1) s += Attribut("stroke-width", std::to_string(Pen().Width));
  return s;
}

// GDI fills the pixels from left to right - 1 and strokes their outer ring, so
// the pen's centre line runs half a unit inside the given box.
void SvgCanvas::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b) {
  // With a pen, a box from 10 to 20 gives x 10.5 and width 9, so the stroke's outer edges fall on
  // 10 and 20. max keeps an empty box from giving a negative width, an error in SVG.
  double d = Trait() ? 0.5 : 0;
  corps_ += "<rect" + Attribut("x", Nombre(l + d)) + Attribut("y", Nombre(t + d)) +
            Attribut("width", Nombre(std::max(0, r - l - 1))) + Attribut("height", Nombre(std::max(0, b - t - 1))) +
            Peinture() + "/>\n";
}

void SvgCanvas::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b) {
  // Dividing by 2.0 keeps the halves: from 10 to 20 the centre is 15 and the radius 4.5, so the
  // outline runs from 10.5 to 19.5.
  corps_ += "<ellipse" + Attribut("cx", Nombre((l + r) / 2.0)) + Attribut("cy", Nombre((t + b) / 2.0)) +
            Attribut("rx", Nombre(std::max(0, r - l - 1) / 2.0)) +
            Attribut("ry", Nombre(std::max(0, b - t - 1) / 2.0)) + Peinture() + "/>\n";
}

void SvgCanvas::LineTo(int32_t x, int32_t y) {
  if (Trait()) {
    corps_ += "<line" + Attribut("x1", Nombre(CurrentX() + 0.5)) + Attribut("y1", Nombre(CurrentY() + 0.5)) +
              Attribut("x2", Nombre(x + 0.5)) + Attribut("y2", Nombre(y + 0.5)) +
              Attribut("stroke", Couleur(Pen().Color));
    if (Pen().Width > 1) corps_ += Attribut("stroke-width", std::to_string(Pen().Width));
    corps_ += "/>\n";
  }
  // Done without a pen too, and after the element has used the old position, so that the next
  // segment starts here.
  TCanvas::MoveTo(x, y);
}

void SvgCanvas::Fond(int32_t x, int32_t haut, int32_t largeur, int32_t hauteur) {
  corps_ += "<rect" + Attribut("x", Nombre(x)) + Attribut("y", Nombre(haut)) + Attribut("width", Nombre(largeur)) +
            Attribut("height", Nombre(hauteur)) + Attribut("fill", Couleur(kFondTexte)) + "/>\n";
}

void SvgCanvas::TextOut(int32_t x, int32_t y, std::string_view text) {
  if (text.empty()) return;
  const TLogFont& f = Font();
  TTextMetric m = mesure_.Metrics(f);
  int32_t largeur = mesure_.Extent(f, text).cx;
  uint32_t h = TextAlign() & kAlignementHorizontal;
  uint32_t v = TextAlign() & kAlignementVertical;
  // SVG places text by its baseline. With Ascent 12 and Descent 3, y = 100 gives 112 for
  // top-aligned text, 97 for bottom-aligned and 100 for baseline.
  int32_t base = v == TA_BASELINE ? y : v == TA_BOTTOM ? y - m.Descent : y + m.Ascent;
  // The background goes out before the text, or it would cover it. A rect has no anchor, so its
  // left edge is worked out here, while the text keeps x and uses text-anchor.
  if (BkMode() == OPAQUE) {
    int32_t gauche = h == TA_CENTER ? x - largeur / 2 : h == TA_RIGHT ? x - largeur : x;
    Fond(gauche, base - m.Ascent, largeur, m.Height);
  }
  std::string e = "<text" + Attribut("x", Nombre(x)) + Attribut("y", Nombre(base)) +
                  Attribut("font-family", Xml(f.FaceName) + ", Liberation Serif, serif") +
                  Attribut("font-size", Nombre(m.Height - m.InternalLeading));
  if (f.Weight != 400 && f.Weight != 0) e += Attribut("font-weight", std::to_string(f.Weight));
  if (f.Italic) e += Attribut("font-style", "italic");
  if (f.Underline || f.StrikeOut) {
    e += Attribut("text-decoration", f.Underline && f.StrikeOut ? "underline line-through"
                                     : f.Underline              ? "underline"
                                                                : "line-through");
  }
  if (h != TA_LEFT) e += Attribut("text-anchor", h == TA_CENTER ? "middle" : "end");
  // Makes the reader fit its own face to the measured width; left out at 0, where there is nothing
  // to fit.
  if (largeur > 0) e += Attribut("textLength", Nombre(largeur)) + Attribut("lengthAdjust", "spacingAndGlyphs");
  corps_ += e + Attribut("fill", Couleur(TextColor())) + ">" + Xml(text) + "</text>\n";
}

}  // namespace

std::string SvgTexte(const TMetafile& mf, TTextMeasurer& mesure) {
  SvgCanvas c(mesure);
  mf.Rejoue(c);
  std::string w = std::to_string(mf.Width), h = std::to_string(mf.Height);
  // xml:space keeps the texts' spaces as they are drawn.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + w + "\" height=\"" + h +
         "\" viewBox=\"0 0 " + w + " " + h + "\" xml:space=\"preserve\">\n" + c.Corps() + "</svg>\n";
}

void EcritSvg(const TMetafile& mf, TTextMeasurer& mesure, const std::string& chemin) {
  // The whole document is built before the file is touched.
  RemplaceFichier(chemin, SvgTexte(mf, mesure));
}

}  // namespace quillmap
