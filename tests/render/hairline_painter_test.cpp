#include "render/hairline_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPen>
#include <QTransform>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "platform/metafile.h"
#include "render/gui_app.h"
#include "render/image_render.h"
#include "render/qt_canvas.h"
#include "render/random_picture.h"

namespace quillmap {
namespace {

// Every pixel different, so that a blend gone wrong anywhere shows.
QImage Bruit(int largeur, int hauteur, uint32_t graine) {
  QImage img(largeur, hauteur, QImage::Format_RGB32);
  std::mt19937 alea(graine);
  for (int y = 0; y < hauteur; ++y) {
    auto* ligne = reinterpret_cast<uint32_t*>(img.scanLine(y));
    for (int x = 0; x < largeur; ++x) ligne[x] = 0xff000000u | (alea() & 0xffffff);
  }
  return img;
}

// The line as QtCanvas hands it to Qt: GDI's width-0 pen, flat ends.
void TraceQt(QImage& img, QPointF a, QPointF b, QRgb couleur, const QTransform& transform) {
  QPainter painter(&img);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setTransform(transform);
  QPen pen{QColor(couleur)};
  pen.setJoinStyle(Qt::MiterJoin);
  pen.setWidthF(0);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  painter.drawLine(a, b);
}

bool MemesPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return false;
  for (int y = 0; y < a.height(); ++y) {
    if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 4) != 0) return false;
  }
  return true;
}

class HairlinePainterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AssureApplicationGraphique();
  }
};

// Random horizontal and vertical lines over a small noisy image, under
// random scales and offsets: ends on and between pixels, inside, across and
// beyond the edges, shorter than a 64th of a pixel and longer than the image,
// either way round. After each line both images hold the same bytes.
TEST_F(HairlinePainterTest, SetsThePixelsQtSetsForEveryStraightLine) {
  const int largeur = 61, hauteur = 43;
  QImage parQt = Bruit(largeur, hauteur, 7);
  QImage parTraits = parQt.copy();
  HairlinePainter traits(parTraits);
  std::mt19937 alea(2024);
  std::uniform_real_distribution<double> echelles(0.05, 4.0);
  // Positions in pixels, mostly on the image, some off it.
  std::uniform_real_distribution<double> position(-6.0, 70.0);
  auto arrondi = [&](double v) {
    switch (alea() % 4) {
      case 0: return std::floor(v);         // on a pixel's corner
      case 1: return std::floor(v) + 0.5;   // through its centre
      default: return v;
    }
  };
  for (int n = 0; n < 20000; ++n) {
    const bool uniforme = alea() % 3 == 0;
    const double sx = alea() % 5 == 0 ? 1.0 : echelles(alea);
    const double sy = uniforme ? sx : echelles(alea);
    const QTransform transform(sx, 0, 0, sy, arrondi(position(alea)) / 8, arrondi(position(alea)) / 8);
    // The ends chosen on the image, mapped back to logical units.
    const double travers = arrondi(position(alea)), debut = arrondi(position(alea));
    double fin = arrondi(position(alea));
    if (alea() % 6 == 0) fin = debut + (alea() % 2 ? 1 : -1) * std::ldexp(1.0, -int(alea() % 10));
    const bool vertical = alea() % 2 == 0;
    QPointF a = vertical ? QPointF(travers, debut) : QPointF(debut, travers);
    QPointF b = vertical ? QPointF(travers, fin) : QPointF(fin, travers);
    const QTransform inverse = transform.inverted();
    a = inverse.map(a);
    b = inverse.map(b);
    const QRgb couleur = 0xff000000u | (alea() & 0xffffff);

    std::ostringstream cas;
    cas.precision(17);
    cas << "line " << n << ": (" << a.x() << ", " << a.y() << ") to (" << b.x() << ", " << b.y() << "), scale " << sx
        << " x " << sy << ", offset " << transform.dx() << ", " << transform.dy();
    const bool trace = traits.Trace(a, b, couleur, transform);
    if (!trace) {
      // Only what maps onto one point or off the axes is left to Qt.
      const QPointF da = transform.map(a), db = transform.map(b);
      ASSERT_TRUE(da == db || (da.x() != db.x() && da.y() != db.y())) << cas.str();
      TraceQt(parTraits, a, b, couleur, transform);
    }
    TraceQt(parQt, a, b, couleur, transform);
    ASSERT_TRUE(MemesPixels(parQt, parTraits)) << cas.str();
  }
}

TEST_F(HairlinePainterTest, LeavesSlantedLinesPointsAndTurnedPicturesToQt) {
  QImage img = Bruit(20, 20, 3);
  const QImage avant = img.copy();
  HairlinePainter traits(img);
  const QTransform echelle(0.5, 0, 0, 0.5, 0, 0);
  EXPECT_FALSE(traits.Trace({1, 1}, {9, 30}, qRgb(0, 0, 0), echelle)) << "slanted";
  EXPECT_FALSE(traits.Trace({4, 4}, {4, 4}, qRgb(0, 0, 0), echelle)) << "a point";
  QTransform tourne;
  tourne.rotate(30);
  EXPECT_FALSE(traits.Accepte(tourne));
  EXPECT_FALSE(traits.Trace({1, 1}, {1, 15}, qRgb(0, 0, 0), tourne)) << "a turned picture";
  EXPECT_TRUE(MemesPixels(img, avant));
  EXPECT_TRUE(traits.Accepte(echelle));
}

using test::MesureLargeurs;

// A picture of every kind of record, drawn as the PNG and the clipboard draw
// it (the width-0 pen's straight lines by HairlinePainter, the rest by Qt,
// clipped to the image) and by Qt alone: the same bytes, at scales that put
// the lines between pixels.
TEST_F(HairlinePainterTest, AnImageIsDrawnAsQtAloneDrawsIt) {
  MesureLargeurs mesure;
  TMetafile mf(mesure);
  mf.Width = 400;
  mf.Height = 260;
  std::mt19937 alea(11);
  const TColor couleurs[] = {RGB(0, 0, 0), RGB(0, 90, 170), RGB(200, 30, 30), RGB(110, 110, 110)};
  TLogFont police;
  police.Height = -11;
  police.FaceName = "Times New Roman";
  mf.SelectObject(mf.CreateFontIndirect(police));
  for (int n = 0; n < 300; ++n) {
    const TColor c = couleurs[alea() % 4];
    // Now and then a wider pen, which stays with Qt.
    mf.SelectObject(mf.CreatePen(PS_SOLID, alea() % 8 == 0 ? 2 : 0, c));
    mf.SelectObject(mf.CreateSolidBrush(alea() % 2 ? RGB(255, 255, 255) : c));
    const int32_t x = int32_t(alea() % 420) - 10, y = int32_t(alea() % 280) - 10;
    switch (alea() % 5) {
      case 0:
        mf.Rectangle(x, y, x + int32_t(alea() % 90), y + 13);
        break;
      case 1:
        mf.Ellipse(x, y, x + 3, y + 3);
        break;
      case 2:
        mf.SetTextColor(c);
        mf.SetBkMode(alea() % 2 ? OPAQUE : TRANSPARENT);
        mf.TextOut(x, y, "Unit" + std::to_string(n));
        break;
      default:
        mf.MoveTo(x, y);
        mf.LineTo(alea() % 2 ? x : int32_t(alea() % 420), alea() % 2 ? y : int32_t(alea() % 280));
        mf.LineTo(int32_t(alea() % 420), int32_t(alea() % 280));  // slanted, most of the time
        break;
    }
  }
  for (const QSize taille : {QSize(400, 260), QSize(143, 97), QSize(1013, 611)}) {
    SCOPED_TRACE(testing::Message() << taille.width() << " x " << taille.height());
    const QImage image = RenduImage(mf, mesure, taille, "test");
    QImage seulQt(taille, QImage::Format_RGB32);
    seulQt.fill(Qt::white);
    QPainter painter(&seulQt);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    ReplayInto(painter, mf, mesure, QRectF(QPointF(0, 0), QSizeF(taille)));
    painter.end();
    EXPECT_TRUE(MemesPixels(image, seulQt));
  }
}

}  // namespace
}  // namespace quillmap
