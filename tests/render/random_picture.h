#pragma once
// A picture of every kind of shape the diagram draws, placed at random, and
// a measurer of plain proportions: what the band renderer and the PNG
// written from bands are held to the whole image with.

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap::test {

class MesureLargeurs : public TTextMeasurer {
 public:
  TTextMetric Metrics(const TLogFont& f) override {
    int em = std::abs(f.Height);
    TTextMetric m;
    m.Ascent = em * 9 / 10;
    m.Descent = em / 5;
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = m.Height - em;
    m.AveCharWidth = em / 2;
    return m;
  }
  TSize Extent(const TLogFont& f, std::string_view text) override {
    return {int32_t(text.size()) * std::abs(f.Height) * 6 / 10, Metrics(f).Height};
  }
};

// Every kind of shape, many of them across any row: boxes of every size,
// small and large discs, texts in every alignment, opaque and transparent,
// coloured and in the fonts' own faces, lines along the axes and slanted
// with the one-pixel pen, and along the rows with a wider one; some half
// off the picture. gris: in greys only.
inline void ImageAuHasard(TMetafile& mf, uint32_t graine, bool gris = false) {
  mf.Width = 400;
  mf.Height = 260;
  std::mt19937 alea(graine);
  const TColor couleurs[] = {RGB(0, 0, 0), gris ? RGB(90, 90, 90) : RGB(0, 90, 170),
                             gris ? RGB(200, 200, 200) : RGB(200, 30, 30), RGB(110, 110, 110)};
  const uint32_t alignements[] = {TA_LEFT | TA_TOP, TA_CENTER | TA_BASELINE, TA_RIGHT | TA_BOTTOM};
  const char* faces[] = {"Times New Roman", "Arial", "Courier New"};
  for (int n = 0; n < 400; ++n) {
    const TColor c = couleurs[alea() % 4];
    const int largeur = alea() % 8 == 0 ? 2 + int(alea() % 3) : 0;
    mf.SelectObject(mf.CreatePen(alea() % 10 == 0 ? PS_NULL : PS_SOLID, largeur, c));
    mf.SelectObject(alea() % 6 == 0 ? mf.GetStockObject(NULL_BRUSH)
                                    : mf.CreateSolidBrush(alea() % 2 ? RGB(255, 255, 255) : c));
    const int32_t x = int32_t(alea() % 440) - 20, y = int32_t(alea() % 300) - 20;
    switch (alea() % 6) {
      case 0:
        mf.Rectangle(x, y, x + int32_t(alea() % 90), y + int32_t(alea() % 40));
        break;
      case 1: {
        const int32_t r = alea() % 3 == 0 ? int32_t(alea() % 60) : 3;
        mf.Ellipse(x, y, x + r, y + r);
        break;
      }
      case 2: {
        TLogFont police;
        police.Height = -int32_t(4 + alea() % 30);
        police.Width = alea() % 3 == 0 ? int32_t(2 + alea() % 10) : 0;
        police.Weight = alea() % 2 ? 700 : 400;
        police.Italic = alea() % 4 == 0;
        police.Underline = alea() % 5 == 0;
        police.FaceName = faces[alea() % 3];
        const HGDIOBJ h = mf.CreateFontIndirect(police);
        const HGDIOBJ avant = mf.SelectObject(h);
        mf.SetTextColor(c);
        mf.SetBkMode(alea() % 2 ? OPAQUE : TRANSPARENT);
        mf.SetTextAlign(alignements[alea() % 3]);
        mf.TextOut(x, y, alea() % 2 ? "Unit" + std::to_string(n) : "\xc9g\xe9p\xc0j");
        mf.SelectObject(avant);
        mf.DeleteObject(h);
        break;
      }
      case 3:
        // A wide pen's line along the rows is cut by bands as the whole image is.
        mf.MoveTo(x, y);
        mf.LineTo(int32_t(alea() % 440) - 20, y);
        break;
      default:
        mf.SelectObject(mf.CreatePen(PS_SOLID, 0, c));
        mf.MoveTo(x, y);
        mf.LineTo(alea() % 2 ? x : int32_t(alea() % 440) - 20, alea() % 2 ? y : int32_t(alea() % 300) - 20);
        mf.LineTo(int32_t(alea() % 440) - 20, int32_t(alea() % 300) - 20);  // slanted, most of the time
        break;
    }
  }
}

}  // namespace quillmap::test
