#pragma once
// The load of a project as the diagram window and the command line both run
// it: the file's folder becomes the current directory, the project is built,
// built once more when it found implicit locations, and sorted.

#include <functional>
#include <string>
#include <vector>

namespace quillmap {

struct NomsDeFichier {
  std::string Dossier;    // without a trailing "/", except for the root
  std::string Nom;        // name with its extension
  std::string Base;       // name without its extension
  std::string Extension;  // with its dot; empty when there is none
};

NomsDeFichier DecomposeNom(const std::string& F);

// What a load left out for want of room: the units the table refused
// (MaxUnites of the settings) and the folders the list of locations refused
// (MaxLocalisations), each once, in the order met.
struct TOmissions {
  std::vector<std::string> Unites;
  std::vector<std::string> Dossiers;
  bool Complet() const { return Unites.empty() && Dossiers.empty(); }
};

// Those of the last ChargeEtTrie; none before the first.
const TOmissions& Omissions();

// Loads F and sorts the table. preparation, when given, runs after the
// current directory was changed and before the first build (the command
// line adds its locations and basic units there). When the directive
// options (settings/directive_options.h) ask for it, every scan of the load
// evaluates the directives, and what they met is told in one warning
// before the sort. A limit met is told once, before the sort too: units
// left out through ErreurAvecChoix (Cancel ends the program), folders alone
// through Avertissement, both in one message. Returns whether the build
// restarted for implicit locations. IoError and FatalError go through.
bool ChargeEtTrie(const std::string& F, const std::function<void()>& preparation = {});

}  // namespace quillmap
