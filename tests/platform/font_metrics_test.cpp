/*
 * Checks text measurement: which installed family stands in for a Windows face, and what cell
 * metrics and text extents follow from it. Each test fills a TLogFont through Police, adjusts it
 * where needed and asks a FontMetrics for the family, the metrics or the extent. Expected pixel
 * values come from the font's design units, scaled and rounded, so they hold only while the
 * substitute font is the one named in the first test.
 */
#include "platform/font_metrics.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace quillmap {
namespace {

// A width of 0 leaves the face at its natural proportions. Fields not set here keep the defaults
// of TLogFont, so a test that needs another weight sets it on the result.
TLogFont Police(const char* face, int32_t height, int32_t width = 0) {
  TLogFont f;
  f.FaceName = face;
  f.Height = height;
  f.Width = width;
  return f;
}

TEST(FontMetrics, WindowsFacesResolveToTheirMetricCompatibleSubstitutes) {
  struct Cas {
    const char* face;
    int32_t weight;
    const char* family;
  } cas[] = {
      {"Times New Roman", 400, "Liberation Serif"},
      {"Times New Roman", 700, "Liberation Serif"},
      {"Arial", 400, "Liberation Sans"},
      {"Courier New", 400, "Liberation Mono"},
  };
  FontMetrics fm;
  for (const Cas& c : cas) {
    TLogFont f = Police(c.face, 16);
    f.Weight = c.weight;
    EXPECT_EQ(fm.FamilyFor(f), c.family) << c.face << " " << c.weight;
  }
  TLogFont gras = Police("Times New Roman", -52);
  gras.Weight = 700;
  // The family name is the same for both weights, so only the wider text shows that the bold face
  // is really measured.
  EXPECT_GT(fm.Extent(gras, "Quillmap").cx, fm.Extent(Police("Times New Roman", -52), "Quillmap").cx);
}

// Liberation Serif: 2048 units per em, Windows ascent 1825, descent 443; its
// lowercase letters average 821 units, as Times New Roman states.
TEST(FontMetrics, PositiveHeightIsTheCellNegativeTheEm) {
  // At 52 the scale is 52/2268, the cell being 1825 + 443 units: ascent 41.8 gives 42, descent
  // 10.2 gives 10. At -52 it is 52/2048: 46.3 gives 46 and 11.3 gives 11, so the height is 57 and
  // the leading 57 - 52 = 5. Height 0 gives the values of a 16 pixel cell.
  struct Cas {
    int32_t height;
    TTextMetric attendu;  // Height, Ascent, Descent, InternalLeading, AveCharWidth
  } cas[] = {
      {52, {52, 42, 10, 5, 19}},
      {-52, {57, 46, 11, 5, 21}},
      {0, {16, 13, 3, 2, 6}},
  };
  FontMetrics fm;
  for (const Cas& c : cas) {
    TTextMetric m = fm.Metrics(Police("Times New Roman", c.height));
    EXPECT_EQ(m.Height, c.attendu.Height) << c.height;
    EXPECT_EQ(m.Ascent, c.attendu.Ascent) << c.height;
    EXPECT_EQ(m.Descent, c.attendu.Descent) << c.height;
    EXPECT_EQ(m.InternalLeading, c.attendu.InternalLeading) << c.height;
    EXPECT_EQ(m.AveCharWidth, c.attendu.AveCharWidth) << c.height;
  }
}

TEST(FontMetrics, ExtentSumsRoundedAdvancesAndHasTheCellHeight) {
  FontMetrics fm;
  TLogFont f = Police("Times New Roman", -52);
  TSize i = fm.Extent(f, "i");
  EXPECT_GT(i.cx, 0);
  EXPECT_EQ(i.cy, 57);
  // Holds exactly because each advance is rounded before it is added; rounding the total instead
  // could differ by some pixels.
  EXPECT_EQ(fm.Extent(f, "iiiiiiiiii").cx, 10 * i.cx);
  EXPECT_LT(fm.Extent(f, "Quill").cx, fm.Extent(f, "Quillmap").cx);
  EXPECT_LT(fm.Extent(f, "Quillmap").cx, fm.Extent(Police("Times New Roman", -60), "Quillmap").cx);

  TSize vide = fm.Extent(f, "");
  EXPECT_EQ(vide.cx, 0);
  EXPECT_EQ(vide.cy, 57);
}

TEST(FontMetrics, WidthStretchesTheFaceToThatAverageWidth) {
  FontMetrics fm;
  // The sign of the width is ignored. The natural average at this height is 21, so the values
  // cover both narrowing and widening.
  for (int32_t width : {10, 20, -20, 40}) {
    EXPECT_EQ(fm.Metrics(Police("Times New Roman", -52, width)).AveCharWidth, std::abs(width));
  }
  int32_t simple = fm.Extent(Police("Times New Roman", -52, 20), "Quillmap").cx;
  int32_t double_ = fm.Extent(Police("Times New Roman", -52, 40), "Quillmap").cx;
  EXPECT_NEAR(double_, 2 * simple, 8);  // one unit of rounding per character
  // The width stretches horizontally only; the height stays that of an unstretched -52 font.
  EXPECT_EQ(fm.Metrics(Police("Times New Roman", -52, 40)).Height, 57);
}

TEST(FontMetrics, HighWindows1252BytesMeasureAsTheirCharacters) {
  FontMetrics fm;
  TLogFont f = Police("Times New Roman", -52);
  EXPECT_EQ(fm.Extent(f, "\xE9").cx, fm.Extent(f, "e").cx);  // é as wide as e
  int32_t euro = fm.Extent(f, "\x80").cx;
  EXPECT_GT(euro, 0);
  EXPECT_NE(euro, fm.Extent(f, "\x81").cx);  // unassigned: the missing-glyph box
}

TEST(FontMetrics, UnknownOrTinyFontsStillMeasure) {
  FontMetrics fm;
  TLogFont inconnue = Police("No Such Face Qx", 16);
  EXPECT_NE(fm.FamilyFor(inconnue), "");
  EXPECT_GT(fm.Extent(inconnue, "Quillmap").cx, 0);
  EXPECT_NEAR(fm.Metrics(inconnue).Height, 16, 1);  // ascent and descent round apart

  // At one pixel, ascent, descent or advances may round to zero, so only negative results are
  // ruled out.
  TTextMetric minuscule = fm.Metrics(Police("Times New Roman", 1, 1));
  EXPECT_GE(minuscule.Height, 0);
  EXPECT_GE(fm.Extent(Police("Times New Roman", -1, 1), "Quillmap").cx, 0);
}

}  // namespace
}  // namespace quillmap
