// Throughput of the lexical analyser over whole files, as the project load
// uses it: every lexeme to the end of the text.
//
//   lexer_bench [--repeat N] FILE...
//
// Analyses every file N times (default 5) and reports the best pass:
//   analyser: <bytes> bytes in <seconds> s: <MB/s> MB/s     (MB = 1e6 bytes)

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/lexer.h"

namespace {

struct Options {
  int repetitions = 5;
  std::vector<std::string> fichiers;
};

bool LitOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      o.repetitions = std::atoi(argv[++i]);
      if (o.repetitions < 1) return false;
    } else {
      o.fichiers.push_back(a);
    }
  }
  return !o.fichiers.empty();
}

void AnalyseTout(const std::string& fichier) {
  quillmap::TAnalyseur analyseur(fichier);
  while (analyseur.AnalLex() != quillmap::lxFinTexte) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!LitOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: lexer_bench [--repeat N] FILE...\n");
    return 2;
  }
  try {
    std::uintmax_t octets = 0;
    for (const std::string& f : o.fichiers) octets += std::filesystem::file_size(f);
    double meilleur = 0;
    for (int r = 0; r < o.repetitions; ++r) {
      const auto debut = std::chrono::steady_clock::now();
      for (const std::string& f : o.fichiers) AnalyseTout(f);
      const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
      if (r == 0 || duree.count() < meilleur) meilleur = duree.count();
    }
    std::printf("analyser: %llu bytes in %.6f s: %.1f MB/s\n", static_cast<unsigned long long>(octets), meilleur,
                meilleur > 0 ? octets / meilleur / 1e6 : 0.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexer_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
