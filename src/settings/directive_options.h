#pragma once
// Whether the scan reads the sources as a compiler would, and as which: the
// target compiler, the symbols defined and undefined, the include folders.
// The scan evaluates the directives (analysis/conditional_lexer.h) as soon
// as any of them is given; with none, every branch is read and include
// files are not followed.
//
// Stored under the settings' own key "Directives"
// (Software\Brannoch\Quillmap\Directives): "Cible" the target's name (empty:
// none), "Definis" and "Indefinis" the symbols, "Inclusions" the folders,
// each list separated by ";" as the compilers' option fields separate them.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/conditions.h"

namespace quillmap {

struct TOptionsDirectives {
  std::string Cible;                    // a target of analysis/targets.h, or empty
  std::vector<std::string> Definis;     // symbols, or switches for {$IFOPT} ("R+")
  std::vector<std::string> Indefinis;   // symbols taken away from the target's and the defined
  std::vector<std::string> Inclusions;  // folders searched for include files
  // How a uses clause's names lead to units, as Delphi's unit scope names
  // (-NS) and unit aliases (-A) say: never stored, they come with a
  // project or the command line, and apply whatever the target.
  std::vector<std::string> PorteesUnites;
  std::vector<std::pair<std::string, std::string>> AliasUnites;  // the name written, the unit meant

  bool Active() const { return !Cible.empty() || !Definis.empty() || !Indefinis.empty() || !Inclusions.empty(); }
};

// The options in force for the process.
TOptionsDirectives& OptionsDirectives();
// Reads them from the settings store (none when it is closed).
void ChargeOptionsDirectives();
// Writes them; nothing when the store is closed or read-only.
void SauveOptionsDirectives();

// The symbols every source's scan starts with: the target's, then those
// defined, less those undefined. A target that is not known adds nothing.
TSymboles SymbolesDeDepart(const TOptionsDirectives& options);

// Why the options cannot be used ("no target 'x'; the targets are ...",
// "'1X' is not a symbol name"), or empty when they can.
std::string VerifieOptionsDirectives(const TOptionsDirectives& options);

// "A; B;;C" gives A, B, C; and back, "A;B;C".
std::vector<std::string> DecoupeListe(std::string_view texte);
std::string JoinsListe(const std::vector<std::string>& liste);

}  // namespace quillmap
