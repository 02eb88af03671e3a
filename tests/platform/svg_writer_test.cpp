#include "platform/svg_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/errors.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ReadFile;
using test::FakeMeasurer;
using test::ScopedTempDir;

TLogFont Times() {
  TLogFont lf;
  lf.Height = -16;
  lf.FaceName = "Times New Roman";
  return lf;
}

void Dessine(TMetafile& mf) {
  mf.Width = 300;
  mf.Height = 200;
  HGDIOBJ pen = mf.CreatePen(PS_SOLID, 0, RGB(0, 0, 255));
  mf.SelectObject(pen);
  mf.SelectObject(mf.GetStockObject(WHITE_BRUSH));
  mf.Rectangle(10, 10, 110, 60);
  mf.MoveTo(110, 35);
  mf.LineTo(200, 35);
  HGDIOBJ brush = mf.CreateSolidBrush(RGB(255, 0, 0));
  mf.SelectObject(brush);
  mf.SelectObject(mf.GetStockObject(NULL_PEN));
  mf.Ellipse(200, 20, 260, 50);
  HGDIOBJ font = mf.CreateFontIndirect(Times());
  mf.SelectObject(font);
  mf.SetBkMode(TRANSPARENT);
  mf.SetTextColor(RGB(0, 128, 0));
  mf.TextOut(20, 100, "Unit\xE9 \x80 & <Main>");
  mf.SelectObject(mf.GetStockObject(SYSTEM_FONT));
  mf.SelectObject(mf.GetStockObject(BLACK_PEN));
  mf.SelectObject(mf.GetStockObject(NULL_BRUSH));
  mf.DeleteObject(pen);
  mf.DeleteObject(brush);
  mf.DeleteObject(font);
}

bool Contient(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

void ExpectWellFormed(const std::string& path) {
  if (std::system("command -v xmllint >/dev/null") != 0) QUILLMAP_SKIP_HORS_CI("xmllint is not installed");
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

TEST(EcritSvg, DrawsEachPrimitiveWithTheSelectedObjects) {
  FakeMeasurer m;
  TMetafile mf(m);
  Dessine(mf);
  ScopedTempDir dir;
  std::string path = dir.path() + "/d.svg";
  EcritSvg(mf, m, path);
  std::string svg = ReadFile(path);

  EXPECT_TRUE(Contient(svg, R"(width="300" height="200" viewBox="0 0 300 200")")) << svg;
  for (const char* element : {
           R"(<rect x="10.5" y="10.5" width="99" height="49" fill="#ffffff" stroke="#0000ff"/>)",
           R"(<line x1="110.5" y1="35.5" x2="200.5" y2="35.5" stroke="#0000ff"/>)",
           R"(<ellipse cx="230" cy="35" rx="29.5" ry="14.5" fill="#ff0000" stroke="none"/>)",
           "<text x=\"20\" y=\"114\" font-family=\"Times New Roman, Liberation Serif, serif\" font-size=\"16\" "
           "textLength=\"112\" lengthAdjust=\"spacingAndGlyphs\" fill=\"#008000\">"
           "Unit\u00E9 \u20AC &amp; &lt;Main&gt;</text>",
       }) {
    EXPECT_TRUE(Contient(svg, element)) << element << "\n" << svg;
  }
  ExpectWellFormed(path);
}

TEST(EcritSvg, PlacesTextByItsAlignment) {
  struct Cas {
    uint32_t align;
    const char* attendu;
  } cas[] = {
      {TA_LEFT | TA_TOP, R"(<text x="50" y="64" )"},
      {TA_CENTER | TA_BASELINE, R"(<text x="50" y="50" )"},
      {TA_RIGHT | TA_BOTTOM, R"(<text x="50" y="46" )"},
  };
  for (const Cas& c : cas) {
    FakeMeasurer m;
    TMetafile mf(m);
    mf.SelectObject(mf.CreateFontIndirect(Times()));
    mf.SetTextAlign(c.align);
    mf.TextOut(50, 50, "ab");
    std::string svg = SvgTexte(mf, m);
    EXPECT_TRUE(Contient(svg, c.attendu)) << svg;
    bool centre = (c.align & TA_CENTER) == TA_CENTER, droite = (c.align & TA_CENTER) == TA_RIGHT;
    EXPECT_EQ(Contient(svg, R"(text-anchor="middle")"), centre) << svg;
    EXPECT_EQ(Contient(svg, R"(text-anchor="end")"), droite) << svg;
    // An opaque background (the default) paints the text's cell white first.
    EXPECT_TRUE(Contient(svg, R"(height="18" fill="#ffffff"/>)")) << svg;
  }
}

TEST(EcritSvg, EmptyMetafileIsAValidDocument) {
  FakeMeasurer m;
  TMetafile mf(m);
  mf.Width = 40;
  mf.Height = 30;
  ScopedTempDir dir;
  std::string path = dir.path() + "/vide.svg";
  EcritSvg(mf, m, path);
  std::string svg = ReadFile(path);
  EXPECT_TRUE(Contient(svg, R"(viewBox="0 0 40 30")")) << svg;
  EXPECT_FALSE(Contient(svg, "<rect")) << svg;
  ExpectWellFormed(path);
}

TEST(EcritSvg, FailureNamesTheFileAndLeavesNothing) {
  FakeMeasurer m;
  TMetafile mf(m);
  Dessine(mf);
  ScopedTempDir dir;
  std::string absent = dir.path() + "/no/d.svg";
  try {
    EcritSvg(mf, m, absent);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_STREQ(e.what(), ("Cannot write " + absent + ": No such file or directory").c_str());
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace quillmap
