#include "render/band_render.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/metafile.h"
#include "render/gui_app.h"
#include "render/image_render.h"
#include "render/random_picture.h"

namespace quillmap {
namespace {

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
  test::MesureLargeurs mesure_;
};

// Bands of one row put a seam through every line, text, disc and box; the
// sizes scale the picture up, down and unevenly, so that seams fall between
// its units. Every band holds the whole image's pixels.
TEST_F(BandRenderTest, BandsHoldThePixelsOfTheWholeImage) {
  for (uint32_t graine : {1u, 2u, 3u}) {
    TMetafile mf(mesure_);
    test::ImageAuHasard(mf, graine);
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
    test::ImageAuHasard(mf, 4);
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
