#pragma once
// How the compiler a load reads the sources as finds a unit's file: the
// names a uses clause's entry stands for, the extensions its source may
// have, the compiled form that tells a unit found without its source, and
// where include files are looked for besides the including file's folder.
// The load takes the rules of the directive options' target (none: the
// program's own, ".PAS" only), so that a compiler's rule is an entry here
// and never another branch of the search.
//
// Every name and extension is one more key of the load's index of folder
// listings (RechercheDossiers): the rules never add a pass over the folders.

#include <string>
#include <utility>
#include <vector>

#include "analysis/conditions.h"

namespace quillmap {

struct TOptionsDirectives;

struct TReglesRecherche {
  // Tried in each folder in this order: Free Pascal looks for NAME.pp
  // before NAME.pas in every folder of its search.
  std::vector<std::string> ExtensionsSources{".PAS"};
  // The compiled unit (".ppu", ".dcu"); empty when a unit without a source
  // is simply not found.
  std::string ExtensionCompilee;
  // Listed in each location besides its PAS, DPR and INC files.
  std::vector<std::string> ExtensionsListees;
  // Free Pascal looks for include files in the current directory (the
  // project's folder) after the including file's folder.
  bool InclusionsDansRepertoireCourant = false;
  TSyntaxeCondition Syntaxe = TSyntaxeCondition::Stricte;
  std::vector<std::string> Portees;                          // unit scope names, in order
  std::vector<std::pair<std::string, std::string>> Alias;  // name written, unit meant

  // The unit names an entry written nom is looked for under, in order:
  // its alias's unit when an alias names it (the first that does), then
  // that name as written, then with each scope name before it. Both
  // compilers try the name as written in every folder before a scoped one.
  std::vector<std::string> Noms(const std::string& nom) const;
  // Whether a load under these rules finds what a load without any finds.
  bool ParDefaut() const;
};

// The rules of the options' target, with their scope names and aliases.
TReglesRecherche ReglesDe(const TOptionsDirectives& options);

}  // namespace quillmap
