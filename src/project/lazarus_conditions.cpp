#include "project/lazarus_conditions.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace quillmap {

namespace {

// Numbers wrap around at 64 bits, as the IDE's Int64 arithmetic does
// without overflow checks: a script adding huge numbers gets a number,
// never undefined behaviour.
long long Enveloppe(uint64_t v) {
  long long r;
  std::memcpy(&r, &v, sizeof r);
  return r;
}


std::string Majuscules(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

struct Jeton {
  enum Sorte { Nom, Texte, Nombre, Symbole, Fin, Faute } sorte = Fin;
  std::string texte;  // a name upper-cased; a symbol as written; a fault's reason
  long long nombre = 0;
  long ligne = 1;
};

std::string Minuscules(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool EstMotReserve(std::string_view nom) {
  static constexpr std::string_view kMots[] = {"BEGIN", "END", "IF",  "THEN", "ELSE", "AND",
                                               "OR",    "XOR", "NOT", "DIV",  "MOD"};
  for (std::string_view m : kMots) {
    if (nom == m) return true;
  }
  return false;
}

struct ErreurScript {
  std::string quoi;
  long ligne;
};

void DecoupeDans(const std::string& s, std::vector<Jeton>& jetons);

// The script's tokens. A fault ends them with a Faute token, met by the
// interpreter only when it gets there, after what comes before has run.
std::vector<Jeton> Decoupe(const std::string& s) {
  std::vector<Jeton> jetons;
  try {
    DecoupeDans(s, jetons);
  } catch (const ErreurScript& e) {
    jetons.push_back({Jeton::Faute, e.quoi, 0, e.ligne});
    return jetons;
  }
  return jetons;
}

void DecoupeDans(const std::string& s, std::vector<Jeton>& jetons) {
  long ligne = 1;
  std::size_t i = 0;
  const auto fin = [&](std::string_view quoi) {
    const std::size_t f = s.find(quoi, i);
    for (std::size_t k = i; k < (f == std::string::npos ? s.size() : f); ++k) ligne += s[k] == '\n';
    i = f == std::string::npos ? s.size() : f + quoi.size();
  };
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\n') ++ligne;
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (s.compare(i, 2, "//") == 0) {
      // Up to the line's end, which the loop counts.
      i = std::min(s.find('\n', i), s.size());
    } else if (c == '{') {
      fin("}");
    } else if (s.compare(i, 2, "(*") == 0) {
      fin("*)");
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i;
      while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
      jetons.push_back({Jeton::Nom, Majuscules(s.substr(i, j - i)), 0, ligne});
      i = j;
    } else if (std::isdigit(static_cast<unsigned char>(c)) ||
               (c == '$' && i + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])))) {
      const int base = c == '$' ? 16 : 10;
      char* apres = nullptr;
      const long long n = std::strtoll(s.c_str() + i + (c == '$'), &apres, base);
      jetons.push_back({Jeton::Nombre, "", n, ligne});
      i = static_cast<std::size_t>(apres - s.c_str());
    } else if (c == '\'' || c == '#') {
      // Pieces of one string: 'abc', '' for a quote inside, #65 for a character.
      std::string texte;
      while (i < s.size() && (s[i] == '\'' || s[i] == '#')) {
        if (s[i] == '#') {
          char* apres = nullptr;
          texte += static_cast<char>(std::strtol(s.c_str() + i + 1, &apres, 10));
          i = static_cast<std::size_t>(apres - s.c_str());
          continue;
        }
        for (++i;; ++i) {
          if (i >= s.size()) throw ErreurScript{"a string is not closed", ligne};
          if (s[i] == '\'') {
            if (i + 1 < s.size() && s[i + 1] == '\'') {
              texte += '\'';
              ++i;
              continue;
            }
            ++i;
            break;
          }
          if (s[i] == '\n') ++ligne;
          texte += s[i];
        }
      }
      jetons.push_back({Jeton::Texte, texte, 0, ligne});
    } else {
      static constexpr std::string_view kDoubles[] = {":=", "+=", "<>", "<=", ">="};
      std::string sym(1, c);
      for (std::string_view d : kDoubles) {
        if (s.compare(i, 2, d) == 0) sym = d;
      }
      if (std::string_view("=<>+-();,").find(sym[0]) == std::string_view::npos && sym.size() == 1) {
        throw ErreurScript{"unexpected \"" + sym + "\"", ligne};
      }
      jetons.push_back({Jeton::Symbole, sym, 0, ligne});
      i += sym.size();
    }
  }
  jetons.push_back({Jeton::Fin, "", 0, ligne});
}

struct Valeur {
  enum Sorte { Indefinie, Texte, Nombre } sorte = Indefinie;
  std::string texte;
  long long nombre = 0;

  static Valeur DeTexte(std::string t) { return {Texte, std::move(t), 0}; }
  static Valeur DeNombre(long long n) { return {Nombre, "", n}; }
  static Valeur DeBooleen(bool b) { return DeNombre(b ? 1 : 0); }
  std::string EnTexte() const { return sorte == Nombre ? std::to_string(nombre) : texte; }
  bool EnBooleen() const {
    if (sorte == Nombre) return nombre != 0;
    return sorte == Texte &&
           (Majuscules(texte) == "TRUE" || (!texte.empty() && texte != "0" && Majuscules(texte) != "FALSE"));
  }
};

// The variable's text read as a number when it is one: the IDE keeps
// numbers and texts apart, and a macro's value is always text.
Valeur DeVariable(const std::string& t) { return Valeur::DeTexte(t); }

class Interprete {
 public:
  Interprete(std::vector<Jeton> jetons, TVariablesConditions& variables, const TEnvironnementConditions& env)
      : j_(std::move(jetons)), v_(variables), env_(env) {}

  void Script() {
    while (Courant().sorte != Jeton::Fin) {
      Instruction(true);
      if (!Prend(";") && Courant().sorte != Jeton::Fin) throw Erreur("\";\" expected");
    }
  }

 private:
  const Jeton& Courant() const {
    if (j_[i_].sorte == Jeton::Faute) throw ErreurScript{j_[i_].texte, j_[i_].ligne};
    return j_[i_];
  }
  ErreurScript Erreur(const std::string& quoi) const { return {quoi, Courant().ligne}; }
  bool Est(std::string_view s) const {
    return (Courant().sorte == Jeton::Symbole || Courant().sorte == Jeton::Nom) && Courant().texte == s;
  }
  bool Prend(std::string_view s) {
    if (!Est(s)) return false;
    ++i_;
    return true;
  }
  void Attend(std::string_view s) {
    if (!Prend(s)) throw Erreur("\"" + Minuscules(std::string(s)) + "\" expected");
  }

  // A script nested deeper than any real one (a hostile file's thousands
  // of "(" or "begin") is refused before it exhausts the stack.
  struct Garde {
    explicit Garde(Interprete& i) : i_(i) {
      if (++i_.profondeur_ > kProfondeurMax) throw i_.Erreur("the script is nested too deep");
    }
    ~Garde() { --i_.profondeur_; }
    Interprete& i_;
  };
  static constexpr int kProfondeurMax = 200;

  // One statement, carried out when fait is true, else only read.
  void Instruction(bool fait) {
    const Garde garde(*this);
    if (Prend("BEGIN")) {
      while (!Prend("END")) {
        if (Courant().sorte == Jeton::Fin) throw Erreur("\"end\" expected");
        Instruction(fait);
        if (!Prend(";") && !Est("END")) throw Erreur("\";\" expected");
      }
    } else if (Prend("IF")) {
      const bool condition = Expression().EnBooleen();
      Attend("THEN");
      if (!Est("ELSE") && !Est(";")) Instruction(fait && condition);
      if (Prend("ELSE")) Instruction(fait && !condition);
    } else if (Prend("UNDEFINE")) {
      Attend("(");
      const std::string nom = Nom();
      Attend(")");
      if (fait) v_.erase(nom);
    } else if (Courant().sorte == Jeton::Nom) {
      const std::string nom = Nom();
      const bool ajoute = Prend("+=");
      if (!ajoute) Attend(":=");
      const Valeur valeur = Expression();
      if (fait) v_[nom] = (ajoute ? Lit(nom).EnTexte() : std::string()) + valeur.EnTexte();
    }
  }

  std::string Nom() {
    if (Courant().sorte != Jeton::Nom) throw Erreur("a name expected");
    return j_[i_++].texte;
  }

  Valeur Lit(const std::string& nom) const {
    const auto it = v_.find(nom);
    return it == v_.end() ? Valeur() : DeVariable(it->second);
  }

  // Lowest first: or and xor, and, comparisons, + and -, not.
  Valeur Expression() {
    const Garde garde(*this);
    Valeur a = Et();
    for (;;) {
      if (Prend("OR")) {
        const Valeur b = Et();
        a = Valeur::DeBooleen(a.EnBooleen() || b.EnBooleen());
      } else if (Prend("XOR")) {
        const Valeur b = Et();
        a = Valeur::DeBooleen(a.EnBooleen() != b.EnBooleen());
      } else {
        return a;
      }
    }
  }

  Valeur Et() {
    Valeur a = Comparaison();
    while (Prend("AND")) {
      const Valeur b = Comparaison();
      a = Valeur::DeBooleen(a.EnBooleen() && b.EnBooleen());
    }
    return a;
  }

  Valeur Comparaison() {
    Valeur a = Somme();
    static constexpr std::string_view kOperateurs[] = {"=", "<>", "<=", ">=", "<", ">"};
    for (std::string_view op : kOperateurs) {
      if (!Prend(op)) continue;
      const Valeur b = Somme();
      int c;
      if (a.sorte == Valeur::Nombre && b.sorte == Valeur::Nombre) {
        c = a.nombre < b.nombre ? -1 : a.nombre > b.nombre;
      } else {
        c = a.EnTexte().compare(b.EnTexte());
        c = c < 0 ? -1 : c > 0;
      }
      const bool r = op == "="    ? c == 0
                     : op == "<>" ? c != 0
                     : op == "<=" ? c <= 0
                     : op == ">=" ? c >= 0
                     : op == "<"  ? c < 0
                                  : c > 0;
      return Valeur::DeBooleen(r);
    }
    return a;
  }

  Valeur Somme() {
    Valeur a = Unaire();
    for (;;) {
      if (Prend("+")) {
        const Valeur b = Unaire();
        if (a.sorte == Valeur::Nombre && b.sorte == Valeur::Nombre) {
          a.nombre = Enveloppe(uint64_t(a.nombre) + uint64_t(b.nombre));
        } else {
          a = Valeur::DeTexte(a.EnTexte() + b.EnTexte());
        }
      } else if (Prend("-")) {
        const Valeur b = Unaire();
        a = Valeur::DeNombre(Enveloppe(uint64_t(Entier(a)) - uint64_t(Entier(b))));
      } else {
        return a;
      }
    }
  }

  static long long Entier(const Valeur& v) {
    return v.sorte == Valeur::Nombre ? v.nombre : std::strtoll(v.texte.c_str(), nullptr, 10);
  }

  Valeur Unaire() {
    const Garde garde(*this);
    if (Prend("NOT")) return Valeur::DeBooleen(!Unaire().EnBooleen());
    if (Prend("-")) return Valeur::DeNombre(Enveloppe(uint64_t(0) - uint64_t(Entier(Unaire()))));
    return Primaire();
  }

  Valeur Primaire() {
    const Jeton& t = Courant();
    switch (t.sorte) {
      case Jeton::Texte:
        ++i_;
        return Valeur::DeTexte(t.texte);
      case Jeton::Nombre:
        ++i_;
        return Valeur::DeNombre(t.nombre);
      case Jeton::Symbole:
        if (Prend("(")) {
          Valeur v = Expression();
          Attend(")");
          return v;
        }
        throw Erreur("unexpected \"" + t.texte + "\"");
      case Jeton::Fin:
      case Jeton::Faute:
        throw Erreur("the script ends inside an expression");
      case Jeton::Nom:
        break;
    }
    if (EstMotReserve(t.texte)) throw Erreur("unexpected \"" + Minuscules(t.texte) + "\"");
    const std::string nom = Nom();
    if (nom == "TRUE" || nom == "FALSE") return Valeur::DeBooleen(nom == "TRUE");
    if (nom == "DEFINED" || nom == "UNDEFINED") {
      Attend("(");
      const bool defini = v_.count(Nom()) != 0;
      Attend(")");
      return Valeur::DeBooleen(defini == (nom == "DEFINED"));
    }
    if (!Est("(")) return Lit(nom);
    Attend("(");
    const Valeur argument = Expression();
    Attend(")");
    if (nom == "STRING") return Valeur::DeTexte(argument.EnTexte());
    if (nom == "INTEGER" || nom == "INT64") return Valeur::DeNombre(Entier(argument));
    if (nom == "GETIDEVALUE") return Table(env_.ValeursIde, Majuscules(argument.EnTexte()));
    if (nom == "GETENV") return Table(env_.Environnement, argument.EnTexte());
    if (nom == "GETPROJVALUE") {
      if (Majuscules(argument.EnTexte()) == "FPC_FULLVERSION")
        return Valeur::DeNombre(std::atoll(env_.VersionFpcComplete.c_str()));
      return Valeur();
    }
    throw Erreur("the function " + nom + " is not known");
  }

  static Valeur Table(const TVariablesConditions& t, const std::string& cle) {
    const auto it = t.find(cle);
    return it == t.end() ? Valeur() : Valeur::DeTexte(it->second);
  }

  std::vector<Jeton> j_;
  std::size_t i_ = 0;
  int profondeur_ = 0;
  TVariablesConditions& v_;
  const TEnvironnementConditions& env_;
};

}  // namespace

TResultatConditions ExecuteConditions(const std::string& script, TVariablesConditions variables,
                                      const TEnvironnementConditions& environnement) {
  TResultatConditions r;
  r.Variables = std::move(variables);
  try {
    Interprete(Decoupe(script), r.Variables, environnement).Script();
  } catch (const ErreurScript& e) {
    r.Erreur = e.quoi;
    r.Ligne = e.ligne;
  }
  return r;
}

}  // namespace quillmap
