#pragma once
// The command line of quillmap-cli, parsed without touching anything else.

#include <string>
#include <utility>
#include <vector>

namespace quillmap {

struct CliOptions {
  enum class Action { Aide, Version, Liste, Dessin, Documentation, Cycles, Chemin, Utilisateurs, Export };
  enum class Format { Emf, Svg, Png, Pdf };
  Action action = Action::Aide;
  std::string fichier;                  // as typed (UTF-8)
  // path: FROM and TO; users: NAME (as typed, UTF-8).
  std::vector<std::string> unites;
  std::vector<std::string> localisations;  // -L, in the order given
  std::vector<std::string> unites_de_base; // -B, in the order given
  std::string config;                   // --config, empty when absent
  // Directives: the target compiler (empty: the stored one), the symbols
  // defined and undefined, the include folders (as typed), in the order
  // given; --all-branches drops them all, the stored ones too.
  std::string cible;
  std::vector<std::string> definis;
  std::vector<std::string> indefinis;
  std::vector<std::string> inclusions;
  bool toutes_branches = false;
  // How uses-clause names lead to units: unit scope names and aliases
  // (the name written, the unit meant), in the order given.
  std::vector<std::string> portees;
  std::vector<std::pair<std::string, std::string>> alias;
  // --max-units, --max-locations: the limits of this run's load; 0 for the
  // stored ones.
  int max_unites = 0;
  int max_localisations = 0;
  // A project file's own choices: Lazarus' build mode, Delphi's
  // configuration and platform; empty for the project's defaults.
  std::string mode_compilation;
  std::string configuration;
  std::string plateforme;
  bool verbeux = false;
  // draw
  std::string sortie;  // -o, as typed (draw, doc, export)
  Format format = Format::Emf;
  bool json = false;  // draw, cycles, path, users
  int largeur_png = 0;  // --width; 0: the picture's own size, capped
  // doc: -o (optional, "" for the project's own document name) and the
  // Word form, when --word95 or --word97 chose one over the setting.
  enum class Edition { Reglage, Word95, Word97 };
  Edition edition = Edition::Reglage;
  // cycles: the kind of cycle that makes the exit status 3.
  enum class Echec { Interface, Tous, Aucun };
  Echec echec = Echec::Interface;
  // users: every unit that reaches NAME, not only those that name it.
  bool transitif = false;
  // export: --format, or else -o's extension.
  enum class Graphe { Dot, Graphml, Csv };
  Graphe graphe = Graphe::Dot;
};

// Exit status of `cycles` when a cycle of the kind --fail-on names exists.
inline constexpr int kSortieCycles = 3;
// Exit status of a command that did its work on a load that met a limit
// (units or locations): what it wrote lacks what was left out.
inline constexpr int kSortieIncomplete = 4;

// The book's format by OUT's extension: ".doc", ".odt" or ".pdf" (lower
// case); throws UsageError for any other.
std::string FormatDocument(const std::string& sortie);

// Throws UsageError for a command line that cannot be run.
CliOptions ParseCli(const std::vector<std::string>& args);

struct UsageError {
  std::string message;
};

extern const char* const kUsage;

}  // namespace quillmap
