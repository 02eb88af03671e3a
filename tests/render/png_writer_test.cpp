#include "render/png_writer.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "render/gui_app.h"
#include "render/readers.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

QImage Image(int largeur, int hauteur, uint32_t graine, bool gris, QImage::Format format = QImage::Format_RGB32) {
  QImage img(largeur, hauteur, format);
  std::mt19937 alea(graine);
  for (int y = 0; y < hauteur; ++y) {
    for (int x = 0; x < largeur; ++x) {
      const uint32_t v = alea();
      const uint32_t g = v & 0xff;
      img.setPixel(x, y, gris ? qRgb(int(g), int(g), int(g)) : qRgba(int(v & 0xff), int(v >> 8 & 0xff),
                                                                       int(v >> 16 & 0xff), int(v >> 24)));
    }
  }
  return img;
}

// Red, green and blue bytes of every pixel, row after row, as a reader
// gives them.
std::string Rgb(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  std::string octets;
  for (int y = 0; y < img.height(); ++y) {
    const auto* ligne = reinterpret_cast<const uint32_t*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      octets += char(qRed(ligne[x]));
      octets += char(qGreen(ligne[x]));
      octets += char(qBlue(ligne[x]));
    }
  }
  return octets;
}

int CompteMorceaux(const QByteArray& png, const char* type) {
  int n = 0;
  for (qsizetype at = 8; at + 8 <= png.size();) {
    const uint32_t longueur = test::GrosBoutiste(png.toStdString(), size_t(at));
    if (std::memcmp(png.constData() + at + 4, type, 4) == 0) ++n;
    at += 12 + qsizetype(longueur);
  }
  return n;
}

class PngWriterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AssureApplicationGraphique();
  }
  test::ScopedTempDir dir_;
};

// Qt and ImageMagick decode the pixels the image holds, whatever its colour
// type, its size against the writer's blocks and chunks, and its format.
TEST_F(PngWriterTest, ReadersDecodeThePixelsOfTheImage) {
  // A single colour among greys, last (red, with green and blue equal) or
  // midway (blue, with red and green equal).
  QImage rougeALaFin = Image(300, 300, 5, true);
  rougeALaFin.setPixel(299, 299, qRgb(200, 30, 30));
  QImage bleuAuMilieu = Image(300, 300, 8, true);
  bleuAuMilieu.setPixel(150, 150, qRgb(30, 30, 200));
  struct Cas {
    const char* quoi;
    QImage image;
    uint8_t type;  // PNG's colour type: 0 grey, 2 red, green and blue
  };
  const Cas cas[] = {
      {"greys", Image(256, 40, 1, true), 0},
      {"colours, over several chunks", Image(600, 200, 2, false), 2},
      {"greys but the last pixel", rougeALaFin, 2},
      {"greys but one pixel midway", bleuAuMilieu, 2},
      {"one pixel", Image(1, 1, 3, true), 0},
      {"a grey row longer than a block", Image(140000, 2, 4, true), 0},
      {"a coloured row longer than a block", Image(50000, 2, 6, false), 2},
      {"with an alpha channel, dropped", Image(50, 50, 7, false, QImage::Format_ARGB32), 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    QImage image = c.image;
    image.setDotsPerMeterX(5904);
    image.setDotsPerMeterY(5900);
    const QByteArray png = OctetsPng(image, "test");
    ASSERT_GT(png.size(), 33);
    EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(uint8_t(png[25]), c.type) << "colour type";
    std::optional<test::PngResolution> dpm = test::ResolutionPng(png.toStdString());
    ASSERT_TRUE(dpm.has_value());
    EXPECT_EQ(dpm->x, 5904u);
    EXPECT_EQ(dpm->y, 5900u);

    const std::string attendu = Rgb(image);
    const QImage parQt = QImage::fromData(png, "PNG");
    ASSERT_EQ(parQt.size(), image.size());
    EXPECT_TRUE(Rgb(parQt) == attendu) << "Qt";
    // Debian's ImageMagick refuses images wider than 16384 pixels.
    if (image.width() <= 16384) {
      const std::string chemin = dir_.path() + "/image.png";
      std::ofstream(chemin, std::ios::binary).write(png.constData(), png.size());
      EXPECT_TRUE(test::PixelsImageMagick(chemin) == attendu) << "ImageMagick";
    }
  }
  EXPECT_GT(CompteMorceaux(OctetsPng(cas[1].image, "test"), "IDAT"), 1);
}

// A diagram's white areas are compressed, not stored: a white image of four
// megapixels (as many bytes in grey) takes a few tens of kilobytes.
TEST_F(PngWriterTest, FlatAreasAreCompressed) {
  QImage blanc(2000, 2000, QImage::Format_RGB32);
  blanc.fill(Qt::white);
  EXPECT_LT(OctetsPng(blanc, "test").size(), 100'000);
}

}  // namespace
}  // namespace quillmap
