#include "render/band_render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/metafile.h"
#include "render/gui_app.h"
#include "render/image_render.h"

namespace quillmap {
namespace {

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

// The rows handed by RenduParBandes, laid out as one image, and how they
// came: every band but the last of the same height, in order, none missing.
struct Recu {
  QImage image;
  std::vector<int> bandes;  // rows of each band
  bool suite = true;        // each band began where the one before ended
};

Recu ParBandes(const TMetafile& mf, TTextMeasurer& mesure, QSize taille, int lignes) {
  Recu r;
  r.image = QImage(taille, QImage::Format_RGB32);
  r.image.fill(Qt::black);
  int attendue = 0;
  EXPECT_TRUE(RenduParBandes(
      mf, mesure, taille, "test",
      [&](const uint32_t* pixels, qsizetype parLigne, int premiere, int n) {
        r.suite = r.suite && premiere == attendue;
        attendue = premiere + n;
        r.bandes.push_back(n);
        for (int y = 0; y < n; ++y) {
          std::memcpy(r.image.scanLine(premiere + y), pixels + y * parLigne, size_t(taille.width()) * 4);
        }
        return true;
      },
      lignes));
  EXPECT_EQ(attendue, taille.height());
  return r;
}

// The first row where the two images differ, -1 when none does.
int PremiereDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 0;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0) return y;
  }
  return -1;
}

class BandRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AssureApplicationGraphique();
  }
  MesureLargeurs mesure_;
};

// Every kind of shape, many of them across any row: boxes of every size,
// small and large discs, texts in every alignment, opaque and transparent,
// coloured and in the fonts' own faces, lines along the axes and slanted
// with the one-pixel pen, and along the rows with a wider one; some half
// off the picture.
void Dessine(TMetafile& mf, uint32_t graine) {
  mf.Width = 400;
  mf.Height = 260;
  std::mt19937 alea(graine);
  const TColor couleurs[] = {RGB(0, 0, 0), RGB(0, 90, 170), RGB(200, 30, 30), RGB(110, 110, 110)};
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

// Bands of one row put a seam through every line, text, disc and box; the
// sizes scale the picture up, down and unevenly, so that seams fall between
// its units. Every band holds the whole image's pixels.
TEST_F(BandRenderTest, BandsHoldThePixelsOfTheWholeImage) {
  for (uint32_t graine : {1u, 2u, 3u}) {
    TMetafile mf(mesure_);
    Dessine(mf, graine);
    for (const QSize taille : {QSize(400, 260), QSize(143, 97), QSize(1013, 611), QSize(400, 900)}) {
      const QImage entiere = RenduImage(mf, mesure_, taille, "test");
      for (const int lignes : {1, 2, 3, 7, 32, 5000}) {
        SCOPED_TRACE(testing::Message() << "picture " << graine << ", " << taille.width() << " x " << taille.height()
                                        << ", bands of " << lignes << " rows");
        const Recu r = ParBandes(mf, mesure_, taille, lignes);
        EXPECT_TRUE(r.suite);
        ASSERT_FALSE(r.bandes.empty());
        const int hauteur = std::min(lignes, taille.height());
        EXPECT_EQ(r.bandes.front(), hauteur);
        EXPECT_EQ(int(r.bandes.size()), (taille.height() + hauteur - 1) / hauteur);
        EXPECT_EQ(PremiereDifference(r.image, entiere), -1);
      }
    }
  }
}

// Cut by a band's edge, a wide pen's line across the rows would come out
// slightly otherwise than on the whole image: a picture that has one is
// drawn whole, its rows handed at once. Along the rows, the same line is cut
// as any other shape.
TEST_F(BandRenderTest, APictureWithAWideLineAcrossTheRowsIsDrawnWhole) {
  struct Cas {
    const char* quoi;
    int32_t x2, y2;
    bool entiere;
  };
  const Cas cas[] = {
      {"down", 60, 230, true},
      {"slanted", 300, 200, true},
      {"along the rows", 350, 40, false},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    TMetafile mf(mesure_);
    Dessine(mf, 4);
    mf.SelectObject(mf.CreatePen(PS_SOLID, 3, RGB(255, 0, 0)));
    mf.MoveTo(60, 40);
    mf.LineTo(c.x2, c.y2);
    const QSize taille(531, 347);
    const Recu r = ParBandes(mf, mesure_, taille, 16);
    EXPECT_EQ(r.bandes.size(), c.entiere ? 1u : 22u);
    EXPECT_EQ(PremiereDifference(r.image, RenduImage(mf, mesure_, taille, "test")), -1);
  }
}

}  // namespace
}  // namespace quillmap
