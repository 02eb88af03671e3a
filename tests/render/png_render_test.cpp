#include "render/png_render.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <cstdlib>

#include "platform/metafile.h"
#include "render/gui_app.h"
#include "render/image_render.h"
#include "render/png_writer.h"
#include "render/png_compare.h"
#include "render/random_picture.h"

namespace quillmap {
namespace {

class PngRenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AssureApplicationGraphique();
  }

  // The file of the whole image, as the clipboard's pixels are drawn.
  QByteArray Entiere(const TMetafile& mf, QSize taille) {
    QImage image = RenduImage(mf, mesure_, taille, "test");
    image.setDotsPerMeterX(kPointsX);
    image.setDotsPerMeterY(kPointsY);
    return OctetsPng(image, "test");
  }

  static constexpr int kPointsX = 3780, kPointsY = 3779;
  test::MesureLargeurs mesure_;
};

// PNG's colour type: 0 grey, 2 red, green and blue.
int TypeCouleur(const QByteArray& png) { return png.size() > 25 ? uint8_t(png[25]) : -1; }

// Drawn a band at a time on one, two or three threads, the file holds the
// whole image's: in colour and in grey, wide, narrow, and tall enough for
// every thread to come round several times.
TEST_F(PngRenderTest, BandsOnAnyNumberOfThreadsMakeTheWholeImagesFile) {
  struct Cas {
    uint32_t graine;
    bool gris;
    QSize taille;
  };
  const Cas cas[] = {
      {1, false, QSize(400, 260)},
      {2, true, QSize(1013, 611)},
      {3, false, QSize(143, 2000)},
      {5, true, QSize(700, 1500)},
  };
  for (const Cas& c : cas) {
    TMetafile mf(mesure_);
    test::ImageAuHasard(mf, c.graine, c.gris);
    const QByteArray attendu = Entiere(mf, c.taille);
    ASSERT_EQ(TypeCouleur(attendu), c.gris ? 0 : 2);
    for (int fils : {1, 2, 3}) {
      SCOPED_TRACE(testing::Message() << "picture " << c.graine << ", " << c.taille.width() << " x "
                                      << c.taille.height() << ", " << fils << " threads");
      EXPECT_TRUE(test::MemeImagePng(PngDuDessin(mf, mesure_, c.taille, kPointsX, kPointsY, "test", fils), attendu));
    }
  }
}

// The colour type is guessed from the picture's colours and the file made
// again when the pixels belie it: a colour drawn only out of sight leaves a
// grey image. A picture drawn whole (a wide line across the rows) makes the
// same picture in its file too.
TEST_F(PngRenderTest, TheFileIsTheWholeImagesWhateverThePicturesColoursOrShapes) {
  struct Cas {
    const char* quoi;
    int32_t x1, y1, x2, y2;
    int largeur;
    TColor couleur;
    int type;
  };
  const Cas cas[] = {
      {"a red line out of sight", -500, -500, -400, -500, 0, RGB(255, 0, 0), 0},
      {"a wide grey line down the picture", 30, 10, 30, 250, 3, RGB(60, 60, 60), 0},
      {"a wide red line down the picture", 30, 10, 30, 250, 3, RGB(255, 0, 0), 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    TMetafile mf(mesure_);
    test::ImageAuHasard(mf, 6, true);
    mf.SelectObject(mf.CreatePen(PS_SOLID, c.largeur, c.couleur));
    mf.MoveTo(c.x1, c.y1);
    mf.LineTo(c.x2, c.y2);
    const QSize taille(611, 397);
    const QByteArray attendu = Entiere(mf, taille);
    EXPECT_EQ(TypeCouleur(attendu), c.type);
    EXPECT_TRUE(test::MemeImagePng(PngDuDessin(mf, mesure_, taille, kPointsX, kPointsY, "test", 2), attendu));
  }
}

}  // namespace
}  // namespace quillmap
