#pragma once
// Compiler directives as the conditional scan reads them: the conditional
// symbols in force, what a directive comment says, and the value of an
// {$IF} expression.
//
// Symbols are compared without regard to ASCII case, as both compilers do.
// A symbol may also carry a number (FPC_FULLVERSION, CompilerVersion): a
// value is what an {$IF} expression reads, independently of whether the
// name is a defined symbol (Delphi's CompilerVersion is a constant, not a
// conditional symbol; Free Pascal's FPC_FULLVERSION is both).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmap {

// The symbols in force where every unit's scan begins.
class TSymboles {
 public:
  void Definit(std::string_view nom);
  void Indefinit(std::string_view nom);
  bool EstDefini(std::string_view nom) const;
  // A number an {$IF} expression can read under this name.
  void DonneValeur(std::string_view nom, double valeur);
  std::optional<double> Valeur(std::string_view nom) const;
  // The defined symbols, upper-cased, in byte order.
  std::vector<std::string> Noms() const;

 private:
  std::unordered_set<std::string> definis_;
  std::unordered_map<std::string, double> valeurs_;
};

// The symbols of one unit's scan: those it started with, changed by the
// {$DEFINE} and {$UNDEF} met in the unit and its include files. The start
// symbols are shared by every unit of a load and must outlive this.
class TSymbolesUnite {
 public:
  // The changes in force at some point, frozen, to be taken up again at
  // once (Reprend) wherever the same symbols are to be in force.
  struct TFige {
    std::unordered_map<std::string, bool> changes;
    std::string etat;
  };

  explicit TSymbolesUnite(const TSymboles& depart) : depart_(depart) {}
  void Definit(std::string_view nom);
  void Indefinit(std::string_view nom);
  bool EstDefini(std::string_view nom) const;
  std::optional<double> Valeur(std::string_view nom) const { return depart_.Valeur(nom); }
  // The symbols in force as a text: the same text exactly when the same
  // symbols are defined, whatever the changes that led there.
  const std::string& Etat() const;

  std::shared_ptr<const TFige> Fige() const;
  // The symbols in force become those of fige, which was made from the
  // same start symbols.
  void Reprend(std::shared_ptr<const TFige> fige);

 private:
  void Change(std::string_view nom, bool defini);

  const TSymboles& depart_;
  // Upper-cased name: defined or not; those of changes_ first, then those
  // of fige_.
  std::shared_ptr<const TFige> fige_;
  std::unordered_map<std::string, bool> changes_;
  mutable std::optional<std::string> etat_;  // Etat(), until the next change
};

// Whether a text can name a conditional symbol: a letter or "_", then
// letters, digits and "_".
bool EstNomDeSymbole(std::string_view nom);
// Whether it names a switch for {$IFOPT} ("R+", "I-").
bool EstNomDOption(std::string_view nom);

enum class TypeDirective : uint8_t {
  Aucune,  // a comment, or a directive the scan has no use for ({$mode}, {$R+}, {$I+}...)
  Define,
  Undef,
  Ifdef,
  Ifndef,
  Ifopt,
  If,
  Elseif,
  Else,
  Endif,
  Ifend,
  Include,
};

struct TDirective {
  TypeDirective Type = TypeDirective::Aucune;
  // Define, Undef, Ifdef, Ifndef: the symbol; Ifopt: the switch ("R+");
  // If, Elseif: the expression; Include: the file name, its quotes removed.
  std::string Argument;
};

// Whether a comment lexeme ("{...}" or "(*...*)") begins like a directive:
// an opening followed at once by "$". Cheap: the scan asks it of every
// comment.
inline bool EstDirective(std::string_view commentaire) {
  return (commentaire.size() >= 2 && commentaire[0] == '{' && commentaire[1] == '$') ||
         (commentaire.size() >= 3 && commentaire[0] == '(' && commentaire[1] == '*' && commentaire[2] == '$');
}

// What a comment lexeme says as a directive. "{$I name}" and "{$INCLUDE
// name}" are includes, "{$I+}" and "{$I-}" a switch; a name starting with
// "%" (Free Pascal's {$I %DATE%}) is no file.
TDirective LitDirective(std::string_view commentaire);

// The value of an {$IF} / {$ELSEIF} expression: defined(X), declared(X)
// (always false: the scan knows no declarations), not, and, or, xor,
// parentheses, True, False, numbers, the symbols' values, the comparisons
// = <> < > <= >= and the integer arithmetic + - * div mod. Precedence is
// Pascal's: not, then the multiplying operators and "and", then the adding
// ones and "or", then the comparisons. nullopt when it cannot be evaluated
// (an unknown identifier or function, a type mismatch, a syntax error);
// erreur then says why.
//
// Free Pascal's reading is more lenient, and syntaxe says which to follow:
// it stops at the end of the first whole expression and passes over what
// follows (a stray ")", a word, a comma), and it takes a condition for the
// number 0 or 1 wherever it meets a number, so that the numbers 0 and 1 are
// conditions too. Delphi refuses both, as the strict reading does.
enum class TSyntaxeCondition : uint8_t { Stricte, FreePascal };
std::optional<bool> EvalueCondition(std::string_view expression, const TSymbolesUnite& symboles, std::string* erreur,
                                    TSyntaxeCondition syntaxe = TSyntaxeCondition::Stricte);

}  // namespace quillmap
