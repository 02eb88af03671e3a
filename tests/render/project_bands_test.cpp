// The diagrams quillmap-cli draws, of the example and of generated
// projects, drawn a band at a time and whole: the same pixels, the same
// picture in the file.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_main.h"
#include "cli/draw_command.h"
#include "platform/font_metrics.h"
#include "platform/metafile.h"
#include "render/band_render.h"
#include "render/gui_app.h"
#include "render/image_render.h"
#include "render/png_render.h"
#include "render/png_compare.h"
#include "render/png_writer.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

// The first row where the image differs from the rows handed by bands of
// that many rows, -1 when none does.
int PremiereDifference(const TMetafile& mf, TTextMeasurer& mesure, const QImage& entiere, int lignes) {
  int difference = -1;
  RenduParBandes(
      mf, mesure, entiere.size(), "test",
      [&](const uint32_t* pixels, qsizetype parLigne, int premiere, int n) {
        for (int y = 0; y < n && difference < 0; ++y) {
          if (std::memcmp(entiere.constScanLine(premiere + y), pixels + y * parLigne,
                          size_t(entiere.width()) * 4) != 0) {
            difference = premiere + y;
          }
        }
        return difference < 0;
      },
      lignes);
  return difference;
}

// In place of the PNG writer: every diagram the command line would write is
// drawn whole, then by bands, at its own size and at sizes that put the
// seams between its units; the bands of one row cut through every line,
// text, disc and box.
class ParBandesEtEntier : public RasterOutput {
 public:
  void EcritPng(const TMetafile& mf, FontMetrics& mesure, const std::string&, int) override {
    ++dessins;
    const QSizeF propre(std::max(1, mf.Width), std::max(1, mf.Height));
    struct Cas {
      QSize taille;
      int lignes;
    };
    const Cas cas[] = {
        {TailleBornee(propre), 7},
        {TailleBornee(QSizeF(propre.width() * 0.43, propre.height() * 0.31)), 1},
        {TailleBornee(propre * 1.37), 32},
    };
    for (const Cas& c : cas) {
      SCOPED_TRACE(testing::Message() << c.taille.width() << " x " << c.taille.height() << ", bands of " << c.lignes
                                      << " rows");
      QImage entiere = RenduImage(mf, mesure, c.taille, "test");
      EXPECT_EQ(PremiereDifference(mf, mesure, entiere, c.lignes), -1);
      entiere.setDotsPerMeterX(3780);
      entiere.setDotsPerMeterY(3780);
      EXPECT_TRUE(test::MemeImagePng(PngDuDessin(mf, mesure, c.taille, 3780, 3780, "test", 3), OctetsPng(entiere, "test")));
    }
  }
  void EcritPdf(const TMetafile&, FontMetrics&, const std::string&) override { ADD_FAILURE() << "no PDF here"; }

  int dessins = 0;
};

class ProjectBandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    AssureApplicationGraphique();
  }

  // Runs quillmap-cli draw with args in the program's own way.
  int Dessine(std::vector<std::string> args) {
    args.insert(args.begin(), {"quillmap-cli", "draw"});
    args.insert(args.end(), {"-o", dir_.path() + "/diagram.png"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    test::ScopedCurrentDir ici(dir_.path());
    return CliMain(int(args.size()), argv.data(), &raster_);
  }

  test::ScopedConfigDir config_;
  test::ScopedTempDir dir_;
  ParBandesEtEntier raster_;
};

TEST_F(ProjectBandsTest, TheExamplesDiagram) {
  const std::string exemples = std::string(QUILLMAP_SOURCE_DIR) + "/examples";
  EXPECT_EQ(Dessine({exemples + "/demo/Demo.dpr", "-L", exemples + "/lib", "-B", "SysUtils", "-B", "Classes", "-B",
                     "Windows", "-B", "Controls", "-B", "Forms", "-B", "Dialogs", "--config", exemples + "/settings"}),
            0);
  EXPECT_EQ(raster_.dessins, 1);
}

// A hundred units through folders named by in clauses, as the benchmark
// generates them.
TEST_F(ProjectBandsTest, AGeneratedProjectsDiagram) {
  const std::string projet = dir_.path() + "/projet";
  const std::string commande = "python3 '" + std::string(QUILLMAP_SOURCE_DIR) + "/bench/generate_project.py' '" +
                               projet + "' --units 100 --folders 12 --in-clauses >/dev/null";
  ASSERT_EQ(std::system(commande.c_str()), 0) << commande;
  std::vector<std::string> args = {projet + "/BenchProject.dpr"};
  for (const std::string& a : [&] {
         std::vector<std::string> lus;
         std::string texte = test::ReadFile(projet + "/args.txt"), mot;
         for (char c : texte) {
           if (c == '\n' || c == ' ') {
             if (!mot.empty()) lus.push_back(mot);
             mot.clear();
           } else {
             mot += c;
           }
         }
         if (!mot.empty()) lus.push_back(mot);
         return lus;
       }()) {
    args.push_back(a);
  }
  EXPECT_EQ(Dessine(args), 0);
  EXPECT_EQ(raster_.dessins, 1);
}

}  // namespace
}  // namespace quillmap
