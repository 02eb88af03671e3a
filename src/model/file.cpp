#include "model/file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "analysis/conditional_lexer.h"
#include "analysis/lexer.h"
#include "model/file_array.h"
#include "model/scan_memo.h"
#include "model/search_rules.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "settings/directive_options.h"
#include "settings/locations.h"
#include "settings/settings.h"

namespace quillmap {

bool ProjetDPR = false;
std::string ExtensionProjet = ".DPR";

namespace {

constexpr const char* kSectionUnitesDeBase = "Unit\xE9s de base";

TLocation& Loc(int i) { return *Parametres().ListeLocalisations[i]; }

bool EstSeparateur(uint8_t code) {
  return code == lxVirgule || code == lxCommentaire || code == lxBlancs || code == lxFinLigne;
}

bool EstMot(uint8_t code) {
  return code == lxIdentificateur || (code >= lxPremierMotReserve && code <= lxDernierMotReserve);
}

// The reserved words the scan looks for, in turn.
constexpr TMotsCles kUnitUses{lxUnit, lxUses};
constexpr TMotsCles kInterface{lxInterface};
constexpr TMotsCles kImplementationUses{lxImplementation, lxUses};
constexpr TMotsCles kImplementation{lxImplementation};
constexpr TMotsCles kUses{lxUses};

// Reads on to the next of the words, or the end of the text, passing what
// lies between without analysing it; the user interface gets its chance
// first.
template <class Analyseur>
uint8_t LitJusqua(Analyseur& a, const TMotsCles& mots) {
  ProcessMessages();
  return a.AvanceJusqua(mots);
}

// Where the resolution looks for a unit's file: the current directory
// first, then the locations from the last to the first, each folder of a
// location's text in turn (";" separates several). Made again when the list
// of locations changed (an implicit location added by the load, the user's
// edits); the index of the folders' names it searches lasts for the load.
class RechercheLocalisations {
 public:
  RechercheDossiers& Recherche() {
    const TParametres& params = Parametres();
    if (!recherche_ || !Inchangee(params)) Refait(params);
    return *recherche_;
  }
  int Localisation(size_t dossier) const { return localisations_[dossier]; }

 private:
  bool Inchangee(const TParametres& params) const {
    if (empreinte_.size() != params.NbLocalisations) return false;
    for (size_t i = 0; i < empreinte_.size(); ++i) {
      if (empreinte_[i] != params.ListeLocalisations[i]->Numero) return false;
    }
    return true;
  }

  void Refait(const TParametres& params) {
    empreinte_.clear();
    localisations_.clear();
    std::vector<std::string> dossiers;
    const int n = params.NbLocalisations;
    for (int i = 0; i < n; ++i) empreinte_.push_back(params.ListeLocalisations[i]->Numero);
    if (n > 0) {
      dossiers.emplace_back();
      localisations_.push_back(n - 1);
    }
    for (int i = n - 2; i >= 0; --i) {
      const std::string& chemins = Loc(i).Chemin;
      for (size_t debut = 0; debut <= chemins.size();) {
        size_t fin = chemins.find(';', debut);
        if (fin == std::string::npos) fin = chemins.size();
        std::string dir = chemins.substr(debut, fin - debut);
        if (!dir.empty()) {
          if (dir.back() != '/') dir += '/';
          dossiers.push_back(std::move(dir));
          localisations_.push_back(i);
        }
        debut = fin + 1;
      }
    }
    recherche_ = std::make_unique<RechercheDossiers>(std::move(dossiers));
  }

  std::vector<uint64_t> empreinte_;
  std::unique_ptr<RechercheDossiers> recherche_;
  std::vector<int> localisations_;
};

RechercheLocalisations& Recherche() {
  static RechercheLocalisations recherche;
  return recherche;
}

// The rules of the directive options in force. Every unit a load meets asks
// for them: they are made again only when the options they come from
// changed, which is never within a load.
const TReglesRecherche& Regles() {
  struct Memoire {
    std::string cible;
    std::vector<std::string> portees;
    std::vector<std::pair<std::string, std::string>> alias;
    TReglesRecherche regles;
  };
  static Memoire m;
  const TOptionsDirectives& o = OptionsDirectives();
  if (m.cible != o.Cible || m.portees != o.PorteesUnites || m.alias != o.AliasUnites) {
    m = Memoire{o.Cible, o.PorteesUnites, o.AliasUnites, ReglesDe(o)};
  }
  return m.regles;
}

const TReglesRecherche& ReglesSansRegle() {
  static const TReglesRecherche aucune;
  return aucune;
}

}  // namespace

TFile::TFile() = default;

TFile::TFile(const std::string& nom, const std::string& chemin)
    : Nom(nom),
      ListeInterface(std::make_unique<TFileArray>()),
      ListeImplementation(std::make_unique<TFileArray>()) {
  Resous(chemin);
  EstCharge = false;
  Aere = false;
  Editeur = nullptr;
}

TCreateurEditeur CreateurEditeur;
TOuvreDansIDE OuvreDansIDE;
TDemandeNomFichier DemandeNomFichier;

namespace {

std::string NomDeSauvegarde(const TFile& f, const std::string& extension) {
  if (f.Localisation < 0 || f.Localisation >= Parametres().NbLocalisations) return {};
  std::string nom = ExpandeChemin(Loc(f.Localisation).Chemin + "/" + f.Nom + extension);
  if (!FichierExiste(nom) || !DemandeNomFichier) return nom;
  return DemandeNomFichier(nom, extension);
}

}  // namespace

std::string TFile::DocFile() const { return NomDeSauvegarde(*this, ".DOC"); }
std::string TFile::EMFFile() const { return NomDeSauvegarde(*this, ".EMF"); }

TFile::~TFile() {
  // An open source window outlives its unit: it keeps its text, unattached.
  if (Editeur != nullptr) Editeur->OublieUnite();
}

void TFile::Edite() {
  if (!Trouve) return;
  // Hosted in an IDE, its own editor comes first; our window serves when
  // the IDE refuses.
  if (OuvreDansIDE && OuvreDansIDE(NomComplet)) return;
  if (Editeur != nullptr) {
    Editeur->Montre();
    return;
  }
  if (CreateurEditeur) Editeur = CreateurEditeur(*this);
}

void TFile::Resous(const std::string& P) {
  TParametres& params = Parametres();
  Localisation = -1;
  std::string fichier;
  if (!P.empty()) {
    // Sources written on Windows separate folders with "\".
    std::string p = SeparateursUnix(P);
    size_t slash = p.rfind('/');
    if (slash != std::string::npos) {
      fichier = p.substr(slash + 1);
      NomComplet = ExpandeChemin(p);
      std::string trouve = TrouveFichier(NomComplet);
      if (!trouve.empty()) {
        NomComplet = trouve;
        std::string D = DossierDe(trouve);
        int k = TrouveLocalisation(D);
        if (k >= 0) {
          Localisation = k;
          Loc(k).Implicite = true;
        } else {
          Localisation = AjouteLocalisation(-1, D, true);
          LocalisationsImplicites = true;
        }
      }
    } else {
      fichier = p;
    }
  } else if (ProjetDPR || !Fichiers || !Fichiers->Racine) {
    // The root is the file that was opened, whatever the rules would try.
    fichier = Nom + (ProjetDPR ? ExtensionProjet : std::string(".PAS"));
    ProjetDPR = false;
  } else {
    NomEcrit = Nom;
    fichier = Nom + ".PAS";
  }

  const TReglesRecherche& regles = NomEcrit.empty() ? ReglesSansRegle() : Regles();
  if (Localisation == -1) {
    NomComplet.clear();
    if (NomEcrit.empty() || regles.ParDefaut()) {
      // Every location first tries the name in the current directory, so a
      // file there is always found by the first location tried, the last one.
      RechercheLocalisations& recherche = Recherche();
      if (auto trouve = recherche.Recherche().Premier(fichier)) {
        NomComplet = std::move(trouve->nom);
        Localisation = recherche.Localisation(trouve->dossier);
      }
    } else {
      CherchePortees(regles.Noms(Nom), regles.ExtensionsSources);
    }
  }

  if (Localisation == -1) {
    std::string nom = MajusculesAscii(Nom);
    for (int i = 1; i <= params.NbUnitesDeBase; ++i) {
      if (MajusculesAscii(params.ListeUnitesDeBase[i]) == nom) {
        Localisation = -2;
        IndexBase = uint16_t(i - 1);
      }
    }
    if (Localisation == -1 && !regles.ExtensionCompilee.empty()) {
      ChercheCompile(regles.Noms(Nom), regles.ExtensionCompilee);
    }
  } else if (Localisation >= 0) {
    const TLocation& L = Loc(Localisation);
    if (L.BaseLocalisation) {
      Localisation = -2;
      NomComplet.clear();
    } else if (!L.ActiveLocalisation) {
      Localisation = -1;
      NomComplet.clear();
    }
  }

  Trouve = Localisation >= 0;
  if (Trouve) Loc(Localisation).Reference(NomComplet, this);
}

bool TFile::CherchePortees(const std::vector<std::string>& noms, const std::vector<std::string>& extensions) {
  RechercheLocalisations& recherche = Recherche();
  RechercheDossiers& dossiers = recherche.Recherche();
  for (const std::string& nom : noms) {
    // In each folder the extensions in their order: the best folder wins,
    // the first extension within it.
    std::optional<RechercheDossiers::FichierTrouve> meilleur;
    for (const std::string& extension : extensions) {
      auto trouve = dossiers.Premier(nom + extension);
      if (trouve && (!meilleur || trouve->dossier < meilleur->dossier)) meilleur = std::move(trouve);
    }
    if (meilleur) {
      NomComplet = std::move(meilleur->nom);
      Localisation = recherche.Localisation(meilleur->dossier);
      // The unit is known by the name it was found under, so that the
      // units naming it either way meet one unit.
      Nom = nom;
      return true;
    }
  }
  return false;
}

void TFile::ChercheCompile(const std::vector<std::string>& noms, const std::string& extension) {
  RechercheLocalisations& recherche = Recherche();
  for (const std::string& nom : noms) {
    auto trouve = recherche.Recherche().Premier(nom + extension);
    if (!trouve) continue;
    // A compiled unit in an inactive location is not found, as a source.
    if (!Loc(recherche.Localisation(trouve->dossier)).ActiveLocalisation) return;
    FichierCompile = ExpandeChemin(trouve->nom);
    Localisation = -2;
    // After every basic unit the user listed, in the band's order.
    IndexBase = Parametres().NbUnitesDeBase;
    Nom = nom;
    return;
  }
}

std::vector<std::string> TFile::FichiersMasques() const {
  const TParametres& params = Parametres();
  if (params.NbLocalisations == 0 || Nom.empty()) return {};
  // The name the search asked for: the file found, or the unit's name.
  const size_t slash = NomComplet.rfind('/');
  const std::string fichier =
      NomComplet.empty() ? Nom + ".PAS" : slash == std::string::npos ? NomComplet : NomComplet.substr(slash + 1);
  // The search of Resous, in its order, without stopping at the first file.
  std::vector<std::pair<std::string, int>> trouves;
  RechercheLocalisations& recherche = Recherche();
  const TReglesRecherche& regles = NomEcrit.empty() ? ReglesSansRegle() : Regles();
  if (NomEcrit.empty() || regles.ParDefaut()) {
    for (RechercheDossiers::FichierTrouve& t : recherche.Recherche().Tous(fichier)) {
      trouves.emplace_back(ExpandeChemin(t.nom), recherche.Localisation(t.dossier));
    }
  } else {
    for (const std::string& nom : regles.Noms(NomEcrit)) {
      // Each name in every folder, the extensions in their order in each.
      std::vector<std::pair<size_t, std::pair<size_t, std::string>>> meme_nom;
      for (size_t e = 0; e < regles.ExtensionsSources.size(); ++e) {
        for (RechercheDossiers::FichierTrouve& t : recherche.Recherche().Tous(nom + regles.ExtensionsSources[e])) {
          meme_nom.push_back({t.dossier, {e, std::move(t.nom)}});
        }
      }
      std::sort(meme_nom.begin(), meme_nom.end());
      for (auto& [dossier, fichier_trouve] : meme_nom) {
        trouves.emplace_back(ExpandeChemin(fichier_trouve.second), recherche.Localisation(dossier));
      }
    }
  }
  // What won: the file in use, else the first the search met (in an
  // inactive or basic location, where it made the unit not found or basic).
  std::string gagnant = NomComplet.empty() ? std::string() : ExpandeChemin(NomComplet);
  if (gagnant.empty() && !trouves.empty()) gagnant = trouves.front().first;
  std::vector<std::string> masques;
  for (auto& [nom, loc] : trouves) {
    if (nom == gagnant || !Loc(loc).ActiveLocalisation) continue;
    if (std::find(masques.begin(), masques.end(), nom) == masques.end()) masques.push_back(std::move(nom));
  }
  return masques;
}

void TFile::Charge() {
  if (EstCharge) return;
  EstCharge = true;
  if (!NomComplet.empty()) Scanne();
  UpdateNiveau();
}

void TFile::Scanne() {
  AfficheElement(Nom);
  // Opened by its full path, so that an error names the file wherever it lies.
  const std::string complet = ExpandeChemin(NomComplet);
  const std::string chemin = NomSysteme(complet);
  ScanMemo* memo = ScanMemo::Courant();
  if (const TLectureSource* lue = memo ? memo->Trouve(chemin) : nullptr) {
    Rejoue(*lue);
    return;
  }
  TContexteDirectives* directives = TContexteDirectives::Courant();
  std::unique_ptr<TAnalyseur> a;
  std::unique_ptr<TAnalyseurConditionnel> conditionnel;
  try {
    if (directives) {
      conditionnel = std::make_unique<TAnalyseurConditionnel>(complet, *directives);
    } else {
      a = std::make_unique<TAnalyseur>(chemin);
    }
  } catch (const std::bad_alloc&) {
    ErreurAvecChoix("Insufficient memory to create an analyser");
    return;
  }
  TLectureSource lecture;
  TLectureSource* trace = memo ? &lecture : nullptr;
  if (conditionnel) {
    LitClauses(*conditionnel, trace);
  } else {
    LitClauses(*a, trace);
  }
  if (memo) {
    lecture.EstUnite = EstUnite;
    memo->Garde(chemin, std::move(lecture));
  }
}

template <class Analyseur>
void TFile::LitClauses(Analyseur& a, TLectureSource* trace) {
  uint8_t c = LitJusqua(a, kUnitUses);
  if (c == lxUnit) {
    EstUnite = true;
    LitJusqua(a, kInterface);
    c = LitJusqua(a, kImplementationUses);
    if (c == lxUses) {
      AnalyseUsesDe(a, *ListeInterface, trace);
      LitJusqua(a, kImplementation);
    }
    if (LitJusqua(a, kUses) == lxUses) AnalyseUsesDe(a, *ListeImplementation, trace);
  } else if (c == lxUses) {
    EstUnite = false;
    AnalyseUsesDe(a, *ListeImplementation, trace);
  } else {
    EstUnite = false;
  }
}

// The same calls to the project table, in the same order, as the scan that
// recorded them made: the table grows exactly as if the file were read.
void TFile::Rejoue(const TLectureSource& lue) {
  EstUnite = lue.EstUnite;
  for (const TEntreeUses& e : lue.Entrees) {
    ProcessMessages();
    (e.Interface ? *ListeInterface : *ListeImplementation).Ajoute(Fichiers->GetFile(e.Nom, e.Chemin));
  }
}

void TFile::AnalyseUses(TAnalyseur& a, TFileArray& liste, TLectureSource* trace) { AnalyseUsesDe(a, liste, trace); }

void TFile::AnalyseUses(TAnalyseurConditionnel& a, TFileArray& liste, TLectureSource* trace) {
  AnalyseUsesDe(a, liste, trace);
}

template <class Analyseur>
void TFile::AnalyseUsesDe(Analyseur& a, TFileArray& liste, TLectureSource* trace) {
  uint8_t precedent = lxUses;
  std::string collecte;
  do {
    ProcessMessages();
    uint8_t c = a.AnalLex();
    if (c == lxIdentificateur) {
      std::string nom = EstSeparateur(precedent) ? a.Lexeme() : collecte + a.Lexeme();
      collecte.clear();
      c = a.AnalLex();
      // A dotted name (System.SysUtils) goes on while a "." and a word
      // follow with nothing in between; anything else is the rest of the
      // entry, read below as before.
      while (c == lxPoint) {
        uint8_t suite = a.AnalLex();
        if (!EstMot(suite)) {
          c = suite;
          break;
        }
        nom += "." + a.Lexeme();
        c = a.AnalLex();
      }
      while (c != lxFinTexte && c != lxVirgule && c != lxPointVirgule) {
        if (c == lxChaine) {
          collecte += a.Lexeme();
        } else if (c == lxIn) {
          collecte.clear();
        }
        c = a.AnalLex();
      }
      if (!collecte.empty()) {
        collecte.erase(0, 1);
        if (!collecte.empty()) collecte.pop_back();
      }
      if (trace) trace->Entrees.push_back({&liste == ListeInterface.get(), nom, collecte});
      liste.Ajoute(Fichiers->GetFile(nom, collecte));
      collecte.clear();
    } else if (EstSeparateur(c) || c == lxChaine || c == lxIn) {
      collecte.clear();
    } else {
      collecte += a.Lexeme();
    }
    precedent = c;
  } while (precedent != lxFinTexte && precedent != lxPointVirgule);
}

void TFile::UpdateNiveau() {
  uint16_t haut = 0;
  if (ListeInterface) haut = ListeInterface->GetNiveau();
  if (ListeImplementation) haut = std::max(haut, ListeImplementation->GetNiveau());
  Niveau = uint16_t(haut + 1);
}

TUBase::TUBase() {
  Nom = "Basic units";
  if (RegIniFile* r = Registre()) {
    Nom = r->ReadString(kSectionUnitesDeBase, "Titre", "Basic units");
    Aere = r->ReadBool(kSectionUnitesDeBase, "Cacher", false);
  }
  Localisation = -2;
  EstCharge = true;
  Trouve = false;
}

TUBase::~TUBase() {
  RegIniFile* r = Registre();
  if (!r) return;
  try {
    r->WriteString(kSectionUnitesDeBase, "Titre", Nom);
    r->WriteBool(kSectionUnitesDeBase, "Cacher", Aere);
  } catch (const std::exception& e) {
    // A destructor cannot let the failure through; the user still hears of it.
    Avertissement(e.what());
  }
}

}  // namespace quillmap
