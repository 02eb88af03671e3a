#pragma once
// The compilers a scan can read sources as: for each, the conditional
// symbols it defines on its own and the numbers an {$IF} can compare
// (CompilerVersion, FPC_FULLVERSION). The Free Pascal sets are those of Free
// Pascal 3.2.2 for a console program (as `fpc -va` lists them); the Delphi
// sets are Delphi 12 Athens' (VER360, CompilerVersion 36.0) for a GUI
// program.

#include <cstdint>
#include <span>
#include <string_view>

#include "analysis/conditions.h"

namespace quillmap {

struct TValeurCible {
  const char* Nom;
  double Valeur;
};

// Whose rules find the units and read the directives.
enum class TCompilateur : uint8_t { Delphi, FreePascal };

struct TCible {
  const char* Nom;          // "fpc-linux-x64"
  const char* Description;  // "Free Pascal 3.2.2, Linux x86-64"
  std::span<const char* const> Symboles;
  std::span<const TValeurCible> Valeurs;
  TCompilateur Compilateur;
};

// Every target, in the order the user is offered them.
std::span<const TCible> Cibles();
// The target of that name, compared without regard to case; nullptr when
// there is none.
const TCible* TrouveCible(std::string_view nom);
// Defines the target's symbols in symboles and gives its values.
void AppliqueCible(const TCible& cible, TSymboles& symboles);

}  // namespace quillmap
