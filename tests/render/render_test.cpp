#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/emf_writer.h"
#include "platform/errors.h"
#include "platform/metafile.h"
#include "platform/svg_writer.h"
#include "render/gui_app.h"
#include "render/image_writers.h"
#include "render/qt_canvas.h"
#include "render/readers.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

// Liberation Sans proportions for height and baseline; widths of one em a
// character, a third wider than the face's own, so that text drawn at its
// natural width instead of the measured one shows.
class MesureFictive : public TTextMeasurer {
 public:
  TTextMetric Metrics(const TLogFont& f) override {
    int em = std::abs(f.Height);
    TTextMetric m;
    m.Ascent = int(std::lround(em * 0.905));
    m.Descent = int(std::lround(em * 0.212));
    m.Height = m.Ascent + m.Descent;
    m.InternalLeading = m.Height - em;
    m.AveCharWidth = em / 2;
    return m;
  }
  TSize Extent(const TLogFont& f, std::string_view text) override {
    return {int32_t(text.size()) * std::abs(f.Height), Metrics(f).Height};
  }
};

constexpr int kEm = 24;

void ChoisitPolice(TMetafile& mf) {
  TLogFont f;
  f.Height = -kEm;
  f.FaceName = "Arial";
  mf.SelectObject(mf.CreateFontIndirect(f));
  mf.SetBkMode(TRANSPARENT);
  mf.SetTextColor(RGB(0, 0, 0));
}

// A framed white box, a blue disc, a line under both, a text beside the disc.
void Dessine(TMetafile& mf) {
  mf.Width = 300;
  mf.Height = 150;
  mf.SelectObject(mf.CreatePen(PS_SOLID, 0, RGB(255, 0, 0)));
  mf.SelectObject(mf.CreateSolidBrush(RGB(255, 255, 255)));
  mf.Rectangle(10, 10, 110, 70);
  mf.SelectObject(mf.CreatePen(PS_SOLID, 0, RGB(0, 0, 255)));
  mf.SelectObject(mf.CreateSolidBrush(RGB(0, 0, 255)));
  mf.Ellipse(150, 20, 210, 80);
  mf.SelectObject(mf.GetStockObject(BLACK_PEN));
  mf.MoveTo(10, 100);
  mf.LineTo(290, 100);
  ChoisitPolice(mf);
  mf.TextOut(150, 110, "HH");
}

struct Encre {
  int gauche = 1 << 30, haut = 1 << 30, droite = -1, bas = -1;
};

// The smallest box holding every dark pixel of the area.
Encre EncreDans(const QImage& img, QRect zone) {
  Encre e;
  zone = zone.intersected(img.rect());
  for (int y = zone.top(); y <= zone.bottom(); ++y) {
    for (int x = zone.left(); x <= zone.right(); ++x) {
      if (qGray(img.pixel(x, y)) >= 128) continue;
      e.gauche = std::min(e.gauche, x);
      e.droite = std::max(e.droite, x);
      e.haut = std::min(e.haut, y);
      e.bas = std::max(e.bas, y);
    }
  }
  return e;
}

class RenderTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AssureApplicationGraphique();
  }

  QImage Rendu(const TMetafile& mf, const PngOptions& options = {}) {
    std::string chemin = dir_.path() + "/rendu.png";
    EcritPng(mf, mesure_, chemin, options);
    return QImage(QString::fromStdString(chemin)).convertToFormat(QImage::Format_RGB32);
  }

  MesureFictive mesure_;
  test::ScopedTempDir dir_;
};

TEST_F(RenderTest, PngShowsEachShapeWhereGdiPutsIt) {
  TMetafile mf(mesure_);
  Dessine(mf);
  QImage img = Rendu(mf);
  ASSERT_EQ(img.size(), QSize(300, 150));

  const QRgb rouge = qRgb(255, 0, 0), bleu = qRgb(0, 0, 255), noir = qRgb(0, 0, 0), blanc = qRgb(255, 255, 255);
  struct Cas {
    int x, y;
    QRgb attendu;
    const char* quoi;
  };
  const Cas cas[] = {
      {10, 40, rouge, "left edge"},           {109, 40, rouge, "right edge, inside the box"},
      {60, 10, rouge, "top edge"},            {60, 69, rouge, "bottom edge, inside the box"},
      {110, 40, blanc, "right of the box"},   {60, 70, blanc, "below the box"},
      {11, 40, blanc, "fill, next to edge"},  {60, 40, blanc, "fill"},
      {180, 50, bleu, "disc's centre"},       {100, 100, noir, "line"},
      {100, 101, blanc, "under the line"},    {289, 100, noir, "line's last pixel"},
      {290, 100, blanc, "line's end point"},  {5, 5, blanc, "background"},
  };
  for (const Cas& c : cas) {
    QRgb p = img.pixel(c.x, c.y);
    EXPECT_NEAR(qRed(p), qRed(c.attendu), 40) << c.quoi;
    EXPECT_NEAR(qGreen(p), qGreen(c.attendu), 40) << c.quoi;
    EXPECT_NEAR(qBlue(p), qBlue(c.attendu), 40) << c.quoi;
  }
  Encre texte = EncreDans(img, QRect(150, 110, 2 * kEm, kEm + 4));
  EXPECT_GE(texte.droite, texte.gauche) << "no dark pixel where the text goes";
}

// "HH" stands on the baseline and spans nearly all of its measured width.
TEST_F(RenderTest, TextFillsItsMeasuredBoxAtEachAlignment) {
  const int x = 100, y = 60;
  TTextMetric m = mesure_.Metrics(TLogFont{.Height = -kEm});
  const int cx = 2 * kEm;
  struct Cas {
    uint32_t align;
    int gauche, ligne;
  };
  const Cas cas[] = {
      {TA_LEFT | TA_TOP, x, y + m.Ascent},
      {TA_CENTER | TA_BASELINE, x - cx / 2, y},
      {TA_RIGHT | TA_BOTTOM, x - cx, y - m.Descent},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.align);
    TMetafile mf(mesure_);
    mf.Width = 200;
    mf.Height = 120;
    ChoisitPolice(mf);
    mf.SetTextAlign(c.align);
    mf.TextOut(x, y, "HH");
    Encre e = EncreDans(Rendu(mf), QRect(0, 0, 200, 120));
    EXPECT_GE(e.gauche, c.gauche - 1);
    EXPECT_LE(e.droite, c.gauche + cx + 1);
    EXPECT_GE(e.droite - e.gauche + 1, cx * 8 / 10);
    EXPECT_NEAR(e.bas, c.ligne - 1, 1);
    EXPECT_GE(e.haut, c.ligne - m.Ascent);
  }
}

TEST_F(RenderTest, PngSizeFollowsTheWidthAskedWithinTheCap) {
  struct Cas {
    int32_t largeur, hauteur;
    int demande;
    QSize attendue;
  };
  const Cas cas[] = {
      {300, 150, 0, {300, 150}},
      {300, 150, 120, {120, 60}},
      {50000, 40000, 0, {4472, 3577}},
      {400, 300, 100000, {4618, 3464}},
  };
  test::ScriptedHooks hooks;  // the cut width's warning is checked below
  for (const Cas& c : cas) {
    TMetafile mf(mesure_);
    Dessine(mf);
    mf.Width = c.largeur;
    mf.Height = c.hauteur;
    std::string chemin = dir_.path() + "/taille.png";
    EcritPng(mf, mesure_, chemin, PngOptions{c.demande});
    EXPECT_EQ(QImageReader(QString::fromStdString(chemin)).size(), c.attendue) << c.largeur << "x" << c.hauteur;
    EXPECT_LE(c.attendue.width() * c.attendue.height(), kPngPixelsMax);
  }
}

int32_t I32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return int32_t(v);
}

// A PNG, whatever its width in pixels, measures what the EMF's frame and the
// SVG's size say the picture measures: readers place it by its resolution.
// A width the pixel cap cuts down is told; the diagram's own size, capped
// as documented, is not.
TEST_F(RenderTest, PngHasThePhysicalSizeOfTheEmfAndSvgAndTellsACutWidth) {
  struct Cas {
    int32_t largeur, hauteur;
    int demande;
    const char* avertissement;  // empty: none
  };
  const Cas cas[] = {
      {300, 150, 0, ""},
      {300, 150, 120, ""},
      {300, 150, 3000, ""},
      {50000, 40000, 0, ""},
      {400, 300, 100000, "A PNG 100000 pixels wide would exceed 16 megapixels; writing it 4618 x 3464 pixels."},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(testing::Message() << c.largeur << "x" << c.hauteur << ", width " << c.demande);
    TMetafile mf(mesure_);
    Dessine(mf);
    mf.Width = c.largeur;
    mf.Height = c.hauteur;
    test::ScriptedHooks hooks;
    std::string chemin = dir_.path() + "/taille.png";
    EcritPng(mf, mesure_, chemin, PngOptions{c.demande});
    if (*c.avertissement) {
      EXPECT_EQ(hooks.avertissements, std::vector<std::string>{c.avertissement});
    } else {
      EXPECT_TRUE(hooks.avertissements.empty()) << hooks.avertissements.front();
    }

    std::string png = test::ReadFile(chemin);
    std::optional<test::PngResolution> dpm = test::ResolutionPng(png);
    ASSERT_TRUE(dpm.has_value()) << "no pHYs chunk in metres";
    QSize pixels = QImageReader(QString::fromStdString(chemin)).size();
    double largeurM = pixels.width() / double(dpm->x), hauteurM = pixels.height() / double(dpm->y);
    // A whole number of dots per metre: half a dot of error at most.
    auto ecart = [](double metres, uint32_t parMetre) { return metres * 0.5 / parMetre + 1e-5; };

    std::string emf = EmfBytes(mf);
    EXPECT_NEAR(largeurM, (I32(emf, 32) - I32(emf, 24)) / 1e5, ecart(largeurM, dpm->x)) << "EMF frame's width";
    EXPECT_NEAR(hauteurM, (I32(emf, 36) - I32(emf, 28)) / 1e5, ecart(hauteurM, dpm->y)) << "EMF frame's height";
    // The SVG's size is in CSS pixels, 96 to the inch.
    std::string svg = SvgTexte(mf, mesure_);
    double w = 0, h = 0;
    size_t racine = svg.find("<svg");
    ASSERT_NE(racine, std::string::npos);
    ASSERT_EQ(std::sscanf(svg.c_str() + svg.find(" width=", racine), " width=\"%lf\" height=\"%lf\"", &w, &h), 2);
    EXPECT_NEAR(largeurM, w / 96 * 0.0254, ecart(largeurM, dpm->x)) << "SVG's width";
    EXPECT_NEAR(hauteurM, h / 96 * 0.0254, ecart(hauteurM, dpm->y)) << "SVG's height";
  }
}

TEST_F(RenderTest, PdfIsOneCompleteVectorPageOrientedByAspect) {
  TMetafile mf(mesure_);
  Dessine(mf);
  std::string chemin = dir_.path() + "/dessin.pdf";
  EcritPdf(mf, mesure_, chemin);
  std::string pdf = test::ReadFile(chemin);
  EXPECT_EQ(pdf.substr(0, 4), "%PDF");
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - 16), std::string::npos);
  EXPECT_NE(pdf.find("/Type /Font"), std::string::npos) << "text drawn as text";
  size_t boite = pdf.find("/MediaBox [");
  ASSERT_NE(boite, std::string::npos);
  double x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(pdf.c_str() + boite, "/MediaBox [%lf %lf %lf %lf", &x0, &y0, &x1, &y1), 4);
  EXPECT_GT(x1 - x0, y1 - y0) << "a wide picture gets a landscape page";
}

// GDI's one-pixel pen would be a hairline on paper: every line of the PDF is
// at least kTraitMinimalPoints wide, and a thick pen keeps its own width.
TEST_F(RenderTest, PdfLinesAreNeverThinnerThanAQuarterPoint) {
  struct Cas {
    const char* quoi;
    int32_t largeur, hauteur;  // of the picture; the page holds it at its aspect
    int32_t pen;               // logical units
    double plusEpais;          // the thickest line expected, in points, at least
  };
  const Cas cas[] = {
      {"width-0 pens", 300, 150, 0, 0.25},
      {"a thick pen", 300, 150, 20, 40},
      // 1 unit of 30000 on a page 277 mm wide: 0.03 pt.
      {"a thin pen on a huge picture", 30000, 15000, 1, 0.25},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    TMetafile mf(mesure_);
    Dessine(mf);
    mf.SelectObject(mf.CreatePen(PS_SOLID, c.pen, RGB(0, 128, 0)));
    mf.SelectObject(mf.GetStockObject(NULL_BRUSH));
    mf.Rectangle(20, 20, 280, 130);
    mf.Width = c.largeur;
    mf.Height = c.hauteur;
    std::string chemin = dir_.path() + "/traits.pdf";
    EcritPdf(mf, mesure_, chemin);
    std::vector<double> traits = test::EpaisseursTraits(chemin);
    // Dessine's box, disc and line, and the rectangle above.
    ASSERT_GE(traits.size(), 4u);
    EXPECT_GE(*std::min_element(traits.begin(), traits.end()), kTraitMinimalPoints - 1e-4);
    EXPECT_GE(*std::max_element(traits.begin(), traits.end()), c.plusEpais - 1e-4);
  }
}

TEST_F(RenderTest, WritingIntoAMissingFolderThrowsAndLeavesNothing) {
  TMetafile mf(mesure_);
  Dessine(mf);
  const std::string dossier = dir_.path() + "/absent";
  const std::function<void(const std::string&)> ecrivains[] = {
      [&](const std::string& c) { EcritPng(mf, mesure_, c, {}); },
      [&](const std::string& c) { EcritPdf(mf, mesure_, c); },
  };
  for (const auto& ecrit : ecrivains) {
    const std::string chemin = dossier + "/dessin";
    try {
      ecrit(chemin);
      ADD_FAILURE() << "no IoError";
    } catch (const IoError& e) {
      EXPECT_NE(std::string(e.what()).find(chemin), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dossier));
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

}  // namespace
}  // namespace quillmap
