// Cost of the uses graph's questions on long chains of units, where a
// search that is not linear, or that recursed once per unit, would show.
//
//   graph_bench [--repeat N]
//
// For a chain of 5000 units and one of 50000 (each unit names the next in
// its interface, the last names the first in its implementation: one cycle
// through every unit), prints the best of N runs (default 5), in
// milliseconds of the thread's CPU time, of the work `cycles`, `path`,
// `users --transitive` and `export --format dot` do once the graph is
// built:
//   chain-5000: <ms> ms
//   chain-50000: <ms> ms
// CPU time, not wall time: on a machine whose cores other work keeps busy,
// the long chain would otherwise lose more to waiting than the short one,
// and the figure is how the work grows with the graph.
// The graphs are built outside the timing; the table holds at most 1000
// units, so these graphs are made directly, not loaded.

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "model/graph_export.h"
#include "model/unit_graph.h"

namespace {

using namespace quillmap;

UnitGraph Chaine(int unites) {
  UnitGraph g;
  g.Unites.reserve(size_t(unites));
  for (int i = 0; i < unites; ++i) {
    UnitNode n;
    n.Nom = "Unit" + std::to_string(i);
    n.Fichier = "/project/src/" + n.Nom + ".pas";
    n.Localisation = 0;
    n.Niveau = unites - i;
    n.Trouve = true;
    n.Liens.push_back(i + 1 < unites ? UseEdge{i + 1, UseKind::Interface} : UseEdge{0, UseKind::Implementation});
    g.Unites.push_back(std::move(n));
  }
  return g;
}

// Everything the four commands compute, checked so that none is skipped.
size_t Questions(const UnitGraph& g, const GraphLegend& legende) {
  const int dernier = int(g.Unites.size()) - 1;
  const GraphCycles cycles = TrouveCycles(g);
  const std::optional<UseChain> chemin = CheminLePlusCourt(g, 0, dernier);
  const std::vector<Distance> amont = UtilisateursTransitifs(g, dernier);
  const std::string dot = ExporteDot(g, legende);
  if (cycles.Tous.size() != 1 || !chemin || amont.size() != g.Unites.size()) {
    std::fprintf(stderr, "graph_bench: wrong answer on a chain of %zu units\n", g.Unites.size());
    std::exit(1);
  }
  return dot.size();
}

double MillisecondesCpu(const std::function<void()>& travail) {
  auto maintenant = [] {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
  };
  const double debut = maintenant();
  travail();
  return maintenant() - debut;
}

}  // namespace

int main(int argc, char** argv) {
  int repetitions = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--repeat" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      repetitions = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: graph_bench [--repeat N]\n");
      return 2;
    }
  }
  GraphLegend legende;
  legende.Localisations = {{"/project/src", 0}};
  for (int unites : {5000, 50000}) {
    const UnitGraph g = Chaine(unites);
    double ms = 0;
    for (int r = 0; r < repetitions; ++r) {
      const double essai = MillisecondesCpu([&] { Questions(g, legende); });
      if (r == 0 || essai < ms) ms = essai;
    }
    std::printf("chain-%d: %.3f ms\n", unites, ms);
  }
  return 0;
}
