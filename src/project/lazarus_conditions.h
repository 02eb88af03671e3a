#pragma once
// The build conditionals of Lazarus' compiler options (the Conditionals
// element): a small Pascal-like script the IDE runs before each compilation
// to add to the options, for instance
//
//   if SrcOS<>'win' then
//     UnitPath := 'nonwin32';
//
// What is understood: if/then/else, begin/end, ";", ":=" and "+=", the
// operators not, and, or, xor, =, <>, <, >, <=, >=, +, -, parentheses,
// strings ('...', '' inside, #65), whole numbers (decimal and $hex), the
// functions defined(), undefined(), string(), integer(), int64(),
// GetIDEValue(), GetEnv(), GetProjValue() and the procedure Undefine().
// Names are compared without regard to ASCII case. A variable that was
// never set is "undefined" and reads as the empty string.

#include <map>
#include <optional>
#include <string>

namespace quillmap {

// Variables by upper-cased name: those given to the script and those it sets.
using TVariablesConditions = std::map<std::string, std::string>;

struct TResultatConditions {
  TVariablesConditions Variables;  // after the script ran
  std::string Erreur;              // empty when the script ran to its end
  long Ligne = 0;                  // of the error, from 1 in the script
};

// What the IDE answers to GetIDEValue(NAME) (OS, CPU, SrcOS, SrcOS2,
// LCLWidgetType: the machine's own) and GetEnv(NAME).
struct TEnvironnementConditions {
  TVariablesConditions ValeursIde;  // by upper-cased name
  TVariablesConditions Environnement;
  std::string VersionFpcComplete = "30202";  // GetProjValue('FPC_FULLVERSION')
};

// Runs script on variables. A script the IDE would refuse stops at the fault:
// Erreur says what, and the variables are those set before it.
TResultatConditions ExecuteConditions(const std::string& script, TVariablesConditions variables,
                                      const TEnvironnementConditions& environnement);

}  // namespace quillmap
