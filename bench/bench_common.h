#pragma once
// What the benchmarks of a project share: their command line
// ("[--repeat N] PROJECT [-L DIR]... [-B NAME]...") and their clocks.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "cli/cli_options.h"

namespace quillmap::bench {

struct OptionsProjet {
  int repetitions = 5;
  CliOptions cli;  // the project, its locations and basic units, as quillmap-cli takes them
};

inline bool LitOptionsProjet(int argc, char** argv, OptionsProjet& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      o.repetitions = std::atoi(argv[++i]);
      if (o.repetitions < 1) return false;
    } else if (a == "-L" && i + 1 < argc) {
      o.cli.localisations.push_back(argv[++i]);
    } else if (a == "-B" && i + 1 < argc) {
      o.cli.unites_de_base.push_back(argv[++i]);
    } else if (o.cli.fichier.empty() && !a.starts_with("-")) {
      o.cli.fichier = a;
    } else {
      return false;
    }
  }
  return !o.cli.fichier.empty();
}

inline double Millisecondes(const std::function<void()>& travail) {
  const auto debut = std::chrono::steady_clock::now();
  travail();
  const std::chrono::duration<double, std::milli> duree = std::chrono::steady_clock::now() - debut;
  return duree.count();
}

// The best of repetitions runs.
inline double Meilleur(int repetitions, const std::function<void()>& travail) {
  double meilleur = 0;
  for (int r = 0; r < repetitions; ++r) {
    const double ms = Millisecondes(travail);
    if (r == 0 || ms < meilleur) meilleur = ms;
  }
  return meilleur;
}

}  // namespace quillmap::bench
