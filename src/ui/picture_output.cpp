#include "ui/picture_output.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/emf_writer.h"
#include "platform/errors.h"
#include "platform/svg_writer.h"
#include "render/image_render.h"
#include "render/qt_canvas.h"
#include "ui/print_module.h"

namespace quillmap {
namespace {

constexpr double kCentimetresParDefaut = 10;
constexpr double kPointsParPouce = 150;
constexpr double kCentimetresParPouce = 2.54;
constexpr double kCentimetresParMetre = 100;

// A length in centimetres as SVG writes it: C locale, no trailing zeros.
QByteArray LongueurSvg(double cm) { return QByteArray::number(cm, 'g', 15) + "cm"; }

// Gives the root element the physical size; the viewBox keeps the drawing's
// own units, so readers scale the picture to that size.
QByteArray SvgALaTaille(const TMetafile& image, TTextMeasurer& mesure, double largeurCm, double hauteurCm) {
  QByteArray svg = QByteArray::fromStdString(SvgTexte(image, mesure));
  qsizetype debut = svg.indexOf("<svg");
  if (debut < 0) return svg;
  qsizetype fin = svg.indexOf('>', debut);
  if (fin < 0) return svg;
  QString racine = QString::fromUtf8(svg.mid(debut, fin - debut));
  auto pose = [&racine](const QString& nom, const QByteArray& valeur) {
    QRegularExpression attribut(QStringLiteral("(\\s%1\\s*=\\s*)(\"[^\"]*\"|'[^']*')").arg(nom));
    QString texte = QStringLiteral(" %1=\"%2\"").arg(nom, QString::fromLatin1(valeur));
    QRegularExpressionMatch m = attribut.match(racine);
    if (m.hasMatch()) {
      racine.replace(m.capturedStart(), m.capturedLength(), texte);
    } else {
      racine += texte;
    }
  };
  if (!racine.contains(QRegularExpression(QStringLiteral("\\sviewBox\\s*=")))) {
    pose(QStringLiteral("viewBox"), "0 0 " + QByteArray::number(image.Width) + ' ' + QByteArray::number(image.Height));
  }
  pose(QStringLiteral("width"), LongueurSvg(largeurCm));
  pose(QStringLiteral("height"), LongueurSvg(hauteurCm));
  return svg.left(debut) + racine.toUtf8() + svg.mid(fin);
}

int PixelsA150Dpi(double cm) { return std::max(1, int(std::lround(cm / kCentimetresParPouce * kPointsParPouce))); }

// " to <file>", " on <printer>", or nothing when the printer has neither.
std::string Destination(const QPrinter& printer) {
  const QString fichier = FichierImprimante(printer);
  if (!fichier.isEmpty()) return " to " + fichier.toStdString();
  const QString nom = NomImprimante(printer);
  if (!nom.isEmpty()) return " on " + nom.toStdString();
  return {};
}

}  // namespace

QString NomImagePropose(const QString& fichier) {
  qsizetype debutNom = fichier.lastIndexOf(u'/') + 1;
  qsizetype point = fichier.lastIndexOf(u'.');
  // A leading dot marks a hidden file, not an extension: ".profile" would
  // otherwise become ".EMF", a picture with no name.
  if (point <= debutNom) return fichier + QStringLiteral(".EMF");
  return fichier.left(point) + QStringLiteral(".EMF");
}

double LitCentimetres(const QString& texte) {
  std::string s = texte.trimmed().toStdString();
  // Where the program is at home, a decimal is written with a comma; both
  // separators are taken, one of them once.
  if (std::count(s.begin(), s.end(), ',') == 1 && s.find('.') == std::string::npos) s[s.find(',')] = '.';
  std::string_view v = s;
  // from_chars takes no '+' and would take "inf" and "nan"; only digits or a
  // point may open the number itself.
  bool negatif = false;
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    negatif = v.front() == '-';
    v.remove_prefix(1);
  }
  if (v.empty() || !(std::isdigit(static_cast<unsigned char>(v.front())) || v.front() == '.')) {
    return kCentimetresParDefaut;
  }
  double valeur = 0;
  auto [fin, erreur] = std::from_chars(v.data(), v.data() + v.size(), valeur, std::chars_format::general);
  if (erreur != std::errc() || fin != v.data() + v.size() || !std::isfinite(valeur)) return kCentimetresParDefaut;
  return negatif ? -valeur : valeur;
}

bool CentimetresValides(double cm) { return std::isfinite(cm) && cm > 0 && cm <= kCentimetresMax; }

QMimeData* DonneesPressePapiers(const TMetafile& image, TTextMeasurer& mesure, double largeurCm, double hauteurCm) {
  EmfOptions options;
  options.FrameWidth = static_cast<int32_t>(std::trunc(largeurCm * 1000));
  options.FrameHeight = static_cast<int32_t>(std::trunc(hauteurCm * 1000));
  options.Measurer = &mesure;
  QByteArray emf = QByteArray::fromStdString(EmfBytes(image, options));
  QByteArray svg = SvgALaTaille(image, mesure, largeurCm, hauteurCm);
  // Stretched like the metafile is to its frame: the receiver sees the same
  // proportions whichever format it takes.
  QImage png = RenduImage(image, mesure, TailleBornee(QSizeF(PixelsA150Dpi(largeurCm), PixelsA150Dpi(hauteurCm))),
                          "Cannot copy the picture");
  // Its resolution from its real pixels, fewer than 150 dpi when the cap
  // scaled it down: pasted, it measures the size asked, as the EMF does.
  PoseTaillePhysique(png, largeurCm / kCentimetresParMetre, hauteurCm / kCentimetresParMetre);
  QByteArray pngOctets;
  {
    QBuffer tampon(&pngOctets);
    tampon.open(QIODevice::WriteOnly);
    png.save(&tampon, "PNG");
  }

  auto* donnees = new QMimeData;
  donnees->setData(QStringLiteral("image/emf"), emf);
  donnees->setData(QStringLiteral("image/x-emf"), emf);
  donnees->setData(QStringLiteral("image/svg+xml"), svg);
  donnees->setImageData(png);
  donnees->setData(QStringLiteral("image/png"), pngOctets);
  return donnees;
}

bool OrientationABasculer(int pw, int ph, int32_t mw, int32_t mh) {
  return (ph < pw && mw < mh) || (ph > pw && mw > mh);
}

void BasculeOrientation(QPrinter& printer) {
  printer.setPageOrientation(printer.pageLayout().orientation() == QPageLayout::Portrait ? QPageLayout::Landscape
                                                                                         : QPageLayout::Portrait);
}

IoError ErreurImpression(const QPrinter& printer, const std::string& raison) {
  return IoError("Cannot print" + Destination(printer) + ": " + raison);
}

void CommenceImpression(QPainter& painter, QPrinter& printer) {
  if (painter.begin(&printer)) return;
  if (!FichierImprimante(printer).isEmpty()) throw ErreurImpression(printer, "the file cannot be created");
  if (NomImprimante(printer).isEmpty()) throw ErreurImpression(printer, "no printer is configured");
  throw ErreurImpression(printer, "the printer is not available");
}

void TermineImpression(QPainter& painter, const QPrinter& printer) {
  if (!painter.end()) throw IoError("Cannot finish printing" + Destination(printer));
}

void ImprimeMetafile(QPrinter& printer, const TMetafile& image, TTextMeasurer& mesure) {
  QPainter painter;
  CommenceImpression(painter, printer);
  QRect zone = ZoneImprimable(printer).toRect();
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  // The painter's origin is the printable area's top left corner. Lines keep
  // a thickness that shows on paper.
  ReplayInto(painter, image, mesure, QRectF(0, 0, zone.width(), zone.height()), TraitMinimalPapier(printer));
  TermineImpression(painter, printer);
}

}  // namespace quillmap
