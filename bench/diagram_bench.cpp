// Cost of the diagram of a loaded project: composing its metafile (layout
// and drawing, every label fitted to its box) and writing it in each format,
// as `quillmap-cli draw` does.
//
//   diagram_bench [--repeat N] PROJECT [-L DIR]... [-B NAME]...
//
// Loads PROJECT exactly as quillmap-cli does (settings from
// QUILLMAP_CONFIG_DIR, never written), then prints, times in milliseconds:
//   load: <ms> ms, units <n>
//   compose: <ms> ms (cold <ms> ms), records <n>
//   emf: <ms> ms, <bytes> bytes
//   svg: <ms> ms, <bytes> bytes
//   gui: <ms> ms
//   png: <ms> ms, <w>x<h>
// "cold" is the first composition, with a measurer that has measured nothing
// yet: the one the command line pays. Every other figure is the best of N
// runs (default 5): each composition on a fresh metafile with the measurer
// the cold one warmed, each writer over the warm metafile into a temporary
// folder removed at the end. "gui" is the one start of Qt's application that
// PNG needs, outside the PNG figure.

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench_common.h"
#include "cli/cli_options.h"
#include "cli/list_command.h"
#include "model/diagram.h"
#include "model/file_array.h"
#include "platform/emf_writer.h"
#include "platform/errors.h"
#include "platform/font_metrics.h"
#include "platform/metafile.h"
#include "platform/svg_writer.h"
#include "render/gui_app.h"
#include "render/image_writers.h"
#include "settings/simplification.h"

namespace {

using namespace quillmap;

using bench::LitOptionsProjet;
using bench::Meilleur;
using bench::Millisecondes;
using Options = bench::OptionsProjet;

// The picture's size as the file states it: width and height open the IHDR
// chunk, big-endian, right after the 8-byte signature and the chunk header.
std::string TaillePng(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  unsigned char tete[24] = {};
  if (!f.read(reinterpret_cast<char*>(tete), sizeof tete)) return "?x?";
  auto mot = [&](int i) {
    return (uint32_t{tete[i]} << 24) | (uint32_t{tete[i + 1]} << 16) | (uint32_t{tete[i + 2]} << 8) | tete[i + 3];
  };
  return std::to_string(mot(16)) + "x" + std::to_string(mot(20));
}

// A folder of its own for the files written, removed with the object.
class DossierTemporaire {
 public:
  DossierTemporaire() {
    std::string modele = (std::filesystem::temp_directory_path() / "diagram_bench.XXXXXX").string();
    if (!mkdtemp(modele.data())) throw std::runtime_error("cannot create a temporary folder");
    chemin_ = modele;
  }
  ~DossierTemporaire() {
    std::error_code ignore;
    std::filesystem::remove_all(chemin_, ignore);
  }
  std::string Fichier(const std::string& nom) const { return (chemin_ / nom).string(); }

 private:
  std::filesystem::path chemin_;
};

void MesureEcritures(const TMetafile& mf, FontMetrics& mesure, int repetitions) {
  const DossierTemporaire dossier;
  const std::string emf = dossier.Fichier("diagram.emf");
  EmfOptions options_emf;
  options_emf.Measurer = &mesure;
  const double ms_emf = Meilleur(repetitions, [&] { EcritEmf(mf, emf, options_emf); });
  std::printf("emf: %.3f ms, %ju bytes\n", ms_emf, std::filesystem::file_size(emf));

  const std::string svg = dossier.Fichier("diagram.svg");
  const double ms_svg = Meilleur(repetitions, [&] { EcritSvg(mf, mesure, svg); });
  std::printf("svg: %.3f ms, %ju bytes\n", ms_svg, std::filesystem::file_size(svg));

  std::printf("gui: %.3f ms\n", Millisecondes([] { AssureApplicationGraphique(); }));
  const std::string png = dossier.Fichier("diagram.png");
  const double ms_png = Meilleur(repetitions, [&] { EcritPng(mf, mesure, png, PngOptions{}); });
  std::printf("png: %.3f ms, %s\n", ms_png, TaillePng(png).c_str());
}

int Execute(const Options& o) {
  ChargementCli chargement(o.cli, std::cerr, false);
  bool charge = false;
  const double ms_charge = Millisecondes([&] { charge = chargement.Charge(); });
  if (!charge) return 1;
  ChargeOptionsAeration();
  std::printf("load: %.3f ms, units %d\n", ms_charge, Fichiers ? int{Fichiers->Nombre} : 0);

  FontMetrics mesure;
  auto mf = std::make_unique<TMetafile>(mesure);
  const double ms_froid = Millisecondes([&] { ComposeDiagramme(*mf); });
  const size_t enregistrements = mf->Enregistrements().size();
  const double ms_chaud = Meilleur(o.repetitions, [&] {
    mf = std::make_unique<TMetafile>(mesure);
    ComposeDiagramme(*mf);
  });
  if (mf->Enregistrements().size() != enregistrements) {
    std::fprintf(stderr, "diagram_bench: the compositions differ (%zu and %zu records)\n", enregistrements,
                 mf->Enregistrements().size());
    return 1;
  }
  std::printf("compose: %.3f ms (cold %.3f ms), records %zu\n", ms_chaud, ms_froid, enregistrements);
  std::fflush(stdout);
  MesureEcritures(*mf, mesure, o.repetitions);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!LitOptionsProjet(argc, argv, o)) {
    std::fprintf(stderr, "usage: diagram_bench [--repeat N] PROJECT [-L DIR]... [-B NAME]...\n");
    return 2;
  }
  try {
    return Execute(o);
  } catch (const quillmap::FatalError&) {
    return 1;  // the hooks have shown it
  } catch (const std::exception& e) {
    std::fprintf(stderr, "diagram_bench: %s\n", e.what());
    return 1;
  }
}
