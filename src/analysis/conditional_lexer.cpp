#include "analysis/conditional_lexer.h"

#include <utility>

#include "platform/encoding.h"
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

const TEffetInclusion* TContexteDirectives::EffetConnu(const std::string& cle,
                                                       const std::function<bool(const TEffetInclusion&)>& vaut) const {
  if (!gardeLesEffets_) return nullptr;
  const auto it = effets_.find(cle);
  if (it == effets_.end()) return nullptr;
  for (const auto& effet : it->second) {
    if (vaut(*effet)) return effet.get();
  }
  return nullptr;
}

const std::string& TContexteDirectives::FichierInclus(const std::string& nom, const std::string& dossier) {
  std::string cle = dossier + '\0' + nom;
  if (const auto it = fichiersInclus_.find(cle); it != fichiersInclus_.end()) {
    if (gardeLesEffets_) return it->second;
    fichiersInclus_.erase(it);
  }
  std::string trouve = TrouveFichierInclus(nom, dossier, dossiers_);
  if (!trouve.empty()) trouve = ExpandeChemin(trouve);
  return fichiersInclus_.emplace(std::move(cle), std::move(trouve)).first->second;
}

std::shared_ptr<const std::string> TContexteDirectives::Contenu(const std::string& fichier) const {
  if (!gardeLesEffets_) return nullptr;
  const auto it = contenus_.find(fichier);
  return it == contenus_.end() ? nullptr : it->second;
}

void TContexteDirectives::GardeContenu(const std::string& fichier, std::string contenu) {
  contenus_[fichier] = std::make_shared<const std::string>(std::move(contenu));
}

std::size_t TContexteDirectives::Compte(const std::unordered_map<std::string, std::size_t>& c,
                                        const std::string& fichier) {
  const auto it = c.find(fichier);
  return it == c.end() ? 0 : it->second;
}

const TEffetInclusion* TContexteDirectives::GardeEffet(const std::string& cle, std::unique_ptr<TEffetInclusion> effet) {
  auto& effets = effets_[cle];
  effets.push_back(std::move(effet));
  return effets.back().get();
}

// ---------------------------------------------------------------------------

TAnalyseurConditionnel::TAnalyseurConditionnel(const std::string& nomFichier, TContexteDirectives& contexte)
    : contexte_(contexte),
      nom_(nomFichier),
      racine_(NomDeBase(nomFichier)),
      symboles_(contexte.Depart()),
      analyseur_(std::make_unique<TAnalyseur>(NomSysteme(nomFichier))) {}

TAnalyseurConditionnel::TAnalyseurConditionnel(const std::string& inclus, TAnalyseurConditionnel& incluant,
                                               std::shared_ptr<const std::string> contenu, bool garde,
                                               bool enregistre)
    : contexte_(incluant.contexte_),
      incluant_(&incluant),
      nom_(inclus),
      racine_(incluant.racine_),
      symboles_(incluant.symboles_) {
  if (contenu) {
    analyseur_ = std::make_unique<TAnalyseur>(std::make_unique<TFileBufLec>(NomSysteme(inclus), std::move(contenu)));
  } else {
    if (garde) contenu_ = std::make_unique<std::string>();
    analyseur_ = std::make_unique<TAnalyseur>(std::make_unique<TFileBufLec>(NomSysteme(inclus), contenu_.get()));
    ++contexte_.ouvertures_[inclus];
  }
  ++contexte_.lectures_[inclus];
  if (enregistre) effet_ = std::make_unique<TEffetInclusion>();
  MajSimple();
}

TAnalyseurConditionnel::~TAnalyseurConditionnel() = default;

const std::string& TAnalyseurConditionnel::Lexeme() const {
  if (!dAilleurs_) return analyseur_->Lexeme();
  texteDAilleurs_.assign(vueDAilleurs_);
  return texteDAilleurs_;
}

uint8_t TAnalyseurConditionnel::AnalLexCompose() {
  const uint8_t code = Prochain();
  if (effet_ && code != lxFinTexte) Enregistre(code);
  return code;
}

uint8_t TAnalyseurConditionnel::Prochain() {
  for (;;) {
    if (rejeu_.effet != nullptr) {
      const uint8_t code = Rejoue();
      if (code != lxFinTexte) return code;
      continue;
    }
    if (enfant_) {
      const uint8_t code = enfant_->AnalLex();
      if (code != lxFinTexte) {
        dAilleurs_ = true;
        vueDAilleurs_ = enfant_->LexemeVu();
        return code;
      }
      FinDeLInclus();
      continue;
    }
    dAilleurs_ = false;
    const uint8_t code = analyseur_->AnalLex();
    if (actif_ && code != lxCommentaire && code != lxFinTexte) return code;
    return Suite(code);
  }
}

uint8_t TAnalyseurConditionnel::Suite(uint8_t code) {
  for (;; code = analyseur_->AnalLex()) {
    if (code == lxCommentaire) {
      const std::string_view texte = analyseur_->LexemeVu();
      if (!brut_ && EstDirective(texte)) {
        if (Directive(texte, analyseur_->PlaceLexeme())) return code;
        continue;
      }
    } else if (code == lxFinTexte) {
      FinDeFichier();
      return code;
    }
    if (actif_) return code;
  }
}

uint8_t TAnalyseurConditionnel::AvanceJusqua(const TMotsCles& mots) {
  static constexpr TMotsCles kAucun;
  // A record has every lexeme, for as long as it is kept.
  while (effet_) {
    const uint8_t code = AnalLexCompose();
    if (code == lxFinTexte || mots.Contient(code)) return code;
  }
  for (;;) {
    if (rejeu_.effet != nullptr) {
      const uint8_t code = AvanceDansRejeu(mots);
      if (code != lxFinTexte) return code;
      continue;
    }
    if (enfant_) {
      const uint8_t code = enfant_->AvanceJusqua(mots);
      if (code != lxFinTexte) {
        dAilleurs_ = true;
        vueDAilleurs_ = enfant_->LexemeVu();
        return code;
      }
      FinDeLInclus();
      continue;
    }
    dAilleurs_ = false;
    // In a branch left out, to the next directive: nothing else counts.
    const uint8_t code = analyseur_->AvanceJusqua(actif_ ? mots : kAucun, !brut_);
    if (code == lxCommentaire) {
      Directive(analyseur_->LexemeVu(), analyseur_->PlaceLexeme());
      continue;
    }
    if (code == lxFinTexte) FinDeFichier();
    return code;
  }
}

uint8_t TAnalyseurConditionnel::Rejoue() {
  if (rejeu_.suivant.lexeme == rejeu_.effet->Nombre()) {
    rejeu_ = {};
    MajSimple();
    return lxFinTexte;
  }
  return Rejoint();
}

uint8_t TAnalyseurConditionnel::AvanceDansRejeu(const TMotsCles& mots) {
  const TEffetInclusion& e = *rejeu_.effet;
  std::size_t& m = rejeu_.mot;
  while (m < e.Mots.size() && (e.Mots[m].lexeme < rejeu_.suivant.lexeme || !mots.Contient(e.Code(e.Mots[m])))) ++m;
  rejeu_.suivant = m < e.Mots.size() ? e.Mots[m] : e.Fin();
  return Rejoue();
}

uint8_t TAnalyseurConditionnel::Rejoint() {
  const TEffetInclusion& e = *rejeu_.effet;
  TEffetInclusion::Curseur& c = rejeu_.suivant;
  const uint8_t code = e.Code(c);
  dAilleurs_ = true;
  vueDAilleurs_ = e.Texte(c);
  e.Passe(c);
  return code;
}

// A file's bytes are kept up to this size.
constexpr std::size_t kOctetsGardesMax = std::size_t{1} << 20;

void TAnalyseurConditionnel::FinDeLInclus() {
  TAnalyseurConditionnel& inclus = *enfant_;
  if (inclus.contenu_ && inclus.contenu_->size() <= kOctetsGardesMax) {
    contexte_.GardeContenu(inclus.nom_, std::move(*inclus.contenu_));
  }
  if (std::unique_ptr<TEffetInclusion> effet = std::move(inclus.effet_)) {
    effet->Symboles = inclus.symboles_.Fige();
    effet->Ajuste();
    Retient(*effet);
    symboles_.Reprend(contexte_.GardeEffet(cleEnfant_, std::move(effet))->Symboles);
  } else {
    // Not recorded whole: neither is this file's reading.
    if (effet_) Abandonne();
    symboles_.Reprend(inclus.symboles_.Fige());
  }
  enfant_.reset();
  MajSimple();
}

// A record holds at most this many lexemes; past that, the file is read
// wherever it is included.
constexpr std::size_t kLexemesGardesMax = std::size_t{1} << 18;

void TAnalyseurConditionnel::Enregistre(uint8_t code) {
  effet_->Ajoute(code, LexemeVu());
  if (effet_->Nombre() > kLexemesGardesMax) Abandonne();
}

void TAnalyseurConditionnel::Abandonne() {
  effet_.reset();
  MajSimple();
}

TPlaceLexeme RetrouvePlace(const std::string& nomFichier, uint64_t lieu) {
  TPlaceLexeme place;
  try {
    TAnalyseur a(NomSysteme(nomFichier));
    place.Ligne = 1;
    bool finCR = false;
    for (;;) {
      const uint8_t code = a.AnalLex();
      if (a.PlaceLexeme() >= lieu) {
        if (a.PlaceLexeme() == lieu) place.Texte = a.Lexeme();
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

bool TAnalyseurConditionnel::Directive(std::string_view texte, uint64_t place) {
  const TDirective d = LitDirective(texte);
  switch (d.Type) {
    case TypeDirective::Ifdef:
    case TypeDirective::Ifndef:
    case TypeDirective::Ifopt:
    case TypeDirective::If: {
      // Inside a branch left out, nothing is evaluated: only the nesting counts.
      const bool parent = Actif();
      const bool vrai = parent && Condition(d, texte, place);
      cadres_.push_back(Cadre{parent, vrai, vrai, place});
      break;
    }
    case TypeDirective::Elseif:
    case TypeDirective::Else:
      if (cadres_.empty()) {
        Ferme(texte, place);
        break;
      }
      if (Cadre& k = cadres_.back(); !k.parentActif || k.pris) {
        k.actif = false;
      } else {
        k.actif = d.Type == TypeDirective::Else || Condition(d, texte, place);
        k.pris = k.actif;
      }
      break;
    case TypeDirective::Endif:
    case TypeDirective::Ifend:
      if (cadres_.empty()) {
        Ferme(texte, place);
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
      if (Actif()) Inclut(d.Argument, place);
      break;
    case TypeDirective::Aucune:
      break;
  }
  MajActif();
  return actif_;
}

bool TAnalyseurConditionnel::Condition(const TDirective& d, std::string_view texte, uint64_t place) {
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
  if (std::optional<bool> v = EvalueCondition(d.Argument, symboles_, &erreur, contexte_.Syntaxe())) return *v;
  Avertit(place, "cannot evaluate " + Cite(texte) + " (" + erreur + "); taken as false");
  return false;
}

// A directive that closes no conditional of this file: what the file meant
// cannot be known, so from here on it is read whole.
void TAnalyseurConditionnel::Ferme(std::string_view texte, uint64_t place) {
  Avertit(place, Cite(texte) + " closes no conditional; the rest of the file is read with every branch");
  brut_ = true;
}

void TAnalyseurConditionnel::Inclut(const std::string& demande, uint64_t place) {
  std::string nom = demande;
  if (nom.find('*') != std::string::npos) {
    for (std::size_t p; (p = nom.find('*')) != std::string::npos;) nom.replace(p, 1, racine_);
    if (effet_) effet_->Racine = racine_;
  }
  const std::string complet = contexte_.FichierInclus(nom, DossierDe(nom_));
  if (complet.empty()) {
    Avertit(place, "include file '" + demande + "' not found");
    return;
  }
  if (LuNote(complet)) {
    Avertit(place, "include file '" + demande + "' includes itself; it is not read again");
    return;
  }
  std::string cle = complet + '\0' + symboles_.Etat();
  if (const TEffetInclusion* effet = contexte_.EffetConnu(cle, [this](const TEffetInclusion& e) { return Vaut(e); })) {
    Retient(*effet);
    // Nothing in the record is evaluated again: its symbols hold at once.
    symboles_.Reprend(effet->Symboles);
    rejeu_ = Rejeu{effet, {}, 0};
    MajSimple();
    return;
  }
  const bool garde = contexte_.GardeLesEffets();
  const bool enregistre = garde && contexte_.Rencontre(cle) >= 2;
  try {
    enfant_.reset(new TAnalyseurConditionnel(complet, *this, contexte_.Contenu(complet), garde, enregistre));
  } catch (const IoError& e) {
    Avertit(place, "include file '" + demande + "' cannot be read: " + e.what());
    return;
  }
  cleEnfant_ = std::move(cle);
  MajSimple();
}

void TAnalyseurConditionnel::FinDeFichier() {
  for (const Cadre& k : cadres_) {
    const TPlaceLexeme place = RetrouvePlace(nom_, k.place);
    contexte_.Avertit(nom_ + "(" + std::to_string(place.Ligne) + "): " + Cite(place.Texte) +
                      " has no {$ENDIF} before the end of the file");
  }
  cadres_.clear();
  MajActif();
}

bool TAnalyseurConditionnel::Lu(const std::string& fichier) const {
  return fichier == nom_ || (incluant_ != nullptr && incluant_->Lu(fichier));
}

// This file is read wherever its effect is given out again: only the files
// around it make the answer.
bool TAnalyseurConditionnel::LuNote(const std::string& fichier) {
  const bool lu = Lu(fichier);
  if (effet_ && fichier != nom_) effet_->NoteChaine(fichier, lu);
  return lu;
}

bool TAnalyseurConditionnel::Vaut(const TEffetInclusion& effet) const {
  if (effet.Racine && *effet.Racine != racine_) return false;
  for (const auto& [fichier, lu] : effet.Chaine) {
    if (Lu(fichier) != lu) return false;
  }
  return true;
}

// What an include's effect depended on, this file's effect depends on too.
void TAnalyseurConditionnel::Retient(const TEffetInclusion& effet) {
  if (!effet_) return;
  for (const auto& [fichier, lu] : effet.Chaine) {
    if (fichier != nom_) effet_->NoteChaine(fichier, lu);
  }
  if (effet.Racine) effet_->Racine = effet.Racine;
}

void TAnalyseurConditionnel::Avertit(uint64_t place, const std::string& texte) {
  contexte_.Avertit(nom_ + "(" + std::to_string(RetrouvePlace(nom_, place).Ligne) + "): " + texte);
}

}  // namespace quillmap
