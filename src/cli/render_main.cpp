// quillmap-render: quillmap-cli's command line with Qt's PNG and PDF writers
// and the word processor's servers (the office module, loaded for a book
// only). quillmap-cli runs it in its own place for those two outputs and for
// the book.

#include "cli/cli_main.h"
#include "platform/font_metrics.h"
#include "render/gui_app.h"
#include "render/image_writers.h"
#include "word/office_module.h"

namespace {

using namespace quillmap;

class QtRaster : public RasterOutput {
 public:
  void EcritPng(const TMetafile& mf, FontMetrics& mesure, const std::string& chemin, int largeur) override {
    AssureApplicationGraphique();
    PngOptions png;
    png.Width = largeur;
    quillmap::EcritPng(mf, mesure, chemin, png);
  }
  void EcritPdf(const TMetafile& mf, FontMetrics& mesure, const std::string& chemin) override {
    AssureApplicationGraphique();
    quillmap::EcritPdf(mf, mesure, chemin);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QtRaster raster;
  EnregistreModuleOffice();
  const int code = CliMain(argc, argv, &raster);
  // The book is written and nobody looks at it here: the office started
  // for it goes.
  TermineModuleOffice();
  return code;
}
