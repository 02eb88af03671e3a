#include "project/delphi_project.h"

#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/lexer.h"
#include "analysis/targets.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "project/msbuild.h"
#include "project/xml_tree.h"

namespace quillmap {

namespace {

std::string_view SansBlancs(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool FinitPar(std::string_view s, std::string_view fin) {
  return s.size() >= fin.size() && EgauxSansCasse(s.substr(s.size() - fin.size()), fin);
}

// "dir/Vcl.Main.pas" gives "Vcl.Main": a unit's name is its file's name
// without the last extension, dots of a dotted name kept.
std::string NomSansExtension(std::string_view chemin) {
  const std::size_t barre = chemin.find_last_of("/\\");
  std::string_view nom = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  const std::size_t point = nom.rfind('.');
  if (point != std::string_view::npos && point > 0) nom = nom.substr(0, point);
  return std::string(nom);
}

// A name written for Windows, relative to dossier, as a path of this
// system: nullopt (with why) when it is a drive path, which names nothing
// here.
std::optional<std::string> CheminLocal(std::string_view piece, const std::string& dossier, std::string& pourquoi) {
  if (piece.size() >= 2 && std::isalpha(static_cast<unsigned char>(piece[0])) && piece[1] == ':') {
    pourquoi = "a Windows drive path names no folder here";
    return std::nullopt;
  }
  std::string nom = SeparateursUnix(piece);
  if (nom.empty() || nom.front() != '/') nom = dossier + "/" + nom;
  return ExpandeChemin(nom);
}

// A package source's two clauses, read with the program's lexer.
struct TClausesPaquet {
  struct TEntree {
    std::string Nom;
    std::string Chemin;  // as written between the quotes, empty without "in"
    long Ligne = 0;
  };
  std::vector<TEntree> Contient;
  std::vector<TEntree> Requis;
};

// A project file, or one it imports, by its system name: LitXml reads only
// a regular file of a size a project file may have, since a path a project
// names may lead to a pipe or a device.
std::unique_ptr<TNoeudXml> LitXmlOrdinaire(const std::string& chemin) { return LitXml(NomSysteme(chemin)); }

constexpr std::string_view kMarqueUtf8 = "\xEF\xBB\xBF";

// The lexemes that count, with their lines: blanks, line ends and comments
// (directives among them) are passed over.
class LexemesPaquet {
 public:
  explicit LexemesPaquet(const std::string& chemin) : a_(chemin) {}

  struct TLexeme {
    uint8_t Code = lxFinTexte;
    std::string Texte;
    long Ligne = 1;
  };

  const TLexeme& Suivant() {
    for (;;) {
      const uint8_t c = a_.AnalLex();
      if (c == lxFinLigne) {
        ++ligne_;
        continue;
      }
      if (c == lxCommentaire) {
        ligne_ += FinsDeLigne(a_.LexemeVu());
        continue;
      }
      if (c == lxBlancs || c == lxCaractere) continue;
      // A source saved as UTF-8 may begin with its byte order mark, which
      // the lexer reads as a letter and two characters.
      if (const uint64_t place = a_.PlaceLexeme(); place < 3 && a_.LexemeVu() == kMarqueUtf8.substr(place, 1)) {
        continue;
      }
      courant_ = TLexeme{c, std::string(a_.LexemeVu()), ligne_};
      if (c == lxChaine) ligne_ += FinsDeLigne(courant_.Texte);
      return courant_;
    }
  }

 private:
  static long FinsDeLigne(std::string_view s) {
    long n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'))) ++n;
    }
    return n;
  }

  TAnalyseur a_;
  TLexeme courant_;
  long ligne_ = 1;
};

bool EstMotCle(const LexemesPaquet::TLexeme& l, std::string_view mot) {
  return (l.Code == lxIdentificateur || l.Code >= lxPremierMotReserve) && EgauxSansCasse(l.Texte, mot);
}

bool EstNom(const LexemesPaquet::TLexeme& l) { return l.Code == lxIdentificateur; }

// A Pascal string's text: the quotes taken off, a doubled quote made one.
std::string TexteChaine(std::string_view brut) {
  std::string r;
  bool dedans = false;
  for (std::size_t i = 0; i < brut.size(); ++i) {
    if (brut[i] != '\'') {
      if (dedans) r += brut[i];
      continue;
    }
    if (dedans && i + 1 < brut.size() && brut[i + 1] == '\'') {
      r += '\'';
      ++i;
    } else {
      dedans = !dedans;
    }
  }
  return r;
}

// One clause: entries separated by "," up to ";" (or the end of the text),
// each a dotted name, then for contains an optional `in 'path'`; anything
// else in an entry (a form comment is a comment already) is passed over.
void LitClause(LexemesPaquet& lx, std::vector<TClausesPaquet::TEntree>& entrees) {
  const LexemesPaquet::TLexeme* l = &lx.Suivant();
  while (l->Code != lxFinTexte && l->Code != lxPointVirgule) {
    if (!EstNom(*l)) {
      l = &lx.Suivant();
      continue;
    }
    TClausesPaquet::TEntree e{l->Texte, {}, l->Ligne};
    l = &lx.Suivant();
    while (l->Code == lxPoint) {
      l = &lx.Suivant();
      if (!EstNom(*l)) break;
      e.Nom += "." + l->Texte;
      l = &lx.Suivant();
    }
    std::string chaine;
    bool apresIn = false;
    while (l->Code != lxFinTexte && l->Code != lxVirgule && l->Code != lxPointVirgule) {
      if (l->Code == lxIn) {
        apresIn = true;
      } else if (l->Code == lxChaine && apresIn) {
        chaine += l->Texte;
      }
      l = &lx.Suivant();
    }
    e.Chemin = TexteChaine(chaine);
    entrees.push_back(std::move(e));
    if (l->Code == lxVirgule) l = &lx.Suivant();
  }
}

TClausesPaquet LitClausesPaquet(const std::string& chemin) {
  LexemesPaquet lx(chemin);
  const LexemesPaquet::TLexeme& premier = lx.Suivant();
  if (!EstMotCle(premier, "package")) {
    throw XmlError(chemin, premier.Ligne,
                   "not a package source: it begins with \"" + premier.Texte + "\" where \"package\" is expected");
  }
  TClausesPaquet clauses;
  for (const LexemesPaquet::TLexeme* l = &lx.Suivant(); l->Code != lxFinTexte; l = &lx.Suivant()) {
    if (EstMotCle(*l, "requires")) {
      LitClause(lx, clauses.Requis);
    } else if (EstMotCle(*l, "contains")) {
      LitClause(lx, clauses.Contient);
    } else if (EstMotCle(*l, "end")) {
      break;
    }
  }
  return clauses;
}

// The project's units and packages, each name once (the first one met
// counts, in any case), without a pass over the list for each.
class Ajouts {
 public:
  explicit Ajouts(TParametresProjet& p) : p_(p) {
    for (const auto& [nom, chemin] : p.UnitesDuProjet) unites_.insert(MajusculesAscii(nom));
    for (const std::string& nom : p.PaquetsRequis) paquets_.insert(MajusculesAscii(nom));
  }
  void Unite(std::string nom, std::string chemin) {
    if (unites_.insert(MajusculesAscii(nom)).second) p_.UnitesDuProjet.emplace_back(std::move(nom), std::move(chemin));
  }
  void Paquet(std::string nom) {
    if (paquets_.insert(MajusculesAscii(nom)).second) p_.PaquetsRequis.push_back(std::move(nom));
  }

 private:
  TParametresProjet& p_;
  std::unordered_set<std::string> unites_, paquets_;
};

// The package's clauses into p: the units it contains at their files, the
// packages it requires. A unit without a path is looked for where the
// compiler looks: the package's folder, then its search path.
void LitPaquetDans(const std::string& dpk, TParametresProjet& p) {
  const TClausesPaquet clauses = LitClausesPaquet(dpk);
  const std::string dossier = DossierDe(dpk);
  Ajouts ajouts(p);
  const auto avertit = [&](const TClausesPaquet::TEntree& e, std::string valeur, std::string raison) {
    p.Avertissements.push_back({dpk, e.Ligne, "contains", std::move(valeur), std::move(raison)});
  };
  for (const TClausesPaquet::TEntree& e : clauses.Contient) {
    if (!e.Chemin.empty()) {
      std::string pourquoi;
      const std::optional<std::string> local = CheminLocal(e.Chemin, dossier, pourquoi);
      const std::string trouve = local ? TrouveFichier(*local) : std::string();
      if (trouve.empty()) {
        avertit(e, e.Chemin, local ? "no such file" : pourquoi);
      } else {
        ajouts.Unite(e.Nom, trouve);
      }
      continue;
    }
    std::string trouve = TrouveFichier(dossier + "/" + e.Nom + ".pas");
    for (std::size_t i = 0; trouve.empty() && i < p.Unites.size(); ++i) {
      trouve = TrouveFichier(p.Unites[i].Chemin + "/" + e.Nom + ".pas");
    }
    if (trouve.empty()) {
      avertit(e, e.Nom, "the unit is neither in the package's folder nor in its search path");
    } else {
      ajouts.Unite(e.Nom, trouve);
    }
  }
  for (const TClausesPaquet::TEntree& e : clauses.Requis) ajouts.Paquet(e.Nom);
}

// The .dproj being read: its tree, its evaluation, what it gives.
class LectureDproj {
 public:
  LectureDproj(const std::string& chemin, const TOptionsDelphi& options)
      : chemin_(chemin), dossier_(DossierDe(chemin)), eval_(chemin, DossierDe(chemin)), options_(options) {}

  // paquet: the .dpk whose options the file holds, when it is read for one
  // (its MainSource is then not consulted).
  TParametresProjet Lit(const std::string* paquet);

 private:
  struct TConfiguration {
    std::string Nom, Cle, Parent;
    long Ligne = 0;
  };

  void Avertit(long ligne, std::string element, std::string valeur, std::string raison) {
    AvertitDans(chemin_, ligne, std::move(element), std::move(valeur), std::move(raison));
  }
  void AvertitDans(const std::string& fichier, long ligne, std::string element, std::string valeur,
                   std::string raison) {
    for (const TAvertissementProjet& a : p_.Avertissements) {
      if (a.Fichier == fichier && a.Ligne == ligne && a.Element == element && a.Valeur == valeur) return;
    }
    p_.Avertissements.push_back({fichier, ligne, std::move(element), std::move(valeur), std::move(raison)});
  }

  // The steps of Lit, in their order.
  void FixeReservees(const char* quoi, const std::string& chemin);
  void Evalue();
  void Listes();
  std::string SourceNommee();
  void DeclareProprietes(const TNoeudXml& n, int profondeur = 0);
  void EvalueProprietes(const TNoeudXml& n);
  void Importe(const TNoeudXml& import);
  void EvalueElements(const TNoeudXml& groupe);
  bool ConditionDe(const TNoeudXml& n) {
    const std::string* c = n.Attribut("Condition");
    return c == nullptr || eval_.Condition(*c, n.Ligne);
  }

  // The pieces of a list property (";" separated), as model text, with the
  // warnings for those that hold an unresolved reference; nom is the
  // property, for the messages.
  std::vector<std::string> Pieces(std::string_view nom);
  std::vector<TDossierProjet> Dossiers(std::string_view nom);
  std::pair<std::string, long> OuEcrit(std::string_view nom, const std::string& piece) const;
  void VerifieConfigurations();
  void Plateforme();
  // The units and packages the file names, after those of the package
  // source it stands for, when it stands for one.
  void UnitesEtPaquets(const std::string* paquet);

  std::string chemin_;
  std::string dossier_;
  TEvaluationMsBuild eval_;
  TOptionsDelphi options_;
  std::unique_ptr<TNoeudXml> racine_;
  std::vector<const TNoeudXml*> groupesElements_;  // the ItemGroups that apply, in order
  std::vector<TConfiguration> configurations_;
  std::vector<std::pair<std::string, long>> references_;  // DCCReference pieces, with their lines
  // Every value the file writes for a property (by upper-cased name), with
  // its line, whether it applies or not.
  struct TEcrit {
    std::string Fichier;
    long Ligne;
    std::string Brut;
  };
  std::unordered_map<std::string, std::vector<TEcrit>> ecrits_;
  // The files imported (option sets), kept while their items are read, and
  // the chain of imports being evaluated, the project first.
  std::vector<std::unique_ptr<TNoeudXml>> importes_;
  std::vector<std::string> pile_;
  // The property that names the configuration: Config, or Configuration in
  // the files of Delphi 2007, which have no Config.
  std::string proprieteConfig_ = "Config";
  TParametresProjet p_;
};

// Choose elements nest at most this deep, as in MSBuild.
constexpr int kProfondeurChooseMax = 50;

void LectureDproj::DeclareProprietes(const TNoeudXml& n, int profondeur) {
  if (profondeur > 2 * kProfondeurChooseMax) {
    throw XmlError(chemin_, n.Ligne,
                   "Choose elements nest more than " + std::to_string(kProfondeurChooseMax) + " deep");
  }
  for (const auto& e : n.Enfants) {
    if (EgauxSansCasse(e->Nom, "PropertyGroup")) {
      for (const auto& prop : e->Enfants) {
        eval_.Declare(prop->Nom);
        ecrits_[MajusculesAscii(prop->Nom)].push_back({eval_.Fichier(), prop->Ligne, prop->Texte});
      }
    } else if (EgauxSansCasse(e->Nom, "Choose") || EgauxSansCasse(e->Nom, "When") ||
               EgauxSansCasse(e->Nom, "Otherwise")) {
      DeclareProprietes(*e, profondeur + 1);
    }
  }
}

// Where a piece of a list was written: the first value of the property, in
// document order, that holds it as written; else the last assignment (a
// piece made by a reference, such as `.\$(Config)`).
std::pair<std::string, long> LectureDproj::OuEcrit(std::string_view nom, const std::string& piece) const {
  const auto it = ecrits_.find(MajusculesAscii(nom));
  if (it != ecrits_.end()) {
    for (const TEcrit& e : it->second) {
      std::string_view reste = e.Brut;
      while (!reste.empty()) {
        const std::size_t pv = reste.find(';');
        if (Utf8ToCp1252(Desechappe(SansBlancs(reste.substr(0, pv)))) == piece) return {e.Fichier, e.Ligne};
        reste = pv == std::string_view::npos ? std::string_view() : reste.substr(pv + 1);
      }
    }
  }
  return {eval_.FichierDe(nom), eval_.LigneDe(nom)};
}

// MSBuild's first pass: properties, Choose and imports in document order;
// the item groups are kept for the second, which sees the final values.
void LectureDproj::EvalueProprietes(const TNoeudXml& n) {
  for (const auto& e : n.Enfants) {
    if (EgauxSansCasse(e->Nom, "PropertyGroup")) {
      if (!ConditionDe(*e)) continue;
      for (const auto& prop : e->Enfants) {
        if (!ConditionDe(*prop)) continue;
        eval_.Affecte(prop->Nom, eval_.Developpe(prop->Texte, prop->Nom, prop->Ligne), prop->Ligne);
      }
    } else if (EgauxSansCasse(e->Nom, "ItemGroup")) {
      groupesElements_.push_back(e.get());
    } else if (EgauxSansCasse(e->Nom, "Choose")) {
      const TNoeudXml* choisi = nullptr;
      for (const TNoeudXml* quand : e->EnfantsNommes("When")) {
        if (ConditionDe(*quand)) {
          choisi = quand;
          break;
        }
      }
      if (choisi == nullptr) choisi = e->Enfant("Otherwise");
      if (choisi != nullptr) EvalueProprietes(*choisi);
    } else if (EgauxSansCasse(e->Nom, "Import")) {
      Importe(*e);
    }
  }
}

// Imports as deep as this, and no deeper, are followed.
constexpr std::size_t kImportsMax = 16;

// An option set the project refers to (a .optset beside it) is imported:
// its groups are evaluated where the Import stands, as if written there.
// An import through the IDE's folders (`$(BDS)\Bin\CodeGear.Delphi.Targets`,
// the user's tools under `$(APPDATA)`) brings the build's rules, not the
// project's options: it is left alone, its condition unread, with no word.
void LectureDproj::Importe(const TNoeudXml& import) {
  const std::string* projet = import.Attribut("Project");
  if (projet == nullptr) return;
  const std::string valeur = eval_.Developpe(*projet, "Import", import.Ligne);
  if (TEvaluationMsBuild::ContientMarque(valeur) || !ConditionDe(import)) return;
  const std::string fichier = eval_.Fichier();
  const std::string nom = Utf8ToCp1252(Desechappe(SansBlancs(valeur)));
  if (nom.find_first_of("*?") != std::string::npos) {
    AvertitDans(fichier, import.Ligne, "Import", nom, "imports by wildcard are not followed");
    return;
  }
  std::string pourquoi;
  const std::optional<std::string> local = CheminLocal(nom, DossierDe(fichier), pourquoi);
  const std::string trouve = local ? TrouveFichier(*local) : std::string();
  if (trouve.empty()) {
    throw XmlError(fichier, import.Ligne,
                   "the imported project " + nom + " is not there" + (local ? "" : ": " + pourquoi));
  }
  for (const std::string& f : pile_) {
    if (f == trouve)
      throw XmlError(fichier, import.Ligne, "the import of " + trouve + " goes round: it imports itself");
  }
  if (pile_.size() > kImportsMax) {
    throw XmlError(fichier, import.Ligne, "imports nest more than " + std::to_string(kImportsMax) + " deep");
  }
  importes_.push_back(LitXmlOrdinaire(trouve));
  const TNoeudXml& racine = *importes_.back();
  if (!EgauxSansCasse(racine.Nom, "Project")) {
    throw XmlError(trouve, racine.Ligne,
                   "not an MSBuild project: its document element is <" + racine.Nom + ">, not <Project>");
  }
  pile_.push_back(trouve);
  eval_.FixeFichier(trouve);
  FixeReservees("ThisFile", trouve);
  DeclareProprietes(racine);
  EvalueProprietes(racine);
  FixeReservees("ThisFile", fichier);
  eval_.FixeFichier(fichier);
  pile_.pop_back();
}

void LectureDproj::EvalueElements(const TNoeudXml& groupe) {
  if (!ConditionDe(groupe)) return;
  for (const auto& el : groupe.Enfants) {
    if (!ConditionDe(*el)) continue;
    const std::string* inclus = el->Attribut("Include");
    if (inclus == nullptr) continue;
    if (EgauxSansCasse(el->Nom, "DCCReference")) {
      references_.emplace_back(eval_.Developpe(*inclus, "DCCReference", el->Ligne), el->Ligne);
    } else if (EgauxSansCasse(el->Nom, "BuildConfiguration")) {
      TConfiguration c;
      c.Nom = std::string(SansBlancs(*inclus));
      if (const TNoeudXml* k = el->Enfant("Key")) c.Cle = std::string(SansBlancs(k->Texte));
      if (const TNoeudXml* par = el->Enfant("CfgParent")) c.Parent = std::string(SansBlancs(par->Texte));
      c.Ligne = el->Ligne;
      configurations_.push_back(std::move(c));
    }
  }
}

std::vector<std::string> LectureDproj::Pieces(std::string_view nom) {
  std::vector<std::string> pieces;
  const std::string* valeur = eval_.Valeur(nom);
  if (valeur == nullptr) return pieces;
  std::string_view reste = *valeur;
  while (!reste.empty()) {
    const std::size_t pv = reste.find(';');
    const std::string_view piece = SansBlancs(reste.substr(0, pv));
    reste = pv == std::string_view::npos ? std::string_view() : reste.substr(pv + 1);
    if (piece.empty()) continue;
    if (const TEvaluationMsBuild::TReference* r = eval_.Inconnue(piece)) {
      AvertitDans(r->Fichier, r->Ligne, std::string(nom), eval_.TelQuEcrit(piece), r->Raison);
      continue;
    }
    pieces.push_back(Utf8ToCp1252(Desechappe(piece)));
  }
  return pieces;
}

std::vector<TDossierProjet> LectureDproj::Dossiers(std::string_view nom) {
  std::vector<TDossierProjet> dossiers;
  std::unordered_set<std::string> vus;
  for (const std::string& piece : Pieces(nom)) {
    std::string pourquoi;
    const std::optional<std::string> local = CheminLocal(piece, dossier_, pourquoi);
    const std::string trouve = local ? TrouveRepertoire(*local) : std::string();
    if (trouve.empty()) {
      const auto [fichier, ligne] = OuEcrit(nom, piece);
      AvertitDans(fichier, ligne, std::string(nom), piece, local ? "no such folder" : pourquoi);
      continue;
    }
    if (vus.insert(trouve).second) dossiers.push_back({trouve, OrigineDossier::Projet, chemin_});
  }
  return dossiers;
}

// The configurations and their parents, as the IDE lists them: the one in
// force must be one of them, and the chain of its parents must end. The
// evaluation has already applied the groups of the ancestors whose keys the
// file's conditions set; an ancestor whose key no condition set is one the
// IDE would show inherited and the build would not apply.
void LectureDproj::VerifieConfigurations() {
  const auto parCle = [&](const std::string& cle) -> const TConfiguration* {
    for (const TConfiguration& c : configurations_) {
      if (EgauxSansCasse(c.Cle, cle)) return &c;
    }
    return nullptr;
  };
  for (const TConfiguration& c : configurations_) {
    std::vector<const TConfiguration*> chaine{&c};
    const TConfiguration* courante = &c;
    while (!courante->Parent.empty()) {
      const TConfiguration* parent = parCle(courante->Parent);
      if (parent == nullptr) {
        Avertit(courante->Ligne, "CfgParent", courante->Parent, "no configuration of the project has that key");
        break;
      }
      bool boucle = false;
      for (const TConfiguration* vue : chaine) boucle = boucle || vue == parent;
      chaine.push_back(parent);
      if (boucle) {
        std::string suite;
        for (const TConfiguration* vue : chaine)
          suite += (suite.empty() ? "" : " -> ") + vue->Nom + " (" + vue->Cle + ")";
        throw XmlError(chemin_, c.Ligne, "the configurations' parents (CfgParent) loop: " + suite);
      }
      courante = parent;
    }
  }
  if (configurations_.empty()) return;
  const TConfiguration* enVigueur = nullptr;
  for (const TConfiguration& c : configurations_) {
    if (EgauxSansCasse(c.Nom, p_.Configuration)) enVigueur = &c;
  }
  if (enVigueur == nullptr) {
    std::string noms;
    for (const TConfiguration& c : configurations_) noms += (noms.empty() ? "" : ", ") + c.Nom;
    const std::string quoi = "there is no configuration named \"" + p_.Configuration + "\"; the project has " + noms;
    if (!options_.Configuration.empty()) throw XmlError(chemin_, configurations_.front().Ligne, quoi);
    AvertitDans(eval_.FichierDe(proprieteConfig_), eval_.LigneDe(proprieteConfig_), proprieteConfig_, p_.Configuration,
                quoi);
    return;
  }
  for (const TConfiguration* c = enVigueur; c != nullptr; c = c->Parent.empty() ? nullptr : parCle(c->Parent)) {
    const std::string* drapeau = eval_.Valeur(c->Cle);
    if (c->Cle.empty() || (drapeau != nullptr && !drapeau->empty())) continue;
    Avertit(c->Ligne, "BuildConfiguration", c->Nom,
            "the options of " + c->Nom + " do not apply to " + p_.Configuration + ": no condition of the file sets $(" +
                c->Cle + ")");
  }
}

void LectureDproj::Plateforme() {
  if (p_.Plateforme.empty()) {
    Avertit(racine_->Ligne, "Platform", "", "the project names no platform; no target is chosen");
    return;
  }
  if (EgauxSansCasse(p_.Plateforme, "Win32")) {
    p_.Cible = "delphi-win32";
  } else if (EgauxSansCasse(p_.Plateforme, "Win64")) {
    p_.Cible = "delphi-win64";
  } else {
    AvertitDans(eval_.FichierDe("Platform"), eval_.LigneDe("Platform"), "Platform", p_.Plateforme,
                "no target reads sources as Delphi does for this platform; the directives are not evaluated");
  }
  // The platforms the project is set up for, as the IDE records them.
  const TNoeudXml* liste = racine_->Chemin("ProjectExtensions/BorlandProject/Platforms");
  if (liste == nullptr || liste->Enfants.empty()) return;
  for (const TNoeudXml* pf : liste->EnfantsNommes("Platform")) {
    const std::string* nom = pf->Attribut("value");
    if (nom != nullptr && EgauxSansCasse(*nom, p_.Plateforme) && EgauxSansCasse(SansBlancs(pf->Texte), "True")) return;
  }
  Avertit(liste->Ligne, "Platforms", p_.Plateforme, "the project is not set up for this platform");
}

void LectureDproj::UnitesEtPaquets(const std::string* paquet) {
  if (paquet != nullptr) LitPaquetDans(*paquet, p_);
  Ajouts ajouts(p_);
  for (const auto& [valeur, ligne] : references_) {
    std::string_view reste = valeur;
    while (!reste.empty()) {
      const std::size_t pv = reste.find(';');
      const std::string_view brut = SansBlancs(reste.substr(0, pv));
      reste = pv == std::string_view::npos ? std::string_view() : reste.substr(pv + 1);
      if (brut.empty()) continue;
      if (const TEvaluationMsBuild::TReference* r = eval_.Inconnue(brut)) {
        AvertitDans(r->Fichier, r->Ligne, "DCCReference", eval_.TelQuEcrit(brut), r->Raison);
        continue;
      }
      const std::string piece = Utf8ToCp1252(Desechappe(brut));
      if (FinitPar(piece, ".dcp")) {
        ajouts.Paquet(NomSansExtension(piece));
        continue;
      }
      std::string pourquoi;
      const std::optional<std::string> local = CheminLocal(piece, dossier_, pourquoi);
      const std::string trouve = local ? TrouveFichier(*local) : std::string();
      if (trouve.empty()) {
        Avertit(ligne, "DCCReference", piece, local ? "no such file" : pourquoi);
      } else {
        ajouts.Unite(NomSansExtension(trouve), trouve);
      }
    }
  }
}

// MSBuild's reserved properties that a project may name about a file: the
// project itself ("Project"), or the file being evaluated ("ThisFile"), an
// option set while it is imported. Only ThisFile's folder ends with a
// separator, as MSBuild gives them.
void LectureDproj::FixeReservees(const char* quoi, const std::string& chemin) {
  const std::string prefixe = std::string("MSBuild") + quoi;
  const bool projet = prefixe == "MSBuildProject";
  const std::string dossier = Cp1252ToUtf8(DossierDe(chemin));
  const std::string fichier = Cp1252ToUtf8(chemin.substr(chemin.find_last_of('/') + 1));
  const std::size_t point = fichier.rfind('.');
  eval_.Fixe(prefixe + "Directory", projet ? dossier : dossier + "/");
  eval_.Fixe(projet ? "MSBuildProjectFile" : "MSBuildThisFile", fichier);
  eval_.Fixe(prefixe + "FullPath", dossier + "/" + fichier);
  eval_.Fixe(prefixe + "Name", fichier.substr(0, point));
  eval_.Fixe(prefixe + "Extension", point == std::string::npos ? "" : fichier.substr(point));
}

void LectureDproj::Evalue() {
  FixeReservees("Project", chemin_);
  FixeReservees("ThisFile", chemin_);
  DeclareProprietes(*racine_);
  if (!eval_.EstDeclaree("Config") && eval_.EstDeclaree("Configuration")) proprieteConfig_ = "Configuration";
  if (!options_.Configuration.empty()) eval_.FixeGlobale(proprieteConfig_, options_.Configuration);
  if (!options_.Plateforme.empty()) eval_.FixeGlobale("Platform", options_.Plateforme);
  EvalueProprietes(*racine_);
  for (const TNoeudXml* g : groupesElements_) EvalueElements(*g);
  for (const TEvaluationMsBuild::TReference& r : eval_.ReferencesDesConditions()) {
    AvertitDans(r.Fichier, r.Ligne, r.Element, r.Texte, r.Raison);
  }
  if (const std::string* c = eval_.Valeur(proprieteConfig_)) p_.Configuration = std::string(SansBlancs(*c));
  if (const std::string* pf = eval_.Valeur("Platform")) p_.Plateforme = std::string(SansBlancs(*pf));
}

void LectureDproj::Listes() {
  p_.Unites = Dossiers("DCC_UnitSearchPath");
  p_.Inclusions = Dossiers("DCC_IncludePath");
  std::unordered_set<std::string> inclusions;
  for (const TDossierProjet& i : p_.Inclusions) inclusions.insert(i.Chemin);
  for (const TDossierProjet& d : p_.Unites) {
    if (inclusions.insert(d.Chemin).second) p_.Inclusions.push_back(d);
  }
  // Symbols, scope names and aliases are names to the compiler: the same in
  // any case, the first one written counts.
  std::unordered_set<std::string> symboles, portees, alias;
  for (std::string s : Pieces("DCC_Define")) {
    if (symboles.insert(MajusculesAscii(s)).second) p_.Symboles.push_back(std::move(s));
  }
  for (std::string s : Pieces("DCC_Namespace")) {
    if (portees.insert(MajusculesAscii(s)).second) p_.PorteesUnites.push_back(std::move(s));
  }
  for (const std::string& a : Pieces("DCC_UnitAlias")) {
    const std::size_t egal = a.find('=');
    const std::string_view vue = a;
    const std::string ancien(SansBlancs(vue.substr(0, egal)));
    const std::string nouveau(egal == std::string::npos ? std::string_view() : SansBlancs(vue.substr(egal + 1)));
    if (ancien.empty() || nouveau.empty()) {
      const auto [fichier, ligne] = OuEcrit("DCC_UnitAlias", a);
      AvertitDans(fichier, ligne, "DCC_UnitAlias", a, "an alias is written Old=New");
      continue;
    }
    if (alias.insert(MajusculesAscii(ancien)).second) p_.AliasUnites.emplace_back(ancien, nouveau);
  }
}

// The file MainSource names, as found on disk; the load cannot start
// without it.
std::string LectureDproj::SourceNommee() {
  std::string principale;
  for (const std::string& s : Pieces("MainSource")) principale = s;
  if (principale.empty()) throw XmlError(chemin_, racine_->Ligne, "the project names no main source (MainSource)");
  std::string pourquoi;
  const std::optional<std::string> local = CheminLocal(principale, dossier_, pourquoi);
  const std::string trouve = local ? TrouveFichier(*local) : std::string();
  if (trouve.empty()) {
    throw XmlError(eval_.FichierDe("MainSource"), eval_.LigneDe("MainSource"),
                   "the main source " + principale + " is not there" + (local ? "" : ": " + pourquoi));
  }
  return trouve;
}

TParametresProjet LectureDproj::Lit(const std::string* paquet) {
  racine_ = LitXmlOrdinaire(chemin_);
  if (!EgauxSansCasse(racine_->Nom, "Project")) {
    throw XmlError(chemin_, racine_->Ligne,
                   "not an MSBuild project: its document element is <" + racine_->Nom + ">, not <Project>");
  }
  p_.FichierProjet = chemin_;
  pile_.push_back(chemin_);
  Evalue();
  VerifieConfigurations();
  Plateforme();
  Listes();
  if (paquet != nullptr) {
    UnitesEtPaquets(paquet);
    return std::move(p_);
  }
  const std::string principale = SourceNommee();
  if (FinitPar(principale, ".dpk")) {
    UnitesEtPaquets(&principale);
  } else {
    p_.SourcePrincipale = principale;
    UnitesEtPaquets(nullptr);
  }
  return std::move(p_);
}

}  // namespace

TParametresProjet LitProjetDelphi(const std::string& chemin, const TOptionsDelphi& options) {
  // Every folder is listed once however many pieces name it.
  const FileSystemSnapshot instantane;
  return LectureDproj(ExpandeChemin(chemin), options).Lit(nullptr);
}

TParametresProjet LitPaquetDelphi(const std::string& chemin, const TOptionsDelphi& options) {
  const FileSystemSnapshot instantane;
  const std::string dpk = ExpandeChemin(chemin);
  if (!FichierExiste(dpk)) throw IoError("Cannot open " + dpk + ": no such file");
  const std::string dproj = TrouveFichier(DossierDe(dpk) + "/" + NomSansExtension(dpk) + ".dproj");
  TParametresProjet p;
  if (!dproj.empty()) {
    p = LectureDproj(dproj, options).Lit(&dpk);
  } else {
    LitPaquetDans(dpk, p);
  }
  p.FichierProjet = dpk;
  return p;
}

}  // namespace quillmap
