#include "render/image_render.h"

#include <sys/mman.h>

#include <QPainter>
#include <QString>
#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "render/hairline_painter.h"
#include "render/qt_canvas.h"

namespace quillmap {

// Rounded: a PNG stores whole dots per metre.
int PointsParMetre(int pixels, double metres) { return std::max(1, int(std::lround(pixels / metres))); }

QSize TailleBornee(QSizeF voulue) {
  double pixels = voulue.width() * voulue.height();
  if (pixels > kPngPixelsMax) {
    double echelle = std::sqrt(kPngPixelsMax / pixels);
    return {std::max(1, int(voulue.width() * echelle)), std::max(1, int(voulue.height() * echelle))};
  }
  return {std::max(1, int(std::lround(voulue.width()))), std::max(1, int(std::lround(voulue.height())))};
}

void PoseTaillePhysique(QImage& img, double largeurM, double hauteurM) {
  img.setDotsPerMeterX(PointsParMetre(img.width(), largeurM));
  img.setDotsPerMeterY(PointsParMetre(img.height(), hauteurM));
}

namespace {

struct MemoireImage {
  void* debut;
  size_t taille;
};

void RendMemoire(void* info) {
  auto* m = static_cast<MemoireImage*>(info);
  ::munmap(m->debut, m->taille);
  delete m;
}

// An image of 16 million pixels is 64 MB of fresh memory: taken from the
// system in huge pages where it gives them, it costs a few dozen faults
// instead of sixteen thousand, each of which clears its page apart.
QImage ImageVierge(QSize taille) {
  const size_t ligne = size_t(std::max(taille.width(), 0)) * 4;
  const size_t octets = ligne * size_t(std::max(taille.height(), 0));
  if (octets >= (size_t(8) << 20)) {
    void* p = ::mmap(nullptr, octets, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p != MAP_FAILED) {
      ::madvise(p, octets, MADV_HUGEPAGE);
      QImage pixels(static_cast<uchar*>(p), taille.width(), taille.height(), qsizetype(ligne), QImage::Format_RGB32,
                    RendMemoire, new MemoireImage{p, octets});
      if (!pixels.isNull()) return pixels;
    }
  }
  return QImage(taille, QImage::Format_RGB32);
}

}  // namespace

QImage RenduImage(const TMetafile& image, TTextMeasurer& mesure, QSize taille, const std::string& echec) {
  QImage pixels = ImageVierge(taille);
  if (pixels.isNull()) {
    throw IoError(echec + ": " +
                  QStringLiteral("not enough memory for a %1 x %2 image")
                      .arg(taille.width())
                      .arg(taille.height())
                      .toStdString());
  }
  pixels.fill(Qt::white);
  HairlinePainter traits(pixels);
  QPainter painter(&pixels);
  // Clipped to the whole image, nothing is clipped away, but Qt's raster
  // engine then draws the one-pixel lines left to it (the boxes' and discs'
  // outlines) straight into the image's pixels instead of through its span
  // buffers: the same pixels, more than twice as fast.
  painter.setClipRect(pixels.rect());
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  ReplayInto(painter, image, mesure, QRectF(QPointF(0, 0), QSizeF(taille)), 0, &traits);
  painter.end();
  return pixels;
}

}  // namespace quillmap
