#include "project/fpc_config.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "analysis/conditions.h"
#include "analysis/targets.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "project/xml_tree.h"

namespace quillmap {

namespace {

namespace fs = std::filesystem;

// The compiler gives up past this depth of #INCLUDE and of #IFDEF nesting.
constexpr int kProfondeurMax = 15;

std::string Majuscules(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Every occurrence of quoi, in any ASCII case, becomes par.
void Remplace(std::string& s, std::string_view quoi, std::string_view par) {
  const std::string cle = Majuscules(std::string(quoi));
  std::size_t depuis = 0;
  for (;;) {
    const std::string haut = Majuscules(s);
    const std::size_t i = haut.find(cle, depuis);
    if (i == std::string::npos) return;
    s.replace(i, cle.size(), par);
    depuis = i + par.size();
  }
}

bool EstSeparateur(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r'; }

// What the compiler strips around each line: blanks, tabs and commas.
std::string SansSeparateurs(std::string_view s) {
  std::size_t debut = 0, fin = s.size();
  while (debut < fin && EstSeparateur(s[debut])) ++debut;
  while (fin > debut && EstSeparateur(s[fin - 1])) --fin;
  return std::string(s.substr(debut, fin - debut));
}

// The name a directive starts with (letters, digits, "_" and "-"), taken off s.
std::string PrendNom(std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_' || s[i] == '-')) ++i;
  std::string nom = s.substr(0, i);
  s.erase(0, i);
  return nom;
}

std::string Cible(const TOptionsFpcCfg& o) { return o.Cpu + "-" + o.Os; }

// The compiler's own names, then $NAME$ from the environment: those that are
// set are replaced, and the first one that is not ends the replacing.
void Remplacements(std::string& s, const TOptionsFpcCfg& o) {
  Remplace(s, "$FPCVERSION", o.Version);
  Remplace(s, "$FPCFULLVERSION", o.VersionComplete);
  Remplace(s, "$FPCCPU", o.Cpu);
  Remplace(s, "$FPCOS", o.Os);
  Remplace(s, "$FPCTARGET", Cible(o));
  Remplace(s, "$FPCSUBARCH", o.SousArchitecture);
  Remplace(s, "$FPCABI", "default");
  Remplace(s, "$FPCMEMORYMODEL", "flat");
  std::size_t i = s.find('$');
  while (i != std::string::npos) {
    const std::size_t fin = s.find('$', i + 1);
    if (fin == std::string::npos) break;
    const std::string nom = s.substr(i + 1, fin - i - 1);
    const auto trouve =
        std::find_if(o.Environnement.begin(), o.Environnement.end(), [&](const auto& v) { return v.first == nom; });
    if (trouve == o.Environnement.end()) break;
    Remplace(s, "$" + nom + "$", trouve->second);
    i = s.find('$');
  }
}

// A folder as the compiler expands it: "\" read as "/", "~" as the home
// folder, relative to the current directory, "." and ".." folded.
std::string Absolu(std::string chemin, const TOptionsFpcCfg& o) {
  chemin = SeparateursUnix(chemin);
  if (!chemin.empty() && chemin[0] == '~' && (chemin.size() == 1 || chemin[1] == '/')) {
    chemin = o.Home + chemin.substr(1);
  }
  if (chemin.empty() || chemin[0] != '/') chemin = o.RepertoireCourant + "/" + chemin;
  return ExpandeChemin(chemin);
}

bool EstDossier(const std::string& chemin) {
  std::error_code e;
  return fs::is_directory(chemin, e);
}

std::string Retire(std::string s, char c) {
  if (s.size() >= 2 && s.front() == c && s.back() == c) return s.substr(1, s.size() - 2);
  return s;
}

// One search path of the compiler (units or includes), kept in the order it
// is searched.
class CheminRecherche {
 public:
  explicit CheminRecherche(std::vector<TDossierProjet>& dossiers) : dossiers_(dossiers) {}

  // One -Fu or -Fi value: its ";"- or ":"-separated folders, each put in
  // front (devant) or after the others as the compiler does.
  void Ajoute(std::string valeur, bool devant, const std::string& source, const TOptionsFpcCfg& o) {
    Remplacements(valeur, o);
    std::replace(valeur.begin(), valeur.end(), ':', ';');
    std::vector<std::string> parts;
    std::stringstream flux(valeur);
    for (std::string part; std::getline(flux, part, ';');) parts.push_back(part);
    if (!valeur.empty() && valeur.back() == ';') parts.emplace_back();
    // Put in front one after the other, the last first, so that they keep
    // the order written.
    if (devant) std::reverse(parts.begin(), parts.end());
    for (std::string part : parts) {
      part = Retire(Retire(SansSeparateurs(part), '\''), '"');
      const std::string dossier = part.empty() ? o.RepertoireCourant : Absolu(part, o);
      const std::size_t etoile = dossier.find('*');
      if (etoile == std::string::npos) {
        if (EstDossier(dossier)) Place(dossier, devant, source);
        continue;
      }
      Developpe(dossier, etoile, devant, source);
    }
  }

 private:
  // The compiler lists every folder of the part before the "*" (whatever
  // else that part of the name says) and keeps those where what follows it
  // exists; a folder already in the path stays where it is.
  void Developpe(const std::string& motif, std::size_t etoile, bool devant, const std::string& source) {
    const std::string avant = motif.substr(0, etoile + 1);
    const std::string prefixe = avant.substr(0, avant.rfind('/') + 1);
    const std::string suffixe = motif.substr(etoile + 1);
    std::error_code e;
    fs::directory_iterator it(prefixe, e), fin;
    for (; !e && it != fin; it.increment(e)) {
      std::error_code e2;
      if (!it->is_directory(e2)) continue;
      const std::string dossier = ExpandeChemin(prefixe + it->path().filename().string() + suffixe);
      if (!suffixe.empty() && !EstDossier(dossier)) continue;
      if (Trouve(dossier) == dossiers_.end()) Place(dossier, devant, source);
    }
  }

  std::vector<TDossierProjet>::iterator Trouve(const std::string& dossier) {
    return std::find_if(dossiers_.begin(), dossiers_.end(), [&](const auto& d) { return d.Chemin == dossier; });
  }

  void Place(const std::string& dossier, bool devant, const std::string& source) {
    auto deja = Trouve(dossier);
    if (!devant) {
      if (deja == dossiers_.end()) dossiers_.push_back({dossier, OrigineDossier::FpcCfg, source});
      return;
    }
    if (deja != dossiers_.end()) dossiers_.erase(deja);
    dossiers_.insert(dossiers_.begin(), {dossier, OrigineDossier::FpcCfg, source});
  }

  std::vector<TDossierProjet>& dossiers_;
};

class LectureFpcCfg {
 public:
  LectureFpcCfg(const TOptionsFpcCfg& options, TParametresProjet& resultat)
      : o_(options), r_(resultat), unites_(resultat.Unites), inclusions_(resultat.Inclusions) {
    for (const std::string& s : o_.Symboles) symboles_.Definit(s);
    for (const std::string& s : o_.SymbolesRetires) symboles_.Indefinit(s);
  }

  void Fichier(const std::string& chemin, int niveau, const std::string& inclusPar, long ligneInclusion) {
    if (niveau > kProfondeurMax) {
      throw FpcCfgError(inclusPar, ligneInclusion,
                        "configuration files are included more than " + std::to_string(kProfondeurMax) + " deep");
    }
    const std::optional<std::string> texte = LitFichierRegulier(chemin, kTailleMaxXml);
    if (!texte) throw IoError("Cannot open " + chemin + ": no such file");
    if (texte->size() > kTailleMaxXml)
      throw FpcCfgError(chemin, 1, "the file is larger than a configuration file may be");
    bool saute[kProfondeurMax + 1] = {};
    long ouvertes[kProfondeurMax + 1] = {};  // the line of each #IFDEF still open
    int niveauSi = 0;
    long ligne = 0;
    std::stringstream flux(*texte);
    for (std::string brute; std::getline(flux, brute);) {
      ++ligne;
      std::string l = SansSeparateurs(brute);
      if (l.empty() || l[0] == ';') continue;
      if (l[0] != '#') {
        if (!saute[niveauSi] && l[0] == '-') Option(l, chemin);
        continue;
      }
      l.erase(0, 1);
      const std::string directive = Majuscules(PrendNom(l));
      auto nom = [&] {
        l = SansSeparateurs(l);
        return PrendNom(l);
      };
      if (directive == "IFDEF" || directive == "IFNDEF") {
        if (niveauSi >= kProfondeurMax) throw FpcCfgError(chemin, ligne, "#IFDEF nested too deep");
        const bool defini = symboles_.EstDefini(Majuscules(nom()));
        ++niveauSi;
        ouvertes[niveauSi] = ligne;
        saute[niveauSi] = saute[niveauSi - 1] || (directive == "IFDEF" ? !defini : defini);
      } else if (directive == "ELSE") {
        if (niveauSi == 0) throw FpcCfgError(chemin, ligne, "#ELSE without #IFDEF");
        saute[niveauSi] = saute[niveauSi - 1] || !saute[niveauSi];
      } else if (directive == "ENDIF") {
        if (niveauSi == 0) throw FpcCfgError(chemin, ligne, "#ENDIF without #IFDEF");
        saute[niveauSi--] = false;
      } else if (directive == "SECTION") {
        // An old form: the rest of the file applies when the symbol is defined.
        const std::string s = Majuscules(nom());
        if (niveauSi == 0) saute[0] = !symboles_.EstDefini(s) || s == "COMMON";
      } else if (saute[niveauSi]) {
        continue;
      } else if (directive == "DEFINE" || directive == "UNDEF") {
        const std::string s = nom();
        if (!s.empty()) Symbole(s, directive == "DEFINE");
      } else if (directive == "INCLUDE" || directive == "CFGDIR") {
        std::string valeur = l.empty() ? l : l.substr(1);
        Remplacements(valeur, o_);
        if (directive == "CFGDIR") {
          dossiersInclusion_.push_back(Absolu(valeur, o_));
        } else {
          Fichier(Inclus(valeur), niveau + 1, chemin, ligne);
        }
      }
    }
    if (niveauSi > 0) throw FpcCfgError(chemin, ouvertes[niveauSi], "this #IFDEF is still open at the end of the file");
  }

 private:
  // An included file is looked for in the #CFGDIR folders first, then taken
  // relative to the current directory.
  std::string Inclus(const std::string& nom) const {
    for (const std::string& d : dossiersInclusion_) {
      const std::string c = ExpandeChemin(d + "/" + nom);
      std::error_code e;
      if (fs::is_regular_file(c, e)) return c;
    }
    return Absolu(nom, o_);
  }

  void Symbole(const std::string& nom, bool defini) {
    auto& garde = defini ? r_.Symboles : r_.SymbolesRetires;
    auto& autre = defini ? r_.SymbolesRetires : r_.Symboles;
    const std::string haut = Majuscules(nom);
    std::erase_if(autre, [&](const std::string& s) { return Majuscules(s) == haut; });
    if (std::none_of(garde.begin(), garde.end(), [&](const std::string& s) { return Majuscules(s) == haut; })) {
      garde.push_back(nom);
    }
    if (defini) {
      symboles_.Definit(nom);
    } else {
      symboles_.Indefinit(nom);
    }
  }

  void Option(const std::string& l, const std::string& source) {
    if (l.size() < 2) return;
    const std::string reste = l.substr(2);
    switch (l[1]) {
      case 'd':
      case 'u': {
        const std::string nom = reste.substr(0, reste.find(":="));
        if (!nom.empty()) Symbole(nom, l[1] == 'd');
        break;
      }
      case 'I':
        // Unlike -Fi, -I in the file adds after the folders already there.
        inclusions_.Ajoute(reste, false, source, o_);
        break;
      case 'F':
        if (reste.empty()) break;
        if (reste[0] == 'u') unites_.Ajoute(reste.substr(1), true, source, o_);
        if (reste[0] == 'i') inclusions_.Ajoute(reste.substr(1), true, source, o_);
        break;
      default:
        break;
    }
  }

  const TOptionsFpcCfg& o_;
  TParametresProjet& r_;
  CheminRecherche unites_, inclusions_;
  TSymboles symboles_;
  std::vector<std::string> dossiersInclusion_;
};

// What the compiler adds to the unit path after the file's folders: its
// run-time library in the installation's folder, and its own folder.
void DossiersDuCompilateur(const TOptionsFpcCfg& o, TParametresProjet& r) {
  const auto ajoute = [&](const std::string& dossier, const std::string& source) {
    const std::string d = ExpandeChemin(dossier);
    if (!EstDossier(d)) return;
    if (std::none_of(r.Unites.begin(), r.Unites.end(), [&](const auto& u) { return u.Chemin == d; })) {
      r.Unites.push_back({d, OrigineDossier::FpcCfg, source});
    }
  };
  const auto fpcdir =
      std::find_if(o.Environnement.begin(), o.Environnement.end(), [](const auto& v) { return v.first == "FPCDIR"; });
  std::string base;
  if (fpcdir != o.Environnement.end() && !fpcdir->second.empty()) {
    base = fpcdir->second;
  } else {
    base =
        EstDossier("/usr/local/lib/fpc/" + o.Version) ? "/usr/local/lib/fpc/" + o.Version : "/usr/lib/fpc/" + o.Version;
  }
  const std::string source = o.RepertoireCompilateur.empty() ? "fpc" : o.RepertoireCompilateur;
  ajoute(EstDossier(base + "/rtl") ? base + "/rtl/" + Cible(o) : base + "/units/" + Cible(o) + "/rtl", source);
  if (!o.RepertoireCompilateur.empty() && ExpandeChemin(o.RepertoireCompilateur) != o.RepertoireCourant) {
    ajoute(o.RepertoireCompilateur, source);
  }
}

}  // namespace

FpcCfgError::FpcCfgError(const std::string& fichier, long ligne, const std::string& quoi)
    : std::runtime_error(fichier + ":" + std::to_string(ligne) + ": " + quoi), fichier_(fichier), ligne_(ligne) {}

TOptionsFpcCfg OptionsFpcCfgDuSysteme(const TCible* cible) {
  TOptionsFpcCfg o;
  if (cible == nullptr) cible = TrouveCible("fpc-linux-x64");
  if (cible != nullptr) {
    if (std::string_view(cible->Nom) == "fpc-win64") o.Os = "win64";
    for (const char* s : cible->Symboles) o.Symboles.emplace_back(s);
  }
  o.RepertoireCourant = RepertoireCourant();
  if (const char* h = std::getenv("HOME")) o.Home = h;
  if (const char* c = std::getenv("PPC_CONFIG_PATH")) o.CheminConfig = c;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string v = *e;
    const std::size_t egal = v.find('=');
    if (egal != std::string::npos) o.Environnement.emplace_back(v.substr(0, egal), v.substr(egal + 1));
  }
  // The compiler proper, where the fpc driver finds it: on PATH.
  const char* path = std::getenv("PATH");
  std::stringstream flux(path != nullptr ? path : "");
  for (std::string d; std::getline(flux, d, ':');) {
    std::error_code e;
    const fs::path reel = fs::canonical(fs::path(d.empty() ? "." : d) / "ppcx64", e);
    if (!e) {
      o.RepertoireCompilateur = reel.parent_path().string();
      break;
    }
  }
  return o;
}

TOptionsFpcCfg OptionsFpcCfgDuProjet(const TParametresProjet& projet) {
  TOptionsFpcCfg o = OptionsFpcCfgDuSysteme(TrouveCible(projet.Cible));
  if (!projet.FichierProjet.empty()) o.RepertoireCourant = ExpandeChemin(DossierDe(projet.FichierProjet));
  for (const std::string& s : projet.Symboles) o.Symboles.push_back(s);
  o.SymbolesRetires = projet.SymbolesRetires;
  return o;
}

std::optional<std::string> TrouveFpcCfg(const TOptionsFpcCfg& o) {
  std::vector<std::string> essais = {o.RepertoireCourant + "/fpc.cfg"};
  if (!o.Home.empty()) essais.push_back(o.Home + "/.fpc.cfg");
  if (!o.CheminConfig.empty()) {
    essais.push_back(Absolu(o.CheminConfig, o) + "/fpc.cfg");
  } else if (!o.RepertoireCompilateur.empty()) {
    essais.push_back(ExpandeChemin(o.RepertoireCompilateur + "/../etc") + "/fpc.cfg");
  }
  essais.push_back("/etc/fpc.cfg");
  for (const std::string& c : essais) {
    std::error_code e;
    if (fs::is_regular_file(c, e)) return ExpandeChemin(c);
  }
  return std::nullopt;
}

TParametresProjet LitFpcCfg(const std::string& chemin, const TOptionsFpcCfg& options) {
  TParametresProjet r;
  r.FichierProjet = chemin;
  LectureFpcCfg lecture(options, r);
  lecture.Fichier(chemin, 1, chemin, 0);
  DossiersDuCompilateur(options, r);
  return r;
}

}  // namespace quillmap
