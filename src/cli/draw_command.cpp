#include "cli/draw_command.h"

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "cli/list_command.h"
#include "cli/json_text.h"
#include "cli/project_json.h"
#include "model/diagram.h"
#include "platform/emf_writer.h"
#include "platform/files.h"
#include "platform/font_metrics.h"
#include "platform/hooks.h"
#include "platform/metafile.h"
#include "platform/svg_writer.h"
#include "settings/simplification.h"

namespace quillmap {

namespace {

void Ecrit(const TMetafile& mf, FontMetrics& mesure, const CliOptions& options, const std::string& chemin,
           RasterOutput* raster) {
  switch (options.format) {
    case CliOptions::Format::Emf: {
      EmfOptions emf;
      emf.Measurer = &mesure;
      EcritEmf(mf, chemin, emf);
      break;
    }
    case CliOptions::Format::Svg:
      EcritSvg(mf, mesure, chemin);
      break;
    case CliOptions::Format::Png:
      raster->EcritPng(mf, mesure, chemin, options.largeur_png);
      break;
    case CliOptions::Format::Pdf:
      raster->EcritPdf(mf, mesure, chemin);
      break;
  }
}

}  // namespace

bool SortieRaster(const CliOptions& options) {
  return options.action == CliOptions::Action::Dessin &&
         (options.format == CliOptions::Format::Png || options.format == CliOptions::Format::Pdf);
}

int ExecuteDessin(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal,
                  RasterOutput* raster) {
  if (SortieRaster(options) && raster == nullptr) throw std::logic_error("draw: no renderer for PNG or PDF");
  // The output is named relative to where the command started; the load
  // moves the current directory to the project's folder.
  const std::string sortie = std::filesystem::absolute(options.sortie).lexically_normal().string();
  // As for list: the JSON's lookups after the load see the load's folders.
  std::optional<FileSystemSnapshot> instantane;
  if (options.json) instantane.emplace();
  ChargementCli chargement(options, err, terminal);
  if (!chargement.Charge()) return 1;
  ChargeOptionsAeration();

  FontMetrics mesure;
  TMetafile mf(mesure);
  AfficheEtat("Composing diagram's metafile ...");
  TRect zone = ComposeDiagramme(mf);
  Ecrit(mf, mesure, options, sortie, raster);
  AfficheEtat("Ready");
  if (options.json) {
    const TParametresProjet* projet = chargement.projet ? &*chargement.projet : nullptr;
    out << TexteJson(ProjetEnJson(chargement.fichier, chargement.redemarre, zone, projet), 2) << '\n';
    out.flush();
  }
  return out ? 0 : 1;
}

}  // namespace quillmap
