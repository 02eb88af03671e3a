// What the diagram window adds to a load: its status panels and the events
// it processes while the project is read.
//
//   window_bench [--repeat N] PROJECT [-L DIR]... [-B NAME]...
//
// Prints, times in milliseconds, each the best of N runs (default 5) taken
// in turn in the same process on the same files:
//   list: <ms> ms                the load of `quillmap-cli list` (its hooks)
//   window: <ms> ms, units <n>   the same load under the window's hooks,
//                                the diagram window shown (offscreen)
//   window-full: <ms> ms         the window's whole command: load, drawing,
//                                picture shown, window back to rest
//   paint: <ms> ms               one paint of the view, fitted to the window
//   paint-zoom-1024: <ms> ms     one paint after ten "Zoom x 2" around the
//                                picture's middle (only the visible part is
//                                drawn, whatever the zoom)
// Settings come from QUILLMAP_CONFIG_DIR, as for quillmap-cli, and are never
// written; the window's files list is never opened (its option is off). Every
// question of the window is answered by script (bench_dialogs.h), each message
// box answered written on stderr: a project that fills the table of locations
// warns at every load, and the warning must not wait for a person. The
// session's autostart folder is a temporary one: the window clears its
// restart entry when it is made, and the user's must stay.

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "bench_common.h"
#include "bench_dialogs.h"
#include "cli/cli_options.h"
#include "cli/list_command.h"
#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "settings/basic_units.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "ui/app_state.h"
#include "ui/diagram_view.h"
#include "ui/diagram_window.h"
#include "ui/gui_hooks.h"

namespace {

using namespace quillmap;

using bench::LitOptionsProjet;
using bench::Millisecondes;
using Options = bench::OptionsProjet;

// The settings as the command line leaves them before its first build: the
// stored ones, then its own locations and basic units.
void PrepareParametres() {
  ReinitialiseParametres();
  ChargeParametres();
  Registre()->SetLectureSeule(true);
}

void AjouteOptions(const Options& o) {
  ChargeLocalisations();
  for (const std::string& l : o.cli.localisations) AjouteLocalisation(-1, ExpandeChemin(Utf8ToCp1252(l)), false);
  for (const std::string& b : o.cli.unites_de_base) {
    if (!UniteDeBaseListee(Utf8ToCp1252(b))) AjouteUniteDeBase(Utf8ToCp1252(b));
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!LitOptionsProjet(argc, argv, o)) {
    std::fprintf(stderr, "usage: window_bench [--repeat N] PROJECT [-L DIR]... [-B NAME]...\n");
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  std::string autostart = (std::filesystem::temp_directory_path() / "window_bench.XXXXXX").string();
  if (mkdtemp(autostart.data()) == nullptr) {
    std::perror("window_bench: temporary folder");
    return 1;
  }
  setenv("XDG_CONFIG_HOME", autostart.c_str(), 1);
  QApplication app(argc, argv);
  bench::TReponsesScriptees reponses;
  const std::string depart = RepertoireCourant();
  const std::string fichier = ExpandeChemin(Utf8ToCp1252(o.cli.fichier));

  double liste = 0, fenetre = 0, complete = 0, peint = 0, zoom = 0;
  int unites = 0;
  for (int r = 0; r < o.repetitions; ++r) {
    ChangeRepertoireCourant(depart);
    std::ostringstream poubelle;
    const double ms_liste = Millisecondes([&] {
      ChargementCli chargement(o.cli, poubelle, false);
      if (!chargement.Charge()) std::exit(1);
    });

    ChangeRepertoireCourant(depart);
    PrepareParametres();
    TfQuillmap f;
    fQuillmap = &f;
    f.Afficherlalistedesfichiers1->setChecked(false);
    f.show();
    QApplication::processEvents();
    GuiHooks hooks;
    const double ms_fenetre = Millisecondes([&] { ChargeEtTrie(fichier, [&] { AjouteOptions(o); }); });
    unites = Fichiers != nullptr ? Fichiers->Nombre : 0;
    LibereProjet();

    ChangeRepertoireCourant(depart);
    PrepareParametres();
    AjouteOptions(o);
    f.NomFichier = QString::fromStdString(Cp1252ToUtf8(fichier));
    const double ms_complete = Millisecondes([&] { f.ChargeDiagramme(); });
    const double ms_peint = Millisecondes([&] { f.Image->viewport()->repaint(); });
    f.PointZoom = QPoint(int(f.Image->Largeur() / 2), int(f.Image->Hauteur() / 2));
    for (int i = 0; i < 10; ++i) f.x21Click();
    const double ms_zoom = Millisecondes([&] { f.Image->viewport()->repaint(); });
    LibereProjet();
    fQuillmap = nullptr;

    if (r == 0 || ms_liste < liste) liste = ms_liste;
    if (r == 0 || ms_fenetre < fenetre) fenetre = ms_fenetre;
    if (r == 0 || ms_complete < complete) complete = ms_complete;
    if (r == 0 || ms_peint < peint) peint = ms_peint;
    if (r == 0 || ms_zoom < zoom) zoom = ms_zoom;
  }
  std::printf("list: %.3f ms\n", liste);
  std::printf("window: %.3f ms, units %d\n", fenetre, unites);
  std::printf("window-full: %.3f ms\n", complete);
  std::printf("paint: %.3f ms\n", peint);
  std::printf("paint-zoom-1024: %.3f ms\n", zoom);
  std::error_code ignore;
  std::filesystem::remove_all(autostart, ignore);
  return 0;
}
