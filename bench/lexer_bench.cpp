// Throughput of the lexical analyser over whole files: every lexeme to the
// end of the text.
//
//   lexer_bench [--repeat N] [--directives TARGET] [--skip] FILE...
//
// Analyses every file N times (default 5) and reports the best pass:
//   analyser: <bytes> bytes in <seconds> s: <MB/s> MB/s     (MB = 1e6 bytes)
// With --directives, the analyser that evaluates the directives, starting
// from the target's symbols, reads them instead (the line then begins
// "analyser with directives:"). With --skip, the scan's skip (AvanceJusqua)
// goes to the end of each file instead, looking for the implementation's
// uses clause as the unit scan does, which no word of the text is; the
// line then begins "skip:" (or "skip with directives:").

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/conditional_lexer.h"
#include "analysis/lexer.h"
#include "analysis/targets.h"

namespace {

struct Options {
  int repetitions = 5;
  std::string cible;  // --directives: the target whose symbols the reading starts from
  bool saute = false;  // --skip
  std::vector<std::string> fichiers;
};

bool LitOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--repeat" && i + 1 < argc) {
      o.repetitions = std::atoi(argv[++i]);
      if (o.repetitions < 1) return false;
    } else if (a == "--skip") {
      o.saute = true;
    } else if (a == "--directives" && i + 1 < argc) {
      o.cible = argv[++i];
      if (quillmap::TrouveCible(o.cible) == nullptr) return false;
    } else {
      o.fichiers.push_back(a);
    }
  }
  return !o.fichiers.empty();
}

constexpr quillmap::TMotsCles kImplementationUses{quillmap::lxImplementation, quillmap::lxUses};

template <class Analyseur>
void LitTout(Analyseur& analyseur, bool saute) {
  if (saute) {
    while (analyseur.AvanceJusqua(kImplementationUses) != quillmap::lxFinTexte) {
    }
    return;
  }
  while (analyseur.AnalLex() != quillmap::lxFinTexte) {
  }
}

void AnalyseTout(const std::string& fichier, quillmap::TContexteDirectives* directives, bool saute) {
  if (directives) {
    quillmap::TAnalyseurConditionnel analyseur(fichier, *directives);
    LitTout(analyseur, saute);
  } else {
    quillmap::TAnalyseur analyseur(fichier);
    LitTout(analyseur, saute);
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!LitOptions(argc, argv, o)) {
    std::fprintf(stderr, "usage: lexer_bench [--repeat N] [--directives TARGET] [--skip] FILE...\n");
    return 2;
  }
  try {
    std::unique_ptr<quillmap::TContexteDirectives> directives;
    if (!o.cible.empty()) {
      quillmap::TSymboles symboles;
      quillmap::AppliqueCible(*quillmap::TrouveCible(o.cible), symboles);
      directives = std::make_unique<quillmap::TContexteDirectives>(symboles, std::vector<std::string>{});
    }
    std::uintmax_t octets = 0;
    for (const std::string& f : o.fichiers) octets += std::filesystem::file_size(f);
    double meilleur = 0;
    for (int r = 0; r < o.repetitions; ++r) {
      const auto debut = std::chrono::steady_clock::now();
      for (const std::string& f : o.fichiers) AnalyseTout(f, directives.get(), o.saute);
      const std::chrono::duration<double> duree = std::chrono::steady_clock::now() - debut;
      if (r == 0 || duree.count() < meilleur) meilleur = duree.count();
    }
    std::printf("%s%s: %llu bytes in %.6f s: %.1f MB/s\n", o.saute ? "skip" : "analyser",
                directives ? " with directives" : "",
                static_cast<unsigned long long>(octets), meilleur,
                meilleur > 0 ? octets / meilleur / 1e6 : 0.0);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lexer_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
