#include "analysis/conditions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/encoding.h"

namespace quillmap {

namespace {

bool EstLettre(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool EstChiffre(char c) { return c >= '0' && c <= '9'; }
bool EstBlanc(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SansBlancs(std::string_view s) {
  while (!s.empty() && EstBlanc(s.front())) s.remove_prefix(1);
  while (!s.empty() && EstBlanc(s.back())) s.remove_suffix(1);
  return s;
}

// The identifier at the start of s (after blanks), or empty.
std::string_view Identificateur(std::string_view s) {
  s = SansBlancs(s);
  std::size_t n = 0;
  if (!s.empty() && EstLettre(s[0])) {
    while (n < s.size() && (EstLettre(s[n]) || EstChiffre(s[n]))) ++n;
  }
  return s.substr(0, n);
}

// The first word of s, up to a blank.
std::string_view PremierMot(std::string_view s) {
  s = SansBlancs(s);
  std::size_t n = 0;
  while (n < s.size() && !EstBlanc(s[n])) ++n;
  return s.substr(0, n);
}

// An include's file name: quoted, to its closing quote (a name with blanks);
// otherwise up to the first blank.
std::string NomInclus(std::string_view s) {
  s = SansBlancs(s);
  if (!s.empty() && s[0] == '\'') {
    std::size_t fin = s.find('\'', 1);
    return std::string(s.substr(1, fin == std::string_view::npos ? std::string_view::npos : fin - 1));
  }
  return std::string(PremierMot(s));
}

// The scan meets many directives: the names are compared by length first.
constexpr struct {
  std::string_view nom;
  TypeDirective type;
} kDirectives[] = {
    {"DEFINE", TypeDirective::Define}, {"UNDEF", TypeDirective::Undef},   {"IFDEF", TypeDirective::Ifdef},
    {"IFNDEF", TypeDirective::Ifndef}, {"IFOPT", TypeDirective::Ifopt},   {"IF", TypeDirective::If},
    {"ELSEIF", TypeDirective::Elseif}, {"ELSE", TypeDirective::Else},     {"ENDIF", TypeDirective::Endif},
    {"IFEND", TypeDirective::Ifend},   {"I", TypeDirective::Include},     {"INCLUDE", TypeDirective::Include},
};

}  // namespace

// ---------------------------------------------------------------------------

void TSymboles::Definit(std::string_view nom) { definis_.insert(MajusculesAscii(nom)); }

void TSymboles::Indefinit(std::string_view nom) { definis_.erase(MajusculesAscii(nom)); }

bool TSymboles::EstDefini(std::string_view nom) const { return definis_.count(MajusculesAscii(nom)) != 0; }

void TSymboles::DonneValeur(std::string_view nom, double valeur) { valeurs_[MajusculesAscii(nom)] = valeur; }

std::optional<double> TSymboles::Valeur(std::string_view nom) const {
  auto it = valeurs_.find(MajusculesAscii(nom));
  if (it == valeurs_.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> TSymboles::Noms() const {
  std::vector<std::string> noms(definis_.begin(), definis_.end());
  std::sort(noms.begin(), noms.end());
  return noms;
}

void TSymbolesUnite::Definit(std::string_view nom) { Change(nom, true); }

void TSymbolesUnite::Indefinit(std::string_view nom) { Change(nom, false); }

void TSymbolesUnite::Change(std::string_view nom, bool defini) {
  changes_[MajusculesAscii(nom)] = defini;
  etat_.reset();
}

bool TSymbolesUnite::EstDefini(std::string_view nom) const {
  const std::string cle = MajusculesAscii(nom);
  if (auto it = changes_.find(cle); it != changes_.end()) return it->second;
  if (fige_) {
    if (auto it = fige_->changes.find(cle); it != fige_->changes.end()) return it->second;
  }
  return depart_.EstDefini(cle);
}

// Only the changes that change something, in byte order: the start symbols
// are the load's, the same for every unit.
const std::string& TSymbolesUnite::Etat() const {
  if (etat_) return *etat_;
  std::vector<std::pair<std::string_view, bool>> effectifs;
  auto retient = [&](const std::string& nom, bool defini) {
    if (defini != depart_.EstDefini(nom)) effectifs.emplace_back(nom, defini);
  };
  for (const auto& [nom, defini] : changes_) retient(nom, defini);
  if (fige_) {
    for (const auto& [nom, defini] : fige_->changes) {
      if (!changes_.count(nom)) retient(nom, defini);
    }
  }
  std::sort(effectifs.begin(), effectifs.end());
  std::string etat;
  for (const auto& [nom, defini] : effectifs) {
    etat += defini ? '+' : '-';
    etat += nom;
    etat += ' ';
  }
  return etat_.emplace(std::move(etat));
}

std::shared_ptr<const TSymbolesUnite::TFige> TSymbolesUnite::Fige() const {
  auto fige = std::make_shared<TFige>();
  if (fige_) fige->changes = fige_->changes;
  for (const auto& [nom, defini] : changes_) fige->changes[nom] = defini;
  fige->etat = Etat();
  return fige;
}

void TSymbolesUnite::Reprend(std::shared_ptr<const TFige> fige) {
  changes_.clear();
  etat_ = fige->etat;
  fige_ = std::move(fige);
}

bool EstNomDeSymbole(std::string_view nom) { return !nom.empty() && Identificateur(nom).size() == nom.size(); }

bool EstNomDOption(std::string_view nom) {
  return nom.size() == 2 && EstLettre(nom[0]) && nom[0] != '_' && (nom[1] == '+' || nom[1] == '-');
}

// ---------------------------------------------------------------------------

TDirective LitDirective(std::string_view texte) {
  // The text between the opening "{$" or "(*$" and the closing "}" or "*)",
  // which a comment still open at the end of the text lacks.
  std::string_view corps;
  if (texte.size() >= 2 && texte[0] == '{' && texte[1] == '$') {
    corps = texte.substr(2);
    if (!corps.empty() && corps.back() == '}') corps.remove_suffix(1);
  } else if (texte.size() >= 3 && texte.substr(0, 3) == "(*$") {
    corps = texte.substr(3);
    if (corps.size() >= 2 && corps.substr(corps.size() - 2) == "*)") corps.remove_suffix(2);
  } else {
    return {};
  }
  std::size_t n = 0;
  while (n < corps.size() && (EstLettre(corps[n]) || EstChiffre(corps[n]))) ++n;
  const std::string nom = MajusculesAscii(corps.substr(0, n));
  const std::string_view reste = corps.substr(n);
  for (const auto& d : kDirectives) {
    if (nom != d.nom) continue;
    TDirective directive{d.type, {}};
    switch (d.type) {
      case TypeDirective::Include:
        // {$I+} and {$I-} switch the input/output checks; {$I %DATE%} is
        // one of Free Pascal's built-in texts.
        if (!reste.empty() && (reste[0] == '+' || reste[0] == '-')) return {};
        directive.Argument = NomInclus(reste);
        if (directive.Argument.empty() || directive.Argument[0] == '%') return {};
        break;
      case TypeDirective::Define:
      case TypeDirective::Undef:
      case TypeDirective::Ifdef:
      case TypeDirective::Ifndef:
        directive.Argument = std::string(Identificateur(reste));
        break;
      case TypeDirective::Ifopt:
        directive.Argument = MajusculesAscii(PremierMot(reste).substr(0, 2));
        break;
      case TypeDirective::If:
      case TypeDirective::Elseif:
        directive.Argument = std::string(SansBlancs(reste));
        break;
      default:
        break;
    }
    return directive;
  }
  return {};
}

// ---------------------------------------------------------------------------
// {$IF} expressions

namespace {

struct Valeur {
  bool booleen;
  double nombre;  // when not booleen
  bool b;         // when booleen
};

Valeur Booleen(bool b) { return {true, 0, b}; }
Valeur Nombre(double n) { return {false, n, false}; }

// A recursive descent over the expression's text; the first error stops it.
class Evaluateur {
 public:
  Evaluateur(std::string_view texte, const TSymbolesUnite& symboles, TSyntaxeCondition syntaxe)
      : texte_(texte), symboles_(symboles), souple_(syntaxe == TSyntaxeCondition::FreePascal) {}

  std::optional<bool> Evalue(std::string* erreur) {
    Avance();
    std::optional<Valeur> v = Expression();
    // Free Pascal's scanner still refuses these characters after the
    // expression: the compilation stops there.
    const bool resteLisible = texte_.find_first_of(";{", pos_ - texteJeton_.size()) == std::string_view::npos;
    if (v && jeton_ != Jeton::Fin && !(souple_ && resteLisible)) {
      v = Erreur("unexpected '" + std::string(texteJeton_) + "'");
    }
    if (v && !v->booleen && souple_ && (v->nombre == 0 || v->nombre == 1)) v = Booleen(v->nombre == 1);
    if (v && !v->booleen) v = Erreur("the expression is a number, not a condition");
    if (!v) {
      if (erreur) *erreur = erreur_;
      return std::nullopt;
    }
    return v->b;
  }

 private:
  enum class Jeton { Fin, Mot, Nombre, Ouvrante, Fermante, Operateur, Autre };

  std::nullopt_t Erreur(const std::string& message) {
    if (erreur_.empty()) erreur_ = message;
    return std::nullopt;
  }

  void Avance() {
    while (pos_ < texte_.size() && EstBlanc(texte_[pos_])) ++pos_;
    const std::size_t debut = pos_;
    if (pos_ >= texte_.size()) {
      jeton_ = Jeton::Fin;
    } else if (EstLettre(texte_[pos_])) {
      while (pos_ < texte_.size() && (EstLettre(texte_[pos_]) || EstChiffre(texte_[pos_]))) ++pos_;
      jeton_ = Jeton::Mot;
    } else if (EstChiffre(texte_[pos_]) || texte_[pos_] == '$') {
      LitNombre();
    } else if (texte_[pos_] == '(') {
      ++pos_;
      jeton_ = Jeton::Ouvrante;
    } else if (texte_[pos_] == ')') {
      ++pos_;
      jeton_ = Jeton::Fermante;
    } else if (std::string_view("=<>+-*/").find(texte_[pos_]) != std::string_view::npos) {
      const char c = texte_[pos_++];
      if ((c == '<' || c == '>') && pos_ < texte_.size() && (texte_[pos_] == '=' || (c == '<' && texte_[pos_] == '>'))) {
        ++pos_;
      }
      jeton_ = Jeton::Operateur;
    } else {
      ++pos_;
      jeton_ = Jeton::Autre;
    }
    texteJeton_ = texte_.substr(debut, pos_ - debut);
    mot_ = jeton_ == Jeton::Mot ? MajusculesAscii(texteJeton_) : std::string();
  }

  void LitNombre() {
    std::size_t debut = pos_;
    if (texte_[pos_] == '$') {
      ++pos_;
      while (pos_ < texte_.size() && std::isxdigit(static_cast<unsigned char>(texte_[pos_]))) ++pos_;
      nombre_ = double(std::strtoll(std::string(texte_.substr(debut + 1, pos_ - debut - 1)).c_str(), nullptr, 16));
    } else {
      while (pos_ < texte_.size() && EstChiffre(texte_[pos_])) ++pos_;
      if (pos_ + 1 < texte_.size() && texte_[pos_] == '.' && EstChiffre(texte_[pos_ + 1])) {
        ++pos_;
        while (pos_ < texte_.size() && EstChiffre(texte_[pos_])) ++pos_;
      }
      nombre_ = std::strtod(std::string(texte_.substr(debut, pos_ - debut)).c_str(), nullptr);
    }
    jeton_ = pos_ == debut + 1 && texte_[debut] == '$' ? Jeton::Autre : Jeton::Nombre;
  }

  bool EstOperateur(const char* op) const { return jeton_ == Jeton::Operateur && texteJeton_ == op; }
  bool EstMot(const char* mot) const { return jeton_ == Jeton::Mot && mot_ == mot; }

  // Comparisons, the lowest precedence.
  std::optional<Valeur> Expression() {
    std::optional<Valeur> a = Simple();
    if (!a) return a;
    for (const char* op : {"=", "<>", "<", ">", "<=", ">="}) {
      if (!EstOperateur(op)) continue;
      const std::string comparaison = op;
      Avance();
      std::optional<Valeur> b = Simple();
      if (!b) return b;
      if (a->booleen != b->booleen && souple_) {
        a = Ordinal(*a);
        b = Ordinal(*b);
      }
      if (a->booleen != b->booleen) return Erreur("a comparison of a condition with a number");
      if (a->booleen) {
        if (comparaison == "=") return Booleen(a->b == b->b);
        if (comparaison == "<>") return Booleen(a->b != b->b);
        return Erreur("conditions compared with " + comparaison);
      }
      const double x = a->nombre, y = b->nombre;
      if (comparaison == "=") return Booleen(x == y);
      if (comparaison == "<>") return Booleen(x != y);
      if (comparaison == "<") return Booleen(x < y);
      if (comparaison == ">") return Booleen(x > y);
      if (comparaison == "<=") return Booleen(x <= y);
      return Booleen(x >= y);
    }
    return a;
  }

  // "and", "or" and "xor" on conditions, bitwise on integers.
  // A condition as the number Free Pascal makes of it.
  static Valeur Ordinal(const Valeur& v) { return v.booleen ? Nombre(v.b ? 1 : 0) : v; }

  std::optional<Valeur> Logique(const std::string& op, const Valeur& a, const Valeur& b) {
    if (a.booleen != b.booleen && souple_) return Logique(op, Ordinal(a), Ordinal(b));
    if (a.booleen != b.booleen) return Erreur("'" + op + "' between a condition and a number");
    if (a.booleen) return Booleen(op == "AND" ? (a.b && b.b) : op == "OR" ? (a.b || b.b) : (a.b != b.b));
    const auto x = static_cast<long long>(a.nombre), y = static_cast<long long>(b.nombre);
    return Nombre(double(op == "AND" ? (x & y) : op == "OR" ? (x | y) : (x ^ y)));
  }

  std::optional<Valeur> Arithmetique(const std::string& op, const Valeur& a, const Valeur& b) {
    if (a.booleen || b.booleen) return Erreur("'" + op + "' on a condition");
    if (op == "+") return Nombre(a.nombre + b.nombre);
    if (op == "-") return Nombre(a.nombre - b.nombre);
    if (op == "*") return Nombre(a.nombre * b.nombre);
    if (op == "/") {
      if (b.nombre == 0) return Erreur("a division by zero");
      return Nombre(a.nombre / b.nombre);
    }
    const auto x = static_cast<long long>(a.nombre), y = static_cast<long long>(b.nombre);
    if (y == 0) return Erreur("a division by zero");
    return Nombre(double(op == "DIV" ? x / y : x % y));
  }

  // "+", "-", "or", "xor".
  std::optional<Valeur> Simple() {
    std::optional<Valeur> a = Terme();
    while (a) {
      std::string op;
      if (EstOperateur("+") || EstOperateur("-")) {
        op = std::string(texteJeton_);
      } else if (EstMot("OR") || EstMot("XOR")) {
        op = mot_;
      } else {
        break;
      }
      Avance();
      std::optional<Valeur> b = Terme();
      if (!b) return b;
      a = op == "OR" || op == "XOR" ? Logique(op, *a, *b) : Arithmetique(op, *a, *b);
    }
    return a;
  }

  // "*", "/", "div", "mod", "and".
  std::optional<Valeur> Terme() {
    std::optional<Valeur> a = Facteur();
    while (a) {
      std::string op;
      if (EstOperateur("*") || EstOperateur("/")) {
        op = std::string(texteJeton_);
      } else if (EstMot("AND") || EstMot("DIV") || EstMot("MOD")) {
        op = mot_;
      } else {
        break;
      }
      Avance();
      std::optional<Valeur> b = Facteur();
      if (!b) return b;
      a = op == "AND" ? Logique(op, *a, *b) : Arithmetique(op, *a, *b);
    }
    return a;
  }

  // defined(X) and declared(X); the parentheses may be left out.
  std::optional<std::string> ArgumentDeFonction(const std::string& fonction) {
    Avance();
    const bool parentheses = jeton_ == Jeton::Ouvrante;
    if (parentheses) Avance();
    if (jeton_ != Jeton::Mot) return Erreur(fonction + " needs a name");
    std::string nom(texteJeton_);
    Avance();
    // Dotted names (declared(System.SysUtils.TEncoding)) are one name.
    while (jeton_ == Jeton::Autre && texteJeton_ == ".") {
      Avance();
      if (jeton_ != Jeton::Mot) return Erreur(fonction + " needs a name");
      nom += '.';
      nom += texteJeton_;
      Avance();
    }
    if (parentheses) {
      if (jeton_ != Jeton::Fermante) return Erreur("')' expected after " + fonction + "(" + nom);
      Avance();
    }
    return nom;
  }

  std::optional<Valeur> Facteur() {
    switch (jeton_) {
      case Jeton::Nombre: {
        const double n = nombre_;
        Avance();
        return Nombre(n);
      }
      case Jeton::Ouvrante: {
        Avance();
        std::optional<Valeur> v = Expression();
        if (!v) return v;
        if (jeton_ != Jeton::Fermante) return Erreur("')' expected");
        Avance();
        return v;
      }
      case Jeton::Operateur:
        if (texteJeton_ == "-" || texteJeton_ == "+") {
          const bool moins = texteJeton_ == "-";
          Avance();
          std::optional<Valeur> v = Facteur();
          if (!v) return v;
          if (v->booleen) return Erreur("a sign before a condition");
          return Nombre(moins ? -v->nombre : v->nombre);
        }
        break;
      case Jeton::Mot:
        return Mot();
      case Jeton::Fin:
        return Erreur("the expression ends too soon");
      default:
        break;
    }
    return Erreur("unexpected '" + std::string(texteJeton_) + "'");
  }

  std::optional<Valeur> Mot() {
    const std::string mot = mot_;
    if (mot == "NOT") {
      Avance();
      std::optional<Valeur> v = Facteur();
      if (!v) return v;
      if (souple_ && !v->booleen && (v->nombre == 0 || v->nombre == 1)) return Booleen(v->nombre == 0);
      return v->booleen ? Booleen(!v->b) : Nombre(double(~static_cast<long long>(v->nombre)));
    }
    if (mot == "DEFINED" || mot == "DECLARED") {
      std::optional<std::string> nom = ArgumentDeFonction(std::string(texteJeton_));
      if (!nom) return std::nullopt;
      // No declaration is known to the scan.
      return Booleen(mot == "DEFINED" && symboles_.EstDefini(*nom));
    }
    if (mot == "TRUE" || mot == "FALSE") {
      Avance();
      return Booleen(mot == "TRUE");
    }
    const std::string nom(texteJeton_);
    Avance();
    if (jeton_ == Jeton::Ouvrante) return Erreur("unknown function " + nom);
    if (std::optional<double> v = symboles_.Valeur(nom)) return Nombre(*v);
    return Erreur("unknown identifier " + nom);
  }

  std::string_view texte_;
  const TSymbolesUnite& symboles_;
  const bool souple_;
  std::size_t pos_ = 0;
  Jeton jeton_ = Jeton::Fin;
  std::string_view texteJeton_;
  std::string mot_;
  double nombre_ = 0;
  std::string erreur_;
};

}  // namespace

std::optional<bool> EvalueCondition(std::string_view expression, const TSymbolesUnite& symboles, std::string* erreur,
                                    TSyntaxeCondition syntaxe) {
  return Evaluateur(expression, symboles, syntaxe).Evalue(erreur);
}

}  // namespace quillmap
