#include "cli/draw_command.h"

#include <filesystem>

#include "cli/list_command.h"
#include "cli/project_json.h"
#include "model/diagram.h"
#include "platform/emf_writer.h"
#include "platform/font_metrics.h"
#include "platform/hooks.h"
#include "platform/metafile.h"
#include "platform/svg_writer.h"
#include "render/gui_app.h"
#include "render/image_writers.h"
#include "settings/simplification.h"

namespace quillmap {

namespace {

void Ecrit(const TMetafile& mf, FontMetrics& mesure, const CliOptions& options, const std::string& chemin) {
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
    case CliOptions::Format::Png: {
      AssureApplicationGraphique();
      PngOptions png;
      png.Width = options.largeur_png;
      EcritPng(mf, mesure, chemin, png);
      break;
    }
    case CliOptions::Format::Pdf:
      AssureApplicationGraphique();
      EcritPdf(mf, mesure, chemin);
      break;
  }
}

}  // namespace

int ExecuteDessin(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  // The output is named relative to where the command started; the load
  // moves the current directory to the project's folder.
  const std::string sortie = std::filesystem::absolute(options.sortie).lexically_normal().string();
  ChargementCli chargement(options, err, terminal);
  if (!chargement.Charge()) return 1;
  ChargeOptionsAeration();

  FontMetrics mesure;
  TMetafile mf(mesure);
  AfficheEtat("Composing diagram's metafile ...");
  TRect zone = ComposeDiagramme(mf);
  Ecrit(mf, mesure, options, sortie);
  AfficheEtat("Ready");
  if (options.json) {
    out << ProjetEnJson(chargement.fichier, chargement.redemarre, zone).dump(2) << '\n';
    out.flush();
  }
  return out ? 0 : 1;
}

}  // namespace quillmap
