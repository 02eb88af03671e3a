#include "analysis/conditional_lexer.h"

#include <utility>

#include "platform/errors.h"
#include "platform/files.h"

namespace quillmap {

namespace {

TContexteDirectives* courant = nullptr;

// A directive as the warnings quote it: on one line, not too long.
std::string Cite(std::string_view texte) {
  std::string cite;
  for (char c : texte) {
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    if (c == ' ' && !cite.empty() && cite.back() == ' ') continue;
    cite += c;
  }
  constexpr std::size_t kLongueurMax = 60;
  if (cite.size() > kLongueurMax) cite = cite.substr(0, kLongueurMax - 3) + "...";
  return cite;
}

// The name part of a path, without its extension ("*" in an include's name
// stands for it, as in Delphi's {$I *.inc}).
std::string NomDeBase(const std::string& chemin) {
  std::string nom = chemin.substr(chemin.rfind('/') + 1);
  const std::size_t point = nom.rfind('.');
  return point == std::string::npos ? nom : nom.substr(0, point);
}

bool AUneExtension(const std::string& nom) {
  const std::size_t point = nom.rfind('.');
  return point != std::string::npos && nom.find('/', point) == std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------

TContexteDirectives::TContexteDirectives(TSymboles depart, std::vector<std::string> dossiersInclusion)
    : depart_(std::move(depart)), dossiers_(std::move(dossiersInclusion)), precedent_(courant) {
  courant = this;
}

TContexteDirectives::~TContexteDirectives() { courant = precedent_; }

TContexteDirectives* TContexteDirectives::Courant() { return courant; }

void TContexteDirectives::Avertit(std::string texte) {
  if (dejaVus_.insert(texte).second) avertissements_.push_back(std::move(texte));
}

std::string TrouveFichierInclus(std::string_view nom, const std::string& dossierCourant,
                                const std::vector<std::string>& dossiers) {
  const std::string n = SeparateursUnix(nom);
  if (n.empty()) return {};
  // Free Pascal tries these when the name has none; Delphi adds ".pas".
  static const char* const kExtensions[] = {"", ".inc", ".pp", ".pas"};
  const std::size_t nbExtensions = AUneExtension(n) ? 1 : std::size(kExtensions);
  for (std::size_t e = 0; e < nbExtensions; ++e) {
    const std::string fichier = n + kExtensions[e];
    if (fichier[0] == '/') {
      if (std::string trouve = TrouveFichier(ExpandeChemin(fichier)); !trouve.empty()) return trouve;
      continue;
    }
    auto essaie = [&](const std::string& dossier) {
      if (dossier.empty()) return std::string();
      // ".." in the name is folded first: the lookup goes folder by folder.
      return TrouveFichier(ExpandeChemin(dossier + "/" + fichier));
    };
    if (std::string trouve = essaie(dossierCourant); !trouve.empty()) return trouve;
    for (const std::string& d : dossiers) {
      if (std::string trouve = essaie(d); !trouve.empty()) return trouve;
    }
  }
  return {};
}

// ---------------------------------------------------------------------------

TAnalyseurConditionnel::TAnalyseurConditionnel(const std::string& nomFichier, TContexteDirectives& contexte)
    : contexte_(contexte), symboles_(contexte.Depart()) {
  sources_.push_back(Source{std::make_unique<TAnalyseur>(NomSysteme(nomFichier)), nomFichier});
  courant_ = dernier_ = sources_.back().analyseur.get();
}

TAnalyseurConditionnel::~TAnalyseurConditionnel() = default;

uint8_t TAnalyseurConditionnel::Suite(uint8_t code) {
  for (;; code = courant_->AnalLex(), ++lexemes_) {
    TAnalyseur& a = *courant_;
    if (code == lxCommentaire) {
      const std::string_view texte = a.LexemeVu();
      if (!sources_.back().brut && EstDirective(texte)) {
        if (Directive(texte, lexemes_)) {
          dernier_ = &a;
          return code;
        }
        continue;
      }
    } else if (code == lxFinTexte) {
      if (FinDeFichier()) {
        dernier_ = &a;
        return code;
      }
      continue;
    }
    if (actif_) {
      dernier_ = &a;
      return code;
    }
  }
}

TPlaceLexeme RetrouveLexeme(const std::string& nomFichier, uint32_t lexeme) {
  TPlaceLexeme place;
  try {
    TAnalyseur a(NomSysteme(nomFichier));
    place.Ligne = 1;
    bool finCR = false;
    for (uint32_t n = 1; n <= lexeme; ++n) {
      const uint8_t code = a.AnalLex();
      if (n == lexeme) {
        place.Texte = a.Lexeme();
        break;
      }
      if (code == lxFinTexte) break;
      if (code != lxFinLigne && code != lxChaine && code != lxCommentaire) {
        finCR = false;
        continue;
      }
      // A string broken by a carriage return, then the line feed: one end.
      for (const char c : a.LexemeVu()) {
        if (c == '\n') {
          if (!finCR) ++place.Ligne;
          finCR = false;
        } else {
          finCR = c == '\r';
          if (finCR) ++place.Ligne;
        }
      }
    }
  } catch (const IoError&) {
    place.Ligne = 0;
  }
  return place;
}

bool TAnalyseurConditionnel::Directive(std::string_view texte, uint32_t lexeme) {
  const TDirective d = LitDirective(texte);
  switch (d.Type) {
    case TypeDirective::Ifdef:
    case TypeDirective::Ifndef:
    case TypeDirective::Ifopt:
    case TypeDirective::If: {
      // Inside a branch left out, nothing is evaluated: only the nesting counts.
      const bool parent = Actif();
      const bool vrai = parent && Condition(d, texte, lexeme);
      cadres_.push_back(Cadre{parent, vrai, vrai, lexeme});
      break;
    }
    case TypeDirective::Elseif:
    case TypeDirective::Else:
      if (cadres_.size() <= sources_.back().base) {
        Ferme(texte, lexeme);
        break;
      }
      if (Cadre& k = cadres_.back(); !k.parentActif || k.pris) {
        k.actif = false;
      } else {
        k.actif = d.Type == TypeDirective::Else || Condition(d, texte, lexeme);
        k.pris = k.actif;
      }
      break;
    case TypeDirective::Endif:
    case TypeDirective::Ifend:
      if (cadres_.size() <= sources_.back().base) {
        Ferme(texte, lexeme);
      } else {
        cadres_.pop_back();
      }
      break;
    case TypeDirective::Define:
      if (Actif() && !d.Argument.empty()) symboles_.Definit(d.Argument);
      break;
    case TypeDirective::Undef:
      if (Actif() && !d.Argument.empty()) symboles_.Indefinit(d.Argument);
      break;
    case TypeDirective::Include:
      if (Actif()) Inclut(d.Argument, lexeme);
      break;
    case TypeDirective::Aucune:
      break;
  }
  MajActif();
  return actif_;
}

bool TAnalyseurConditionnel::Condition(const TDirective& d, std::string_view texte, uint32_t lexeme) {
  switch (d.Type) {
    case TypeDirective::Ifdef:
      return !d.Argument.empty() && symboles_.EstDefini(d.Argument);
    case TypeDirective::Ifndef:
      return d.Argument.empty() || !symboles_.EstDefini(d.Argument);
    case TypeDirective::Ifopt:
      return !d.Argument.empty() && symboles_.EstDefini(d.Argument);
    default:
      break;
  }
  std::string erreur;
  if (std::optional<bool> v = EvalueCondition(d.Argument, symboles_, &erreur)) return *v;
  Avertit(sources_.back().nom, lexeme, "cannot evaluate " + Cite(texte) + " (" + erreur + "); taken as false");
  return false;
}

// A directive that closes no conditional of this file: what the file meant
// cannot be known, so from here on it is read whole.
void TAnalyseurConditionnel::Ferme(std::string_view texte, uint32_t lexeme) {
  Source& s = sources_.back();
  Avertit(s.nom, lexeme, Cite(texte) + " closes no conditional; the rest of the file is read with every branch");
  s.brut = true;
}

void TAnalyseurConditionnel::Inclut(const std::string& demande, uint32_t lexeme) {
  const std::string incluant = sources_.back().nom;
  std::string nom = demande;
  for (std::size_t p; (p = nom.find('*')) != std::string::npos;) nom.replace(p, 1, NomDeBase(sources_.front().nom));
  const std::string trouve = TrouveFichierInclus(nom, DossierDe(incluant), contexte_.DossiersInclusion());
  if (trouve.empty()) {
    Avertit(incluant, lexeme, "include file '" + demande + "' not found");
    return;
  }
  const std::string complet = ExpandeChemin(trouve);
  for (const Source& s : sources_) {
    if (s.nom == complet) {
      Avertit(incluant, lexeme, "include file '" + demande + "' includes itself; it is not read again");
      return;
    }
  }
  std::unique_ptr<TAnalyseur> analyseur;
  try {
    analyseur = std::make_unique<TAnalyseur>(NomSysteme(complet));
  } catch (const IoError& e) {
    Avertit(incluant, lexeme, "include file '" + demande + "' cannot be read: " + e.what());
    return;
  }
  sources_.back().lexemes = lexemes_;
  lexemes_ = 0;
  courant_ = analyseur.get();
  sources_.push_back(Source{std::move(analyseur), complet, 0, cadres_.size()});
}

bool TAnalyseurConditionnel::FinDeFichier() {
  Source& s = sources_.back();
  for (std::size_t i = s.base; i < cadres_.size(); ++i) {
    const TPlaceLexeme place = RetrouveLexeme(s.nom, cadres_[i].lexeme);
    contexte_.Avertit(s.nom + "(" + std::to_string(place.Ligne) + "): " + Cite(place.Texte) +
                      " has no {$ENDIF} before the end of the file");
  }
  cadres_.resize(s.base);
  MajActif();
  if (sources_.size() == 1) return true;
  sources_.pop_back();
  courant_ = sources_.back().analyseur.get();
  lexemes_ = sources_.back().lexemes;
  return false;
}

void TAnalyseurConditionnel::Avertit(const std::string& nom, uint32_t lexeme, const std::string& texte) {
  contexte_.Avertit(nom + "(" + std::to_string(RetrouveLexeme(nom, lexeme).Ligne) + "): " + texte);
}

}  // namespace quillmap
