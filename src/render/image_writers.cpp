#include "render/image_writers.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

#include "platform/errors.h"
#include "platform/hooks.h"
#include "render/png_render.h"
#include "render/qt_canvas.h"

namespace quillmap {
namespace {

constexpr double kMargeMm = 10;
constexpr double kMetresParPouce = 0.0254;

IoError Echec(const std::string& chemin, const QString& raison) {
  return IoError("Cannot write " + chemin + ": " + raison.toStdString());
}

// remplit writes the whole content and returns an empty text, or the reason
// it could not. The temporary file goes away unless everything succeeded.
void EcritFichier(const std::string& chemin, const std::function<QString(QSaveFile&)>& remplit) {
  QSaveFile fichier(QFile::decodeName(chemin.c_str()));
  if (!fichier.open(QIODevice::WriteOnly)) throw Echec(chemin, fichier.errorString());
  QString raison = remplit(fichier);
  if (!raison.isEmpty()) {
    fichier.cancelWriting();
    throw Echec(chemin, raison);
  }
  if (!fichier.commit()) throw Echec(chemin, fichier.errorString());
}

QSize TaillePng(const TMetafile& image, const PngOptions& options) {
  double largeur = std::max(1, image.Width);
  double hauteur = std::max(1, image.Height);
  double echelle = options.Width > 0 ? options.Width / largeur : 1.0;
  return TailleBornee(QSizeF(largeur * echelle, hauteur * echelle));
}

double MetresLogiques(int32_t unites) { return std::max(1, unites) / kPixelsLogiquesParPouce * kMetresParPouce; }

}  // namespace

void EcritPng(const TMetafile& image, TTextMeasurer& mesure, const std::string& chemin, const PngOptions& options) {
  QSize taille = TaillePng(image, options);
  if (options.Width > 0 && taille.width() < options.Width) {
    Avertissement(QStringLiteral("A PNG %1 pixels wide would exceed %2 megapixels; writing it %3 x %4 pixels.")
                      .arg(options.Width)
                      .arg(kPngPixelsMax / 1e6)
                      .arg(taille.width())
                      .arg(taille.height())
                      .toStdString());
  }
  // Readers place an image by its stored resolution: a wider image must come
  // out finer, not larger, than the EMF and SVG of the same picture.
  EcritFichier(chemin, [&](QSaveFile& fichier) {
    bool ecrit = true;
    PngDuDessin(image, mesure, taille, PointsParMetre(taille.width(), MetresLogiques(image.Width)),
                PointsParMetre(taille.height(), MetresLogiques(image.Height)), "Cannot write " + chemin,
                [&](const char* octets, size_t n) { ecrit = ecrit && fichier.write(octets, qint64(n)) == qint64(n); });
    return ecrit ? QString() : fichier.errorString();
  });
}

void EcritPdf(const TMetafile& image, TTextMeasurer& mesure, const std::string& chemin) {
  EcritFichier(chemin, [&](QSaveFile& fichier) {
    QPdfWriter pdf(&fichier);
    pdf.setCreator(QStringLiteral("Quillmap"));
    auto orientation = image.Width > image.Height ? QPageLayout::Landscape : QPageLayout::Portrait;
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation,
                                  QMarginsF(kMargeMm, kMargeMm, kMargeMm, kMargeMm), QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&pdf)) return QStringLiteral("cannot start the PDF document");
    // Scaled to the page within its margins, centred, keeping the aspect.
    double largeur = std::max(1, image.Width);
    double hauteur = std::max(1, image.Height);
    double echelle = std::min(pdf.width() / largeur, pdf.height() / hauteur);
    QSizeF taille(largeur * echelle, hauteur * echelle);
    QPointF origine((pdf.width() - taille.width()) / 2, (pdf.height() - taille.height()) / 2);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    ReplayInto(painter, image, mesure, QRectF(origine, taille), TraitMinimalPapier(pdf));
    if (!painter.end()) return QStringLiteral("cannot finish the PDF document");
    return fichier.error() == QFileDevice::NoError ? QString() : fichier.errorString();
  });
}

}  // namespace quillmap
