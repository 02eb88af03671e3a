#include "ui/picture_output.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QMimeData>
#include <QPageLayout>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/emf_writer.h"
#include "platform/errors.h"
#include "platform/svg_writer.h"
#include "render/image_writers.h"
#include "render/qt_canvas.h"
#include "render/readers.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::FakeMeasurer;
using test::ScopedTempDir;

TEST(NomImagePropose, ReplacesTheExtensionOfTheNameOnly) {
  struct Cas {
    const char* fichier;
    const char* attendu;
  };
  for (const Cas& c : {
           Cas{"/w/Unit1.pas", "/w/Unit1.EMF"},
           Cas{"/w/a.b/Unit1.pas", "/w/a.b/Unit1.EMF"},
           Cas{"/w/Demo.dpr", "/w/Demo.EMF"},
           Cas{"/w/Demo.old.dpr", "/w/Demo.old.EMF"},
           Cas{"/w/a.b/Projet", "/w/a.b/Projet.EMF"},
           Cas{"Demo.DPR", "Demo.EMF"},
           Cas{"/w/.hidden", "/w/.hidden.EMF"},
           Cas{"/w/.hidden.dpr", "/w/.hidden.EMF"},
       }) {
    EXPECT_EQ(NomImagePropose(QString::fromUtf8(c.fichier)), QString::fromUtf8(c.attendu)) << c.fichier;
  }
}

TEST(LitCentimetres, TakesPointOrCommaDecimalsAndFallsBackToTen) {
  struct Cas {
    const char* texte;
    double attendu;
  };
  for (const Cas& c : {
           Cas{"12.5", 12.5},  Cas{"8", 8},          Cas{" 7 ", 7},     Cas{"-3", -3},      Cas{"+2.5", 2.5},
           Cas{".5", 0.5},     Cas{"1e9", 1e9},      Cas{"2.5E-1", 0.25},
           // The decimal comma of the locales the program was made for.
           Cas{"12,5", 12.5},  Cas{" 8,25 ", 8.25},  Cas{",5", 0.5},    Cas{"-3,5", -3.5},  Cas{"+2,5", 2.5},
           Cas{"2,5E-1", 0.25},
           // One separator, once: no thousands, no mix.
           Cas{"1,2,5", 10},   Cas{"1.2,5", 10},     Cas{"1,000.5", 10}, Cas{"12,5cm", 10},  Cas{",", 10},
           Cas{"", 10},        Cas{"  ", 10},        Cas{"abc", 10},    Cas{"12cm", 10},    Cas{"1e", 10},
           Cas{"--3", 10},     Cas{"- 3", 10},       Cas{"0x10", 10},   Cas{"nan", 10},     Cas{"inf", 10},
           Cas{"-inf", 10},    Cas{"1e999", 10},
       }) {
    EXPECT_EQ(LitCentimetres(QString::fromUtf8(c.texte)), c.attendu) << '"' << c.texte << '"';
  }
}

TEST(CentimetresValides, AcceptsAboveZeroUpToTheMaximum) {
  EXPECT_TRUE(CentimetresValides(0.001));
  EXPECT_TRUE(CentimetresValides(12.5));
  EXPECT_TRUE(CentimetresValides(kCentimetresMax));
  EXPECT_FALSE(CentimetresValides(0));
  EXPECT_FALSE(CentimetresValides(-3));
  EXPECT_FALSE(CentimetresValides(std::nextafter(kCentimetresMax, 2 * kCentimetresMax)));
  EXPECT_FALSE(CentimetresValides(1e9));
  EXPECT_FALSE(CentimetresValides(std::nan("")));
  EXPECT_FALSE(CentimetresValides(HUGE_VAL));
}

TEST(OrientationABasculer, TurnsOnlyWhenPageAndPictureDisagree) {
  struct Cas {
    int pw, ph, mw, mh;
    bool attendu;
  };
  for (const Cas& c : {
           Cas{800, 1100, 300, 200, true},   // portrait page, wide picture
           Cas{1100, 800, 200, 300, true},   // landscape page, tall picture
           Cas{800, 1100, 200, 300, false},  // both tall
           Cas{1100, 800, 300, 200, false},  // both wide
           Cas{800, 1100, 250, 250, false},  // square picture
           Cas{1100, 800, 250, 250, false},
           Cas{1000, 1000, 300, 200, false},  // square page
           Cas{1000, 1000, 200, 300, false},
       }) {
    EXPECT_EQ(OrientationABasculer(c.pw, c.ph, c.mw, c.mh), c.attendu)
        << c.pw << "x" << c.ph << " page, " << c.mw << "x" << c.mh << " picture";
  }
}

int32_t I32(const QByteArray& s, qsizetype at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return int32_t(v);
}

// The root element of an SVG document, and the document without it.
QString Racine(const QString& svg) {
  qsizetype debut = svg.indexOf(QStringLiteral("<svg"));
  return svg.mid(debut, svg.indexOf(u'>', debut) - debut + 1);
}
QString SansRacine(QString svg) { return svg.remove(Racine(svg)); }

class PictureOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    // A 300 x 200 picture: its right half a red box, the left half empty,
    // and a text, so a rendering shows where the picture lands.
    image_.Width = 300;
    image_.Height = 200;
    HGDIOBJ brosse = image_.CreateSolidBrush(RGB(255, 0, 0));
    image_.SelectObject(brosse);
    image_.SelectObject(image_.GetStockObject(NULL_PEN));
    image_.Rectangle(150, 0, 301, 201);
    TLogFont police;
    police.Height = -16;
    police.FaceName = "Times New Roman";
    HGDIOBJ font = image_.CreateFontIndirect(police);
    image_.SelectObject(font);
    image_.SetBkMode(TRANSPARENT);
    image_.TextOut(160, 90, "Unit1");
    image_.SelectObject(image_.GetStockObject(WHITE_BRUSH));
    image_.SelectObject(image_.GetStockObject(SYSTEM_FONT));
    image_.DeleteObject(brosse);
    image_.DeleteObject(font);
  }

  std::unique_ptr<QMimeData> Copie(double largeurCm, double hauteurCm) {
    return std::unique_ptr<QMimeData>(DonneesPressePapiers(image_, mesure_, largeurCm, hauteurCm));
  }

  FakeMeasurer mesure_;
  TMetafile image_{mesure_};
};

TEST_F(PictureOutputTest, ClipboardCarriesEveryFormatAtThePhysicalSize) {
  std::string avant = image_.Dump();
  auto donnees = Copie(12.5, 8);

  QByteArray emf = donnees->data(QStringLiteral("image/emf"));
  ASSERT_GE(emf.size(), 88);
  EXPECT_EQ(donnees->data(QStringLiteral("image/x-emf")), emf);
  EXPECT_EQ(I32(emf, 0), 1);  // the header record
  EXPECT_EQ(I32(emf, 24), 0);
  EXPECT_EQ(I32(emf, 28), 0);
  EXPECT_EQ(I32(emf, 32), 12500);
  EXPECT_EQ(I32(emf, 36), 8000);

  // Only the root's size changes; the drawing is the writer's own.
  QString svg = QString::fromUtf8(donnees->data(QStringLiteral("image/svg+xml")));
  QString racine = Racine(svg);
  EXPECT_TRUE(racine.contains(QStringLiteral(" width=\"12.5cm\""))) << racine.toStdString();
  EXPECT_TRUE(racine.contains(QStringLiteral(" height=\"8cm\""))) << racine.toStdString();
  EXPECT_TRUE(racine.contains(QStringLiteral(" viewBox=\"0 0 300 200\""))) << racine.toStdString();
  EXPECT_EQ(racine.count(QRegularExpression(QStringLiteral("\\s(width|height|viewBox)="))), 3);
  EXPECT_EQ(SansRacine(svg), SansRacine(QString::fromStdString(SvgTexte(image_, mesure_))));

  // 150 dpi: 12.5 cm = 738.2 px, 8 cm = 472.4 px.
  ASSERT_TRUE(donnees->hasImage());
  QImage png = qvariant_cast<QImage>(donnees->imageData());
  EXPECT_EQ(png.size(), QSize(738, 472));
  QByteArray octets = donnees->data(QStringLiteral("image/png"));
  QImage depuisOctets = QImage::fromData(octets, "PNG");
  EXPECT_EQ(depuisOctets.size(), QSize(738, 472));
  // Tagged with its real resolution, 150 dpi (5906 dots per metre) but for
  // the rounding of whole pixels, so that pasted it measures 12.5 x 8 cm. The
  // image data is encoded by Qt when pasted; the bytes are read here as a
  // PNG reader sees them.
  std::optional<test::PngResolution> dpm = test::ResolutionPng(octets.toStdString());
  ASSERT_TRUE(dpm.has_value()) << "no pHYs chunk in metres";
  EXPECT_EQ(dpm->x, 5904u);  // 738 px / 0.125 m
  EXPECT_EQ(dpm->y, 5900u);  // 472 px / 0.08 m
  EXPECT_EQ(png.dotsPerMeterX(), 5904);
  EXPECT_EQ(png.dotsPerMeterY(), 5900);
  // Stretched over the whole image: white on the left half, red on the right.
  EXPECT_EQ(png.pixelColor(10, 10), QColor(Qt::white));
  EXPECT_EQ(png.pixelColor(360, 10), QColor(Qt::white));
  EXPECT_EQ(png.pixelColor(380, 10), QColor(Qt::red));
  EXPECT_EQ(png.pixelColor(730, 465), QColor(Qt::red));

  EXPECT_EQ(image_.Width, 300);
  EXPECT_EQ(image_.Height, 200);
  EXPECT_EQ(image_.Dump(), avant);
}

TEST_F(PictureOutputTest, FrameIsTruncatedAndPixelsRounded) {
  // 2.54999 cm: 2549.99 hundredths of a millimetre, 150.59 pixels.
  auto donnees = Copie(2.54999, 0.001);
  QByteArray emf = donnees->data(QStringLiteral("image/emf"));
  EXPECT_EQ(I32(emf, 32), 2549);
  EXPECT_EQ(I32(emf, 36), 1);
  EXPECT_EQ(qvariant_cast<QImage>(donnees->imageData()).size(), QSize(151, 1));
}

TEST_F(PictureOutputTest, LargePngIsScaledDownKeepingItsAspect) {
  // 1000 x 10 cm would be 59055 x 591 pixels.
  auto donnees = Copie(kCentimetresMax, 10);
  QSize taille = qvariant_cast<QImage>(donnees->imageData()).size();
  EXPECT_LE(double(taille.width()) * taille.height(), kPngPixelsMax);
  EXPECT_GT(double(taille.width()) * taille.height(), 0.99 * kPngPixelsMax);
  EXPECT_NEAR(double(taille.width()) / taille.height(), 59055.0 / 591, 0.5);
  EXPECT_EQ(I32(donnees->data(QStringLiteral("image/emf")), 32), 1000000);
  // Coarser than 150 dpi, and still 10 m by 10 cm once pasted.
  std::optional<test::PngResolution> dpm =
      test::ResolutionPng(donnees->data(QStringLiteral("image/png")).toStdString());
  ASSERT_TRUE(dpm.has_value());
  EXPECT_NEAR(taille.width() / double(dpm->x), 10.0, 10.0 * 0.5 / dpm->x);
  EXPECT_NEAR(taille.height() / double(dpm->y), 0.1, 0.1 * 0.5 / dpm->y);
}

TEST_F(PictureOutputTest, PrintsOnePdfPageAndTurnsThePage) {
  ScopedTempDir dir;
  QString chemin = QString::fromStdString(dir.path() + "/page.pdf");
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(chemin);
  printer.setPageOrientation(QPageLayout::Portrait);
  QRectF portrait = printer.pageRect(QPrinter::DevicePixel);
  ASSERT_GT(portrait.height(), portrait.width());

  BasculeOrientation(printer);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
  QRectF paysage = printer.pageRect(QPrinter::DevicePixel);
  EXPECT_GT(paysage.width(), paysage.height());
  BasculeOrientation(printer);
  EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

  ImprimeMetafile(printer, image_, mesure_);
  std::string pdf = test::ReadFile(chemin.toStdString());
  ASSERT_GT(pdf.size(), 4u);
  EXPECT_EQ(pdf.substr(0, 4), "%PDF");
}

// A printer draws GDI's one-pixel pen as thin as it can: every line of the
// page is at least kTraitMinimalPoints wide, whatever the printer's
// resolution, also where the page stretches the picture far more one way
// than the other.
TEST_F(PictureOutputTest, PrintedLinesAreNeverThinnerThanAQuarterPoint) {
  struct Cas {
    const char* quoi;
    int32_t largeur;  // of the picture, 100 high, on a portrait page
    int32_t pen;
    QPrinter::PrinterMode mode;
  };
  const Cas cas[] = {
      {"width-0 pens, screen resolution", 300, 0, QPrinter::ScreenResolution},
      {"width-0 pens, high resolution", 300, 0, QPrinter::HighResolution},
      // 30000 units across 190 mm: a 1-unit pen is 0.02 pt wide across,
      // 8 pt along.
      {"a 1-unit pen squeezed across", 30000, 1, QPrinter::HighResolution},
  };
  ScopedTempDir dir;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    TMetafile traits(mesure_);
    traits.Width = c.largeur;
    traits.Height = 100;
    traits.SelectObject(traits.CreatePen(PS_SOLID, c.pen, RGB(0, 0, 0)));
    traits.SelectObject(traits.GetStockObject(NULL_BRUSH));
    traits.Rectangle(10, 10, 290, 90);
    traits.Ellipse(20, 20, 60, 60);
    traits.MoveTo(10, 95);
    traits.LineTo(290, 95);
    traits.MoveTo(150, 0);
    traits.LineTo(150, 100);
    QString chemin = QString::fromStdString(dir.path() + "/traits.pdf");
    QPrinter printer(c.mode);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(chemin);
    printer.setPageOrientation(QPageLayout::Portrait);
    ImprimeMetafile(printer, traits, mesure_);
    std::vector<double> epaisseurs = test::EpaisseursTraits(chemin.toStdString());
    ASSERT_GE(epaisseurs.size(), 4u);
    for (double e : epaisseurs) EXPECT_GE(e, kTraitMinimalPoints - 1e-4);
  }
}

TEST_F(PictureOutputTest, PrinterThatCannotStartThrowsNamingTheFile) {
  ScopedTempDir dir;
  std::string chemin = dir.path() + "/absent/page.pdf";
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(chemin));
  try {
    ImprimeMetafile(printer, image_, mesure_);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(chemin), std::string::npos) << e.what();
  }
  EXPECT_FALSE(std::filesystem::exists(chemin));
}

}  // namespace
}  // namespace quillmap
