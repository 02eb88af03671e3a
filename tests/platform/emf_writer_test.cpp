#include "platform/emf_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/errors.h"
#include "platform/font_metrics.h"
#include "platform/svg_writer.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ReadFile;
using test::FakeMeasurer;
using test::ScopedTempDir;

// "€" (0x80) and "é" (0xE9) check the Windows-1252 mapping.
constexpr const char* kTexte = "Unit\xE9 \x80";

void Dessine(TMetafile& mf) {
  mf.Width = 300;
  mf.Height = 200;
  HGDIOBJ pen = mf.CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
  mf.SelectObject(pen);
  mf.SelectObject(mf.GetStockObject(WHITE_BRUSH));
  mf.Rectangle(10, 10, 110, 60);
  mf.MoveTo(110, 35);
  mf.LineTo(200, 35);
  HGDIOBJ brush = mf.CreateSolidBrush(RGB(255, 0, 0));
  mf.SelectObject(brush);
  mf.Ellipse(200, 20, 260, 50);
  TLogFont lf;
  lf.Height = -16;
  lf.FaceName = "Times New Roman";
  HGDIOBJ font = mf.CreateFontIndirect(lf);
  mf.SelectObject(font);
  mf.SetBkMode(TRANSPARENT);
  mf.SetTextAlign(TA_LEFT | TA_TOP);
  mf.SetTextColor(RGB(0, 128, 0));
  mf.TextOut(20, 100, kTexte);
  mf.SelectObject(mf.GetStockObject(BLACK_PEN));
  mf.SelectObject(mf.GetStockObject(NULL_BRUSH));
  mf.SelectObject(mf.GetStockObject(SYSTEM_FONT));
  mf.DeleteObject(pen);
  mf.DeleteObject(brush);
  mf.DeleteObject(font);
}

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return v;
}
int32_t I32(const std::string& s, size_t at) { return int32_t(U32(s, at)); }

struct Record {
  uint32_t type;
  size_t at;
  uint32_t size;
};

// Walks the records as a reader does; fails the test if they do not chain.
std::vector<Record> Records(const std::string& emf) {
  std::vector<Record> out;
  for (size_t at = 0; at + 8 <= emf.size();) {
    Record r{U32(emf, at), at, U32(emf, at + 4)};
    EXPECT_EQ(r.size % 4, 0u) << "record " << r.type;
    EXPECT_LE(at + r.size, emf.size());
    if (r.size < 8) break;
    out.push_back(r);
    at += r.size;
  }
  return out;
}

bool HasTool(const char* name) { return std::system((std::string("command -v ") + name + " >/dev/null").c_str()) == 0; }

TEST(EcritEmf, WritesHeaderAndRecordsThatChain) {
  FakeMeasurer m;
  TMetafile mf(m);
  Dessine(mf);
  ScopedTempDir dir;
  std::string path = dir.path() + "/d.emf";
  EcritEmf(mf, path);
  std::string emf = ReadFile(path);

  ASSERT_GE(emf.size(), 108u);
  EXPECT_EQ(emf.substr(40, 4), " EMF");
  EXPECT_EQ(U32(emf, 48), emf.size());
  std::vector<Record> records = Records(emf);
  EXPECT_EQ(U32(emf, 52), records.size());
  EXPECT_EQ(records.size(), mf.Enregistrements().size() + 2);
  EXPECT_EQ(records.front().type, 1u);
  EXPECT_EQ(records.back().type, 14u);
  EXPECT_EQ(U32(emf, 56) & 0xFFFF, 4u);  // pen, brush, font: indices 1 to 3
  // Bounds: what is drawn and one unit around it; the text is 7 units a
  // character.
  EXPECT_EQ(I32(emf, 8), 9);
  EXPECT_EQ(I32(emf, 12), 9);
  EXPECT_EQ(I32(emf, 16), 260);
  EXPECT_EQ(I32(emf, 20), 118);
  // Frame: 300 x 200 at 96 DPI in 0.01 mm; device size consistent with 96 DPI.
  EXPECT_EQ(I32(emf, 32), 7938);
  EXPECT_EQ(I32(emf, 36), 5292);
  EXPECT_NEAR(I32(emf, 72) * 25.4 / 96, I32(emf, 80), 1);
  EXPECT_NEAR(I32(emf, 76) * 25.4 / 96, I32(emf, 84), 1);
}

TEST(EcritEmf, KeepsHandlesAndConvertsTheText) {
  FakeMeasurer m;
  TMetafile mf(m);
  Dessine(mf);
  EmfOptions options;
  options.Measurer = &m;
  std::string emf = EmfBytes(mf, options);

  std::vector<uint32_t> selections;
  std::u16string texte;
  std::vector<uint32_t> dx;
  for (const Record& r : Records(emf)) {
    if (r.type == 37) selections.push_back(U32(emf, r.at + 8));
    if (r.type == 84) {
      uint32_t n = U32(emf, r.at + 44), off = U32(emf, r.at + 48), offDx = U32(emf, r.at + 72);
      EXPECT_EQ(I32(emf, r.at + 36), 20);
      EXPECT_EQ(I32(emf, r.at + 40), 100);
      for (uint32_t i = 0; i < n; ++i) {
        texte += char16_t(uint8_t(emf[r.at + off + 2 * i]) | uint8_t(emf[r.at + off + 2 * i + 1]) << 8);
        dx.push_back(U32(emf, r.at + offDx + 4 * i));
      }
    }
  }
  EXPECT_EQ(selections, (std::vector<uint32_t>{1, 0x80000000, 2, 3, 0x80000007, 0x80000005, 0x8000000D}));
  EXPECT_EQ(texte, u"Unit\u00E9 \u20AC");
  EXPECT_EQ(dx, std::vector<uint32_t>(7, 7));
}

TEST(EcritEmf, FrameTakesTheGivenPhysicalSize) {
  FakeMeasurer m;
  TMetafile mf(m);
  Dessine(mf);
  EmfOptions options;
  options.FrameWidth = 12000;
  options.FrameHeight = 8000;
  std::string emf = EmfBytes(mf, options);
  EXPECT_EQ(I32(emf, 24), 0);
  EXPECT_EQ(I32(emf, 28), 0);
  EXPECT_EQ(I32(emf, 32), 12000);
  EXPECT_EQ(I32(emf, 36), 8000);
}

// A reader that rounds the picture's edges its own way must still find the
// lines drawn on its first and last units: the bounds keep one unit around
// the drawing, and the frame covers the right and bottom one, unless it is
// given.
TEST(EcritEmf, BoundsAndFrameReachOneUnitPastTheDrawing) {
  struct Cas {
    const char* quoi;
    TRect dessin;  // a rectangle drawn on a 300 x 200 picture; empty: nothing drawn
    int32_t cadreDonne;
    TRect bounds;
    int32_t frameDroite, frameBas;
  } cas[] = {
      {"inside the picture", {10, 20, 110, 60}, 0, {9, 19, 110, 60}, 7938, 5292},
      // 301 and 201 units at 96 DPI, in 0.01 mm.
      {"on the picture's edges", {0, 0, 300, 200}, 0, {-1, -1, 300, 200}, 7964, 5318},
      {"past the picture", {0, 0, 320, 250}, 0, {-1, -1, 320, 250}, 8493, 6641},
      {"with a frame given", {0, 0, 300, 200}, 9000, {-1, -1, 300, 200}, 9000, 9000},
      {"nothing drawn", {}, 0, {0, 0, 299, 199}, 7938, 5292},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    FakeMeasurer m;
    TMetafile mf(m);
    mf.Width = 300;
    mf.Height = 200;
    if (c.dessin.Right > 0) mf.Rectangle(c.dessin.Left, c.dessin.Top, c.dessin.Right, c.dessin.Bottom);
    EmfOptions options;
    options.FrameWidth = options.FrameHeight = c.cadreDonne;
    std::string emf = EmfBytes(mf, options);
    auto texte = [](int32_t l, int32_t t, int32_t r, int32_t b) {
      return std::to_string(l) + "," + std::to_string(t) + "," + std::to_string(r) + "," + std::to_string(b);
    };
    EXPECT_EQ(texte(I32(emf, 8), I32(emf, 12), I32(emf, 16), I32(emf, 20)),
              texte(c.bounds.Left, c.bounds.Top, c.bounds.Right, c.bounds.Bottom));
    EXPECT_EQ(I32(emf, 24), 0);
    EXPECT_EQ(I32(emf, 28), 0);
    EXPECT_EQ(I32(emf, 32), c.frameDroite);
    EXPECT_EQ(I32(emf, 36), c.frameBas);
  }
}

// The heights of the fonts as written: a cell height (positive) becomes the
// em height of the face (negative), which every reader takes the same way.
// Liberation Serif, for Times New Roman: 2048 units per em, a cell of
// 1825 + 443 units.
TEST(EcritEmf, FontsAreWrittenWithTheirEmHeight) {
  struct Cas {
    int32_t hauteur, ecrite;
  } cas[] = {
      {52, -47},   // 52 * 2048 / 2268 = 46.96
      {70, -63},   // 63.21
      {2, -2},     // 1.81
      {1, -1},     // 0.90, and never 0, the reader's default size
      {-16, -16},  // already an em height
      {0, 0},      // the default size, asked as such
  };
  FontMetrics fm;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.hauteur);
    TMetafile mf(fm);
    mf.Width = 100;
    mf.Height = 100;
    TLogFont lf;
    lf.Height = c.hauteur;
    lf.Width = 7;
    lf.FaceName = "Times New Roman";
    mf.SelectObject(mf.CreateFontIndirect(lf));
    mf.TextOut(0, 0, "Unit");
    std::string emf = EmfBytes(mf);
    std::vector<int32_t> hauteurs;
    for (const Record& r : Records(emf)) {
      if (r.type == 82) hauteurs.push_back(I32(emf, r.at + 12));
    }
    EXPECT_EQ(hauteurs, std::vector<int32_t>{c.ecrite});
  }
}

TEST(EcritEmf, EmptyMetafileIsHeaderAndEnd) {
  FakeMeasurer m;
  TMetafile mf(m);
  mf.Width = 40;
  mf.Height = 30;
  std::string emf = EmfBytes(mf);
  EXPECT_EQ(emf.size(), 128u);
  EXPECT_EQ(U32(emf, 52), 2u);
  EXPECT_EQ(U32(emf, 56) & 0xFFFF, 1u);
  EXPECT_EQ(I32(emf, 16), 39);
  EXPECT_EQ(I32(emf, 20), 29);
}

// An independent reader must open the file and find what was drawn.
TEST(EcritEmf, IndependentReaderConvertsIt) {
  if (!HasTool("emf2svg-conv")) QUILLMAP_SKIP_HORS_CI("emf2svg-conv is not installed");
  FakeMeasurer m;
  ScopedTempDir dir;
  TMetafile vide(m);
  vide.Width = 40;
  vide.Height = 30;
  TMetafile mf(m);
  Dessine(mf);
  for (const TMetafile* f : {&mf, &vide}) {
    std::string emf = dir.path() + "/d.emf", svg = dir.path() + "/d.svg";
    EcritEmf(*f, emf);
    std::string cmd = "emf2svg-conv -i '" + emf + "' -o '" + svg + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string out = ReadFile(svg);
    EXPECT_NE(out.find("<svg"), std::string::npos);
    if (f == &mf) {
      EXPECT_NE(out.find("#0000FF"), std::string::npos) << out;
      EXPECT_NE(out.find("#FF0000"), std::string::npos) << out;
      EXPECT_NE(out.find("Unit\u00E9 \u20AC"), std::string::npos) << out;
      EXPECT_NE(out.find("Times New Roman"), std::string::npos) << out;
    }
  }
}

// libemf2svg reads a font's height as its em height: the labels it draws
// from our EMF must have the size our own SVG gives them.
TEST(EcritEmf, IndependentReaderDrawsTheTextsAtOurSvgSize) {
  if (!HasTool("emf2svg-conv")) QUILLMAP_SKIP_HORS_CI("emf2svg-conv is not installed");
  FontMetrics fm;
  TMetafile mf(fm);
  mf.Width = 600;
  mf.Height = 300;
  const int32_t hauteurs[] = {13, 52, 70, 134};
  for (int32_t h : hauteurs) {
    TLogFont lf;
    lf.Height = h;
    lf.Width = h / 3;
    lf.FaceName = "Times New Roman";
    HGDIOBJ police = mf.CreateFontIndirect(lf);
    mf.SelectObject(police);
    mf.TextOut(10, 10, "H" + std::to_string(h));
    mf.SelectObject(mf.GetStockObject(SYSTEM_FONT));
    mf.DeleteObject(police);
  }
  ScopedTempDir dir;
  std::string emf = dir.path() + "/d.emf", svg = dir.path() + "/d.svg";
  EmfOptions options;
  options.Measurer = &fm;
  EcritEmf(mf, emf, options);
  ASSERT_EQ(std::system(("emf2svg-conv -i '" + emf + "' -o '" + svg + "' 2>/dev/null").c_str()), 0);
  // The font-size of the text element that holds texte, as a number.
  auto taille = [](const std::string& doc, const std::string& texte) {
    size_t fin = doc.find(texte + "]]>");
    if (fin == std::string::npos) fin = doc.find(">" + texte + "<");
    size_t debut = doc.rfind("<text", fin);
    size_t attribut = doc.find("font-size=\"", debut);
    if (fin == std::string::npos || debut == std::string::npos || attribut > fin) return -1.0;
    return std::atof(doc.c_str() + attribut + 11);
  };
  const std::string lu = ReadFile(svg), notre = SvgTexte(mf, fm);
  for (int32_t h : hauteurs) {
    SCOPED_TRACE(h);
    const std::string texte = "H" + std::to_string(h);
    EXPECT_GT(taille(notre, texte), 0) << notre;
    EXPECT_EQ(taille(lu, texte), taille(notre, texte)) << lu;
  }
}

TEST(EcritEmf, FailureNamesTheFileAndLeavesNothing) {
  FakeMeasurer m;
  TMetafile mf(m);
  Dessine(mf);
  ScopedTempDir dir;
  std::string absent = dir.path() + "/no/such/d.emf";
  try {
    EcritEmf(mf, absent);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), ("Cannot write " + absent + ": No such file or directory").c_str());
  }
  // The temporary is written, the rename over a folder fails: it goes away.
  std::string dossier = dir.MakeDir("d.emf");
  EXPECT_THROW(EcritEmf(mf, dossier), IoError);
  int n = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) n += e.path() != dossier;
  EXPECT_EQ(n, 0);
}

}  // namespace
}  // namespace quillmap
