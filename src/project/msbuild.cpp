#include "project/msbuild.h"

#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

#include "platform/encoding.h"
#include "platform/files.h"
#include "project/xml_tree.h"

namespace quillmap {

namespace {

// A mark stands where a reference could not be resolved: XML 1.0 cannot
// carry these two control characters, so no value from the file holds them.
constexpr char kDebutMarque = '\x01';
constexpr char kFinMarque = '\x02';

bool EstNomPropriete(std::string_view nom) {
  if (nom.empty()) return false;
  const auto lettre = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!lettre(static_cast<unsigned char>(nom[0]))) return false;
  for (const char c : nom.substr(1)) {
    const auto u = static_cast<unsigned char>(c);
    if (!lettre(u) && !(u >= '0' && u <= '9') && u != '-') return false;
  }
  return true;
}

std::string_view SansBlancs(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Where the reference whose "(" is s[debut] ("$(", "@(", "%(") closes: the
// index of its ")", parentheses inside counted and quoted text passed over;
// npos when it never closes.
std::size_t FinReference(std::string_view s, std::size_t debut) {
  int profondeur = 0;
  char guillemet = 0;
  for (std::size_t i = debut; i < s.size(); ++i) {
    const char c = s[i];
    if (guillemet != 0) {
      if (c == guillemet) guillemet = 0;
    } else if (c == '\'' || c == '"' || c == '`') {
      guillemet = c;
    } else if (c == '(') {
      ++profondeur;
    } else if (c == ')' && --profondeur == 0) {
      return i;
    }
  }
  return std::string_view::npos;
}

// A number as MSBuild's comparisons take one: decimal, or hexadecimal after
// "0x".
std::optional<double> Nombre(std::string_view s) {
  s = SansBlancs(s);
  if (s.empty()) return std::nullopt;
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    unsigned long long v = 0;
    const auto [fin, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    if (ec != std::errc() || fin != s.data() + s.size()) return std::nullopt;
    return static_cast<double>(v);
  }
  double v = 0;
  const auto [fin, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || fin != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<bool> Booleen(std::string_view s) {
  s = SansBlancs(s);
  for (const char* vrai : {"true", "on", "yes", "!false", "!off", "!no"}) {
    if (EgauxSansCasse(s, vrai)) return true;
  }
  for (const char* faux : {"false", "off", "no", "!true", "!on", "!yes"}) {
    if (EgauxSansCasse(s, faux)) return false;
  }
  return std::nullopt;
}

// A text of a condition with its marks taken out: an unresolved reference
// is the empty text there, as MSBuild makes an absent variable.
std::string SansMarques(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == kDebutMarque) {
      const std::size_t fin = s.find(kFinMarque, i);
      if (fin == std::string_view::npos) break;
      i = fin;
    } else {
      r += s[i];
    }
  }
  return r;
}

// What an operand of a condition is: a text (a quoted string, a word, an
// expanded property) or the truth of a sub-expression or function.
struct TOperande {
  bool EstBooleen = false;
  bool Vrai = false;
  std::string Texte;
};

// The condition language, read and evaluated in one descent:
//   ou    := et ("or" et)*
//   et    := rel ("and" rel)*
//   rel   := fact (("==" | "!=" | "<" | ">" | "<=" | ">=") fact)?
//   fact  := "!" fact | "(" ou ")" | nom "(" args ")" | 'texte' | mot
// with "and" and "or" in any case.
class LectureCondition {
 public:
  LectureCondition(TEvaluationMsBuild& eval, std::string_view texte, long ligne)
      : eval_(eval), texte_(texte), ligne_(ligne) {}

  bool Lit() {
    TOperande r = Ou();
    Blancs();
    if (pos_ < texte_.size()) Erreur("unexpected \"" + std::string(texte_.substr(pos_)) + "\"");
    return EnBooleen(r);
  }

 private:
  [[noreturn]] void Erreur(const std::string& quoi) const {
    throw XmlError(eval_.Fichier(), ligne_, "the condition \"" + std::string(texte_) + "\" cannot be read: " + quoi);
  }

  void Blancs() {
    while (pos_ < texte_.size() && std::isspace(static_cast<unsigned char>(texte_[pos_]))) ++pos_;
  }

  bool Mot(std::string_view mot) {
    Blancs();
    if (texte_.size() - pos_ < mot.size() || !EgauxSansCasse(texte_.substr(pos_, mot.size()), mot)) return false;
    const std::size_t apres = pos_ + mot.size();
    if (apres < texte_.size() && (std::isalnum(static_cast<unsigned char>(texte_[apres])) || texte_[apres] == '_')) {
      return false;
    }
    pos_ = apres;
    return true;
  }

  bool Signe(std::string_view s) {
    Blancs();
    if (texte_.substr(pos_, s.size()) != s) return false;
    pos_ += s.size();
    return true;
  }

  bool EnBooleen(const TOperande& o) const {
    if (o.EstBooleen) return o.Vrai;
    const std::optional<bool> b = Booleen(SansMarques(o.Texte));
    if (!b) Erreur("\"" + o.Texte + "\" is not a boolean (true, false, on, off, yes, no)");
    return *b;
  }

  static TOperande Vrai(bool v) { return TOperande{true, v, {}}; }

  TOperande Ou() {
    TOperande g = Et();
    while (Mot("or")) {
      const TOperande d = Et();
      const bool v = EnBooleen(g) || EnBooleen(d);
      g = Vrai(v);
    }
    return g;
  }

  TOperande Et() {
    TOperande g = Relation();
    while (Mot("and")) {
      const TOperande d = Relation();
      const bool v = EnBooleen(g) && EnBooleen(d);
      g = Vrai(v);
    }
    return g;
  }

  TOperande Relation() {
    const TOperande g = Facteur();
    for (const char* op : {"==", "!=", "<=", ">=", "<", ">"}) {
      if (!Signe(op)) continue;
      const TOperande d = Facteur();
      return Vrai(Compare(op, g, d));
    }
    return g;
  }

  bool Compare(std::string_view op, const TOperande& g, const TOperande& d) const {
    if (op == "==" || op == "!=") {
      bool egaux;
      if (g.EstBooleen || d.EstBooleen) {
        egaux = EnBooleen(g) == EnBooleen(d);
      } else {
        const std::string x = SansMarques(g.Texte), y = SansMarques(d.Texte);
        const std::optional<double> a = Nombre(x), b = Nombre(y);
        egaux = (a && b) ? a.value_or(0) == b.value_or(0) : EgauxSansCasse(x, y);
      }
      return (op == "==") == egaux;
    }
    const std::optional<double> a = g.EstBooleen ? std::nullopt : Nombre(SansMarques(g.Texte));
    const std::optional<double> b = d.EstBooleen ? std::nullopt : Nombre(SansMarques(d.Texte));
    if (!a || !b) Erreur("\"" + std::string(op) + "\" compares numbers only");
    const double x = a.value_or(0), y = b.value_or(0);
    if (op == "<") return x < y;
    if (op == ">") return x > y;
    if (op == "<=") return x <= y;
    return x >= y;
  }

  TOperande Facteur() {
    // Each "!" and "(" is one level of the descent: a hostile file must not
    // reach the end of the stack.
    struct Niveau {
      int& n;
      ~Niveau() { --n; }
    } niveau{++profondeur_};
    if (profondeur_ > kProfondeurMax) Erreur("it is nested more than " + std::to_string(kProfondeurMax) + " deep");
    Blancs();
    if (pos_ >= texte_.size()) Erreur("it ends where an operand is expected");
    const char c = texte_[pos_];
    if (c == '!' && texte_.substr(pos_, 2) != "!=") {
      ++pos_;
      return Vrai(!EnBooleen(Facteur()));
    }
    if (c == '(') {
      ++pos_;
      TOperande r = Ou();
      if (!Signe(")")) Erreur("a \"(\" is not closed");
      return Vrai(EnBooleen(r));
    }
    if (c == '\'') {
      const std::size_t fin = texte_.find('\'', pos_ + 1);
      if (fin == std::string_view::npos) Erreur("a quoted text is not closed");
      const std::string_view brut = texte_.substr(pos_ + 1, fin - pos_ - 1);
      pos_ = fin + 1;
      return TOperande{false, false, Desechappe(eval_.Developpe(brut, "Condition", ligne_))};
    }
    if ((c == '$' || c == '@' || c == '%') && texte_.substr(pos_ + 1, 1) == "(") {
      const std::size_t fin = FinReference(texte_, pos_ + 1);
      if (fin == std::string_view::npos) Erreur("a \"" + std::string(1, c) + "(\" is not closed");
      const std::string_view brut = texte_.substr(pos_, fin + 1 - pos_);
      pos_ = fin + 1;
      return TOperande{false, false, Desechappe(eval_.Developpe(brut, "Condition", ligne_))};
    }
    const std::size_t debut = pos_;
    while (pos_ < texte_.size()) {
      const auto u = static_cast<unsigned char>(texte_[pos_]);
      if (!std::isalnum(u) && u != '_' && u != '.' && u != '-' && u != '+') break;
      ++pos_;
    }
    if (pos_ == debut) Erreur("unexpected \"" + std::string(texte_.substr(pos_)) + "\"");
    const std::string mot(texte_.substr(debut, pos_ - debut));
    Blancs();
    if (pos_ < texte_.size() && texte_[pos_] == '(') return Fonction(mot);
    return TOperande{false, false, mot};
  }

  TOperande Fonction(const std::string& nom) {
    ++pos_;  // "("
    std::vector<std::string> args;
    if (!Signe(")")) {
      do {
        const TOperande a = Facteur();
        args.push_back(a.EstBooleen ? (a.Vrai ? "true" : "false") : a.Texte);
      } while (Signe(","));
      if (!Signe(")")) Erreur("the arguments of " + nom + " are not closed");
    }
    if (args.size() != 1) Erreur(nom + " takes one argument");
    if (EgauxSansCasse(nom, "Exists")) return Vrai(Existe(args[0]));
    if (EgauxSansCasse(nom, "HasTrailingSlash")) {
      const std::string s = SansMarques(args[0]);
      return Vrai(!s.empty() && (s.back() == '/' || s.back() == '\\'));
    }
    Erreur("the function " + nom + " is not one that conditions know (Exists, HasTrailingSlash)");
  }

  // A path that holds a reference left unresolved names nothing here.
  bool Existe(std::string_view chemin) const {
    chemin = SansBlancs(chemin);
    if (chemin.empty() || TEvaluationMsBuild::ContientMarque(chemin)) return false;
    std::string nom = SeparateursUnix(Utf8ToCp1252(chemin));
    if (nom.front() != '/') nom = eval_.Dossier() + "/" + nom;
    nom = ExpandeChemin(nom);
    return FichierExiste(nom) || !TrouveRepertoire(nom).empty();
  }

  TEvaluationMsBuild& eval_;
  std::string_view texte_;
  long ligne_;
  std::size_t pos_ = 0;
  int profondeur_ = 0;
  static constexpr int kProfondeurMax = 200;
};

}  // namespace

std::string Desechappe(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      unsigned v = 0;
      const auto [fin, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
      if (ec == std::errc() && fin == s.data() + i + 3) {
        r += static_cast<char>(v);
        i += 2;
        continue;
      }
    }
    r += s[i];
  }
  return r;
}

TEvaluationMsBuild::TEvaluationMsBuild(std::string fichier, std::string dossier)
    : fichier_(fichier), projet_(std::move(fichier)), dossier_(std::move(dossier)) {}

void TEvaluationMsBuild::FixeGlobale(std::string_view nom, std::string valeur) {
  const std::string cle = MajusculesAscii(nom);
  proprietes_[cle] = TPropriete{std::move(valeur), 0, projet_};
  globales_.insert(cle);
}

void TEvaluationMsBuild::Fixe(std::string_view nom, std::string valeur) {
  proprietes_[MajusculesAscii(nom)] = TPropriete{std::move(valeur), 0, projet_};
}

void TEvaluationMsBuild::Declare(std::string_view nom) { declarees_.insert(MajusculesAscii(nom)); }

bool TEvaluationMsBuild::EstDeclaree(std::string_view nom) const { return declarees_.count(MajusculesAscii(nom)) != 0; }

void TEvaluationMsBuild::Affecte(std::string_view nom, std::string valeur, long ligne) {
  const std::string cle = MajusculesAscii(nom);
  if (globales_.count(cle) != 0) return;
  proprietes_[cle] = TPropriete{std::move(valeur), ligne, fichier_};
}

const std::string* TEvaluationMsBuild::Valeur(std::string_view nom) const {
  const auto it = proprietes_.find(MajusculesAscii(nom));
  return it == proprietes_.end() ? nullptr : &it->second.Valeur;
}

long TEvaluationMsBuild::LigneDe(std::string_view nom) const {
  const auto it = proprietes_.find(MajusculesAscii(nom));
  return it == proprietes_.end() ? 0 : it->second.Ligne;
}

const std::string& TEvaluationMsBuild::FichierDe(std::string_view nom) const {
  const auto it = proprietes_.find(MajusculesAscii(nom));
  return it == proprietes_.end() ? projet_ : it->second.Fichier;
}

std::string TEvaluationMsBuild::Marque(TReference r) {
  r.Fichier = fichier_;
  if (en_condition_) {
    bool deja = false;
    for (const TReference& vue : dans_conditions_) deja = deja || (vue.Ligne == r.Ligne && vue.Texte == r.Texte);
    if (!deja) dans_conditions_.push_back(r);
  }
  marques_.push_back(std::move(r));
  return std::string(1, kDebutMarque) + std::to_string(marques_.size() - 1) + kFinMarque;
}

std::string TEvaluationMsBuild::Reference(std::string_view reference, std::string_view element, long ligne) {
  const std::string_view dedans = SansBlancs(reference.substr(2, reference.size() - 3));
  if (reference[0] != '$') return std::string(reference);  // items and metadata: not properties
  if (!EstNomPropriete(dedans)) {
    return Marque({std::string(reference), std::string(element), ligne, "property functions are not evaluated", {}});
  }
  if (const std::string* v = Valeur(dedans)) return *v;
  if (declarees_.count(MajusculesAscii(dedans)) != 0) return {};
  return Marque({std::string(reference),
                 std::string(element),
                 ligne,
                 "the macro " + std::string(reference) + " is not known here (the IDE or the environment sets it)",
                 {}});
}

std::string TEvaluationMsBuild::Developpe(std::string_view texte, std::string_view element, long ligne) {
  std::string r;
  r.reserve(texte.size());
  std::size_t i = 0;
  while (i < texte.size()) {
    const std::size_t dollar = texte.find("$(", i);
    if (dollar == std::string_view::npos) break;
    const std::size_t fin = FinReference(texte, dollar + 1);
    if (fin == std::string_view::npos) break;  // MSBuild keeps an unclosed "$(" as text
    r.append(texte.substr(i, dollar - i));
    r += Reference(texte.substr(dollar, fin + 1 - dollar), element, ligne);
    i = fin + 1;
    Borne(r.size(), element, ligne);
  }
  r.append(texte.substr(i));
  Borne(r.size(), element, ligne);
  developpe_ += r.size();
  Borne(0, element, ligne);
  return r;
}

// A value that names itself twice doubles at each assignment: a few dozen
// lines would fill the memory. No project's value comes near the bounds.
void TEvaluationMsBuild::Borne(std::size_t taille, std::string_view element, long ligne) const {
  if (taille > kTailleMaxValeur) {
    throw XmlError(fichier_, ligne,
                   "the value of " + std::string(element) + " grows past " + std::to_string(kTailleMaxValeur) +
                       " bytes through its references");
  }
  if (developpe_ > kTailleMaxDeveloppee) {
    throw XmlError(
        fichier_, ligne,
        "the project's values grow past " + std::to_string(kTailleMaxDeveloppee) + " bytes through their references");
  }
}

bool TEvaluationMsBuild::Condition(std::string_view texte, long ligne) {
  if (SansBlancs(texte).empty()) return true;
  en_condition_ = true;
  struct Fin {
    bool& drapeau;
    ~Fin() { drapeau = false; }
  } fin{en_condition_};
  return LectureCondition(*this, texte, ligne).Lit();
}

bool TEvaluationMsBuild::ContientMarque(std::string_view piece) {
  return piece.find(kDebutMarque) != std::string_view::npos;
}

const TEvaluationMsBuild::TReference* TEvaluationMsBuild::Inconnue(std::string_view piece) const {
  const std::size_t debut = piece.find(kDebutMarque);
  if (debut == std::string_view::npos) return nullptr;
  const std::size_t fin = piece.find(kFinMarque, debut);
  const std::size_t n = std::strtoul(std::string(piece.substr(debut + 1, fin - debut - 1)).c_str(), nullptr, 10);
  return n < marques_.size() ? &marques_[n] : nullptr;
}

std::string TEvaluationMsBuild::TelQuEcrit(std::string_view piece) const {
  std::string r;
  while (!piece.empty()) {
    const std::size_t debut = piece.find(kDebutMarque);
    if (debut == std::string_view::npos) break;
    r.append(piece.substr(0, debut));
    const std::size_t fin = piece.find(kFinMarque, debut);
    if (const TReference* ref = Inconnue(piece.substr(debut))) r += ref->Texte;
    piece.remove_prefix(fin == std::string_view::npos ? piece.size() : fin + 1);
  }
  r.append(piece);
  return r;
}

}  // namespace quillmap
