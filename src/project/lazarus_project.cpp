#include "project/lazarus_project.h"

#include <fnmatch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "analysis/targets.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "project/lazarus_conditions.h"
#include "project/lazarus_links.h"
#include "project/xml_tree.h"

namespace quillmap {

namespace {

namespace fs = std::filesystem;

std::string Majuscules(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

bool MemeTexte(std::string_view a, std::string_view b) {
  return Majuscules(std::string(a)) == Majuscules(std::string(b));
}

bool EstDossier(const std::string& chemin) {
  std::error_code e;
  return fs::is_directory(chemin, e);
}

bool EstFichier(const std::string& chemin) {
  std::error_code e;
  return fs::is_regular_file(chemin, e);
}

// The folder of a file, without the trailing "/".
std::string Dossier(const std::string& fichier) { return ExpandeChemin(DossierDe(fichier)); }

// A name relative to dossier made absolute, "\" read as "/".
std::string Resout(const std::string& nom, const std::string& dossier) {
  const std::string n = SeparateursUnix(nom);
  return ExpandeChemin(!n.empty() && n[0] == '/' ? n : dossier + "/" + n);
}

// The words of a CustomOptions text, as the IDE splits it for the compiler:
// on blanks and line ends, quotes keeping blanks inside a word.
std::vector<std::string> Mots(const std::string& texte) {
  std::vector<std::string> mots;
  std::string mot;
  bool dans = false, guillemets = false;
  char quote = 0;
  for (char c : texte) {
    if (guillemets) {
      if (c == quote) {
        guillemets = false;
      } else {
        mot += c;
      }
      continue;
    }
    if (c == '"' || c == '\'') {
      guillemets = true;
      quote = c;
      dans = true;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (dans) mots.push_back(mot);
      mot.clear();
      dans = false;
    } else {
      mot += c;
      dans = true;
    }
  }
  if (dans) mots.push_back(mot);
  return mots;
}

std::vector<std::string> Decoupe(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream flux(s);
  for (std::string p; std::getline(flux, p, sep);) {
    const std::size_t d = p.find_first_not_of(" \t");
    const std::size_t f = p.find_last_not_of(" \t");
    if (d != std::string::npos) parts.push_back(p.substr(d, f - d + 1));
  }
  return parts;
}

// FPC_FULLVERSION of a version: 3.2.2 is 30202.
std::string VersionComplete(const std::string& version) {
  long n[3] = {0, 0, 0};
  std::sscanf(version.c_str(), "%ld.%ld.%ld", &n[0], &n[1], &n[2]);
  return std::to_string(n[0] * 10000 + n[1] * 100 + n[2]);
}

// What the IDE derives from a target system: its source family (SrcOS,
// SrcOS2) and its default widget set.
struct TSysteme {
  std::string_view os, srcOs, srcOs2, lcl;
};
constexpr TSysteme kSystemes[] = {
    {"WIN32", "win", "", "win32"},      {"WIN64", "win", "", "win32"},      {"WINCE", "win", "", "wince"},
    {"LINUX", "unix", "", "gtk2"},      {"ANDROID", "unix", "", "gtk2"},    {"SOLARIS", "unix", "", "gtk2"},
    {"HAIKU", "unix", "", "gtk2"},      {"AIX", "unix", "", "gtk2"},        {"FREEBSD", "unix", "bsd", "gtk2"},
    {"NETBSD", "unix", "bsd", "gtk2"},  {"OPENBSD", "unix", "bsd", "gtk2"}, {"DRAGONFLY", "unix", "bsd", "gtk2"},
    {"DARWIN", "unix", "bsd", "cocoa"}, {"IOS", "unix", "bsd", "cocoa"},
};

const TSysteme* Systeme(const std::string& os) {
  const std::string o = Majuscules(os);
  for (const TSysteme& s : kSystemes) {
    if (s.os == o) return &s;
  }
  return nullptr;
}

std::string SrcOs(const std::string& os) {
  const TSysteme* s = Systeme(os);
  return s != nullptr ? std::string(s->srcOs) : os;
}

std::string SrcOs2(const std::string& os) {
  const TSysteme* s = Systeme(os);
  return s != nullptr ? std::string(s->srcOs2) : "";
}

std::string LclParDefaut(const std::string& os) {
  const TSysteme* s = Systeme(os);
  return s != nullptr ? std::string(s->lcl) : "gtk2";
}

// Who names a folder or a macro: the project or one package.
struct Proprietaire {
  std::string fichier;  // the .lpi or .lpk
  std::string dossier;  // its folder
  std::string nom;      // the package's name; empty for the project
  std::string sortie;   // its unit output folder, with macros replaced
  OrigineDossier origine = OrigineDossier::Projet;
};

struct Paquet {
  Proprietaire p;
  std::unique_ptr<TNoeudXml> xml;
  const TNoeudXml* racine = nullptr;   // the Package element
  const TNoeudXml* options = nullptr;  // its CompilerOptions
  std::vector<std::string> requis;     // upper-cased names of the packages it requires
  int niveau = 0;                      // 1 for a package that requires none
};

// Where a compiler option sends its argument.
enum class Sorte { Unites, Inclusions };

class LectureLazarus {
 public:
  LectureLazarus(const TOptionsLazarus& options, TParametresProjet& r) : o_(options), r_(r) {
    configuration_ = o_.RepertoireConfig;
    if (configuration_.empty()) configuration_ = o_.Home + "/.lazarus";
    configuration_ = ExpandeChemin(configuration_);
    lazarus_ = o_.RepertoireLazarus.empty()
                   ? TrouveRepertoireLazarus(configuration_, o_.RepertoireConfigSecondaire, Variable("PATH"))
                   : ExpandeChemin(o_.RepertoireLazarus);
  }

  void Projet(const std::string& chemin) {
    r_.FichierProjet = ExpandeChemin(chemin);
    xml_ = LitXml(r_.FichierProjet);
    Proprietaire projet{r_.FichierProjet, Dossier(r_.FichierProjet), "", "", OrigineDossier::Projet};
    const TNoeudXml* po = xml_->Enfant("ProjectOptions");
    std::string element;
    const TNoeudXml* options = ChoisitMode(po, element);
    os_ = ValeurOu(options, "CodeGeneration/TargetOS");
    cpu_ = ValeurOu(options, "CodeGeneration/TargetCPU");
    Matrice(po);
    projet_ = &projet;
    // The output folder first: $(ProjOutDir) may be in any other path.
    projet.sortie = SortieDe(options, projet, element);
    OptionsPersoCibles(options, "#project");
    Cible(options, element);
    SourcePrincipale(po, projet);
    // The packages first, so that $PkgDir(NAME) in the project's folders
    // finds them; their folders come after the project's.
    ChargePaquets(po != nullptr ? po->Enfant("RequiredPackages") : nullptr, projet, "ProjectOptions/RequiredPackages");
    Options(options, projet, element, true);
    Ajoute(Sorte::Unites, projet.dossier, projet, {});
    OptionsPerso(options, projet, element, true);
    DossiersDesPaquets();
  }

  void PaquetSeul(const std::string& chemin) {
    r_.FichierProjet = ExpandeChemin(chemin);
    Paquet& racine = ChargePaquet(r_.FichierProjet, "");
    const TNoeudXml* options = racine.options;
    os_ = ValeurOu(options, "CodeGeneration/TargetOS");
    cpu_ = ValeurOu(options, "CodeGeneration/TargetCPU");
    projet_ = &racine.p;
    OptionsPersoCibles(options, racine.p.nom);
    Cible(options, "Package/CompilerOptions");
    racine.p.sortie = SortieDe(options, racine.p, "Package/CompilerOptions");
    racine.p.origine = OrigineDossier::Projet;
    ChargePaquets(racine.racine->Enfant("RequiredPkgs"), racine.p, "Package/RequiredPkgs");
    Options(options, racine.p, "Package/CompilerOptions", true);
    Ajoute(Sorte::Unites, racine.p.dossier, racine.p, {});
    OptionsPerso(options, racine.p, "Package/CompilerOptions", true);
    for (const TNoeudXml* f : Liste(racine.racine->Enfant("Files"), "Item", 1)) {
      const std::string* nom = Valeur(f, "Filename");
      if (nom == nullptr) continue;
      const std::string type = ValeurOu(f, "Type", "Unit");
      if (!MemeTexte(type, "Unit") && !MemeTexte(type, "Main Unit")) continue;
      std::string unite = ValeurOu(f, "UnitName");
      const std::string fichier = Resout(*nom, racine.p.dossier);
      if (unite.empty()) unite = fs::path(fichier).stem().string();
      r_.UnitesDuProjet.emplace_back(unite, fichier);
    }
    DossiersDesPaquets();
  }

 private:
  // ---- build modes

  // The compiler options of the build mode to read (the active one, or the
  // one asked for), and the path of their element for warnings.
  const TNoeudXml* ChoisitMode(const TNoeudXml* po, std::string& element) {
    struct Mode {
      std::string nom;
      const TNoeudXml* options;
      std::string element;
    };
    std::vector<Mode> modes;
    const TNoeudXml* bm = po != nullptr ? po->Enfant("BuildModes") : nullptr;
    const std::vector<const TNoeudXml*> items = Liste(bm, "Item", 1);
    // The first mode's options are where files without build modes keep
    // theirs, at the top of the file.
    const TNoeudXml* defaut = xml_->Enfant("CompilerOptions");
    modes.push_back({items.empty() ? "default" : ValeurAttribut(items[0], "Name"), defaut, "CompilerOptions"});
    for (std::size_t i = 1; i < items.size(); ++i) {
      modes.push_back({ValeurAttribut(items[i], "Name"), items[i]->Enfant("CompilerOptions"),
                       "ProjectOptions/BuildModes/Item" + std::to_string(i + 1) + "/CompilerOptions"});
    }
    std::string actif = bm != nullptr && bm->Attribut("Active") != nullptr ? *bm->Attribut("Active") : "default";
    // The session keeps the modes the user keeps out of the project file,
    // and the one last chosen.
    sessionNoeud_ = Session(po);
    if (const TNoeudXml* session = sessionNoeud_) {
      const TNoeudXml* sbm = session->Enfant("BuildModes");
      const std::vector<const TNoeudXml*> sitems = Liste(sbm, "Item", 1);
      for (std::size_t i = 0; i < sitems.size(); ++i) {
        modes.push_back({ValeurAttribut(sitems[i], "Name"), sitems[i]->Enfant("CompilerOptions"),
                         "ProjectSession/BuildModes/Item" + std::to_string(i + 1) + "/CompilerOptions"});
      }
      if (sbm != nullptr && sbm->Attribut("Active") != nullptr) actif = *sbm->Attribut("Active");
    }
    const std::string voulu = o_.ModeCompilation.empty() ? actif : o_.ModeCompilation;
    auto trouve = std::find_if(modes.begin(), modes.end(), [&](const Mode& m) { return MemeTexte(m.nom, voulu); });
    if (trouve == modes.end()) {
      if (!o_.ModeCompilation.empty()) {
        std::string noms;
        for (const Mode& m : modes) noms += (noms.empty() ? "" : ", ") + m.nom;
        throw XmlError(r_.FichierProjet, bm != nullptr ? bm->Ligne : 1,
                       "the project has no build mode \"" + o_.ModeCompilation + "\" (it has " + noms + ")");
      }
      trouve = modes.begin();
    }
    r_.Configuration = trouve->nom;
    element = trouve->element;
    return trouve->options;
  }

  static std::string ValeurAttribut(const TNoeudXml* n, std::string_view nom) {
    const std::string* v = n->Attribut(nom);
    return v != nullptr ? *v : "";
  }

  // The session's element, where the project keeps its session; nullptr
  // when it keeps none or the file is not there.
  const TNoeudXml* Session(const TNoeudXml* po) {
    const std::string stockage = ValeurOu(po, "General/SessionStorage", "InProjectDir");
    if (MemeTexte(stockage, "InProjectInfo")) return xml_->Enfant("ProjectSession");
    if (!MemeTexte(stockage, "InProjectDir")) return nullptr;
    const std::string lps = fs::path(r_.FichierProjet).replace_extension(".lps").string();
    if (!EstFichier(lps)) return nullptr;
    session_ = LitXml(lps);
    return session_->Enfant("ProjectSession");
  }

  // The build matrix ("additions and overrides"): options the project
  // applies to some of its build modes and to some packages. An IDEMacro
  // entry gives a macro its value, a Custom entry adds to CustomOptions.
  void Matrice(const TNoeudXml* po) {
    const TNoeudXml* bm = po != nullptr ? po->Enfant("BuildModes") : nullptr;
    std::vector<const TNoeudXml*> items = Liste(bm != nullptr ? bm->Enfant("SharedMatrixOptions") : nullptr, "Item", 1);
    const TNoeudXml* sbm = sessionNoeud_ != nullptr ? sessionNoeud_->Enfant("BuildModes") : nullptr;
    for (const TNoeudXml* i : Liste(sbm != nullptr ? sbm->Enfant("SessionMatrixOptions") : nullptr, "Item", 1)) {
      items.push_back(i);
    }
    for (const TNoeudXml* item : items) {
      if (!PourLeMode(ValeurAttribut(item, "Modes"))) continue;
      const std::string type = ValeurAttribut(item, "Type");
      const std::string cibles = item->Attribut("Targets") != nullptr ? *item->Attribut("Targets") : "*";
      if (MemeTexte(type, "IDEMacro")) {
        macros_[Majuscules(ValeurAttribut(item, "MacroName"))] = ValeurAttribut(item, "Value");
      } else if (type.empty() || MemeTexte(type, "Custom")) {
        matrice_.push_back({cibles, ValeurAttribut(item, "Value"), item->Ligne});
      }
    }
  }

  // Whether a matrix entry's modes (","-separated, ",," for a comma in a
  // name) hold the build mode read.
  bool PourLeMode(const std::string& modes) const {
    std::string mode;
    for (std::size_t i = 0; i <= modes.size(); ++i) {
      if (i < modes.size() && modes[i] == ',' && i + 1 < modes.size() && modes[i + 1] == ',') {
        mode += ',';
        ++i;
      } else if (i == modes.size() || modes[i] == ',') {
        if (MemeTexte(mode, r_.Configuration)) return true;
        mode.clear();
      } else {
        mode += modes[i];
      }
    }
    return false;
  }

  // Whether a matrix entry's targets ("*", "#project", package names with
  // "*" and "?", "-" before one that must not match) take in cible.
  static bool PourLaCible(const std::string& cibles, const std::string& cible) {
    bool oui = false;
    for (std::string motif : Decoupe(cibles, ',')) {
      const bool non = !motif.empty() && motif[0] == '-';
      if (non) motif.erase(0, 1);
      if (fnmatch(motif.c_str(), cible.c_str(), FNM_CASEFOLD) == 0) {
        if (non) return false;
        oui = true;
      }
    }
    return oui;
  }

  // The matrix's custom options for a target, as one text after the
  // options' own.
  std::string OptionsMatrice(const std::string& cible) const {
    std::string texte;
    for (const auto& m : matrice_) {
      if (PourLaCible(m.cibles, cible)) texte += " " + m.valeur;
    }
    return texte;
  }

  // ---- target

  // -T and -P in CustomOptions come after TargetOS and TargetCPU on the
  // compiler's command line, and win.
  void OptionsPersoCibles(const TNoeudXml* options, const std::string& cible) {
    const std::string* texte = Valeur(options, "Other/CustomOptions");
    for (const std::string& mot : Mots((texte != nullptr ? *texte : std::string()) + OptionsMatrice(cible))) {
      if (mot.size() > 2 && mot[0] == '-' && mot[1] == 'T') os_ = mot.substr(2);
      if (mot.size() > 2 && mot[0] == '-' && mot[1] == 'P') cpu_ = mot.substr(2);
    }
  }

  std::string Os() const { return os_.empty() ? o_.OsParDefaut : os_; }
  std::string Cpu() const { return cpu_.empty() ? o_.CpuParDefaut : cpu_; }

  void Cible(const TNoeudXml* options, const std::string& element) {
    const std::string os = Majuscules(Os()), cpu = Majuscules(Cpu());
    const bool x64 = cpu == "X86_64" || cpu == "AMD64" || cpu == "X64";
    if (x64 && os == "LINUX") {
      r_.Cible = "fpc-linux-x64";
    } else if (x64 && os == "WIN64") {
      r_.Cible = "fpc-win64";
    } else {
      const TNoeudXml* n = nullptr;
      Valeur(options, "CodeGeneration/TargetOS", &n);
      r_.Avertissements.push_back(
          {r_.FichierProjet, n != nullptr ? n->Ligne : 0, element + "/CodeGeneration", Os() + "-" + Cpu(),
           "no target of Quillmap is " + Os() + " on " + Cpu() + "; the sources are read with no target"});
    }
  }

  // ---- the project's main source

  void SourcePrincipale(const TNoeudXml* po, const Proprietaire& projet) {
    if (po == nullptr) return;
    const long principal = std::strtol(ValeurOu(po, "General/MainUnit", "0").c_str(), nullptr, 10);
    if (principal < 0) return;
    const TNoeudXml* units = po->Enfant("Units");
    std::vector<const TNoeudXml*> liste = Liste(units, "Unit", 0);
    if (static_cast<std::size_t>(principal) >= liste.size()) return;
    if (const std::string* nom = Valeur(liste[static_cast<std::size_t>(principal)], "Filename")) {
      r_.SourcePrincipale = Resout(*nom, projet.dossier);
    }
  }

  // ---- macros

  // valeur with every macro replaced; nullopt (and a warning) when one is
  // not known.
  std::optional<std::string> Developpe(const std::string& valeur, const Proprietaire& p, const std::string& element,
                                       long ligne, bool options = false, int profondeur = 0) {
    std::string r;
    std::size_t i = 0;
    while (i < valeur.size()) {
      if (valeur[i] != '$' || i + 1 >= valeur.size()) {
        r += valeur[i++];
        continue;
      }
      if (valeur[i + 1] == '$') {
        r += '$';
        i += 2;
        continue;
      }
      std::string nom, argument;
      std::size_t fin;
      if (valeur[i + 1] == '(') {
        fin = valeur.find(')', i + 2);
        if (fin == std::string::npos) {
          r += valeur.substr(i);
          break;
        }
        nom = valeur.substr(i + 2, fin - i - 2);
      } else {
        std::size_t j = i + 1;
        while (j < valeur.size() && (std::isalnum(static_cast<unsigned char>(valeur[j])) || valeur[j] == '_')) ++j;
        if (j == i + 1 || j >= valeur.size() || valeur[j] != '(') {
          r += valeur[i++];
          continue;
        }
        fin = valeur.find(')', j + 1);
        if (fin == std::string::npos) {
          r += valeur.substr(i);
          break;
        }
        nom = valeur.substr(i + 1, j - i - 1);
        argument = valeur.substr(j + 1, fin - j - 1);
      }
      std::optional<std::string> v = Macro(nom, argument, p);
      if (!v) {
        r_.Avertissements.push_back(
            {p.fichier, ligne, element, valeur, "the macro " + valeur.substr(i, fin + 1 - i) + " is not known"});
        // In options the IDE reads it as nothing and keeps the others; a
        // folder without it would be another folder.
        if (!options) return std::nullopt;
        v = std::string();
      }
      // A macro's value may use other macros (a build mode's own, the
      // output folder...), up to a depth that no real file reaches.
      if (profondeur < 8 && v->find('$') != std::string::npos) {
        std::optional<std::string> w = Developpe(*v, p, element, ligne, options, profondeur + 1);
        if (!w) return std::nullopt;
        v = w;
      }
      r += *v;
      i = fin + 1;
    }
    return r;
  }

  std::optional<std::string> Macro(const std::string& nom, const std::string& argument, const Proprietaire& p) {
    const std::string n = Majuscules(nom);
    if (!argument.empty() || n == "ENV") {
      if (n == "ENV") return Variable(argument);
      if (n == "PKGDIR" || n == "PKGOUTDIR") {
        auto it = paquets_.find(Majuscules(argument));
        if (it == paquets_.end()) return std::nullopt;
        return (n == "PKGDIR" ? it->second.p.dossier : it->second.p.sortie) + "/";
      }
      return std::nullopt;
    }
    if (auto it = macros_.find(n); it != macros_.end()) return it->second;
    if (n == "TARGETOS") return Minuscules(Os());
    if (n == "TARGETCPU") return Minuscules(Cpu());
    if (n == "SRCOS") return SrcOs(Os());
    if (n == "SRCOS2") return SrcOs2(Os());
    if (n == "LCLWIDGETTYPE") return LclParDefaut(Os());
    if (n == "FPCVER") return o_.VersionFpc;
    if (n == "FPC_FULLVERSION") return VersionComplete(o_.VersionFpc);
    if (n == "LAZARUSDIR") return lazarus_.empty() ? std::optional<std::string>() : lazarus_ + "/";
    if (n == "LAZVER") return VersionLazarus();
    if (n == "PRIMARYCONFIGPATH") return configuration_;
    if (n == "BUILDMODE") return r_.Configuration;
    if (n == "PROJPATH") return projet_->dossier + "/";
    if (n == "PROJFILE") return projet_->fichier;
    if (n == "PROJOUTDIR") return projet_->sortie + "/";
    if (n == "IDEBUILDOPTIONS") return std::string();
    if (!p.nom.empty()) {
      if (n == "PKGDIR") return p.dossier + "/";
      if (n == "PKGOUTDIR") return p.sortie + "/";
      if (n == "PKGNAME") return p.nom;
    }
    return std::nullopt;
  }

  std::string Variable(const std::string& nom) const {
    for (const auto& [k, v] : o_.Environnement) {
      if (k == nom) return v;
    }
    return "";
  }

  static std::string Minuscules(std::string s) {
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
  }

  std::string VersionLazarus() {
    // The version the installation was built as, where it says so.
    const std::optional<std::string> texte =
        lazarus_.empty() ? std::nullopt : LitFichierRegulier(lazarus_ + "/ide/version.inc", 4096);
    if (!texte) return "";
    const std::size_t d = texte->find('\'');
    const std::size_t f = d == std::string::npos ? d : texte->find('\'', d + 1);
    return f == std::string::npos ? "" : texte->substr(d + 1, f - d - 1);
  }

  // ---- folders

  std::string SortieDe(const TNoeudXml* options, const Proprietaire& p, const std::string& element) {
    const TNoeudXml* n = nullptr;
    const std::string* v = Valeur(options, "SearchPaths/UnitOutputDirectory", &n);
    if (v == nullptr || v->empty()) return p.dossier;
    Proprietaire sansSortie = p;
    sansSortie.sortie = p.dossier;
    const Proprietaire* avant = projet_;
    if (projet_ == &p) projet_ = &sansSortie;
    std::optional<std::string> d =
        Developpe(*v, sansSortie, element + "/SearchPaths/UnitOutputDirectory", n != nullptr ? n->Ligne : 0);
    projet_ = avant;
    return d ? Resout(*d, p.dossier) : p.dossier;
  }

  // One folder, already free of macros, for the search path of that sort.
  void Ajoute(Sorte sorte, const std::string& dossier, const Proprietaire& p, const std::string& element,
              const std::string& ecrit = {}, long ligne = 0) {
    auto& liste = sorte == Sorte::Unites ? r_.Unites : r_.Inclusions;
    if (std::any_of(liste.begin(), liste.end(), [&](const TDossierProjet& d) { return d.Chemin == dossier; })) return;
    if (!EstDossier(dossier)) {
      // An output folder that the first build will make ($(ProjOutDir) is
      // a new project's include path) holds no source yet: nothing to say.
      if (dossier == p.sortie || (projet_ != nullptr && dossier == projet_->sortie)) return;
      r_.Avertissements.push_back(
          {p.fichier, ligne, element, ecrit.empty() ? dossier : ecrit, "no such folder: " + dossier});
      return;
    }
    liste.push_back({dossier, p.origine, p.fichier});
  }

  // A ";"-separated list of folders, as written in the file.
  void Dossiers(Sorte sorte, const std::string& valeur, const Proprietaire& p, const std::string& element, long ligne,
                const std::string* ignore = nullptr) {
    for (const std::string& part : Decoupe(valeur, ';')) {
      std::optional<std::string> d = Developpe(part, p, element, ligne);
      if (!d || d->empty()) continue;
      const std::string dossier = Resout(*d, p.dossier);
      if (ignore != nullptr && dossier == *ignore) continue;
      Ajoute(sorte, dossier, p, element, part, ligne);
    }
  }

  // The search paths of a set of compiler options.
  void Options(const TNoeudXml* options, const Proprietaire& p, const std::string& element, bool mode) {
    const TNoeudXml* n = nullptr;
    if (const std::string* v = Valeur(options, "SearchPaths/OtherUnitFiles", &n)) {
      Dossiers(Sorte::Unites, *v, p, element + "/SearchPaths/OtherUnitFiles", n->Ligne);
    }
    if (const std::string* v = Valeur(options, "SearchPaths/IncludeFiles", &n)) {
      Dossiers(Sorte::Inclusions, *v, p, element + "/SearchPaths/IncludeFiles", n->Ligne);
    }
    if (mode) {
      if (const std::string* v = Valeur(options, "Parsing/SyntaxOptions/SyntaxMode")) r_.ModeSyntaxe = *v;
      if (r_.ModeSyntaxe.empty()) r_.ModeSyntaxe = "ObjFPC";
    }
    const TVariablesConditions& c = Conditions(options, p, element);
    const std::string el = element + "/Conditionals";
    if (auto it = c.find("UNITPATH"); it != c.end())
      Dossiers(Sorte::Unites, it->second, p, el, ligneConditions_[p.fichier]);
    if (auto it = c.find("INCPATH"); it != c.end())
      Dossiers(Sorte::Inclusions, it->second, p, el, ligneConditions_[p.fichier]);
  }

  // What the build conditionals of a set of options give (run once per
  // file): UnitPath, IncPath and CustomOptions add to the options' own, the
  // Usage ones to what a package gives its users. A script the IDE would
  // refuse is one warning, and gives what it set before the fault.
  const TVariablesConditions& Conditions(const TNoeudXml* options, const Proprietaire& p, const std::string& element) {
    if (auto it = conditions_.find(p.fichier); it != conditions_.end()) return it->second;
    TVariablesConditions& resultat = conditions_[p.fichier];
    const TNoeudXml* n = nullptr;
    const std::string* script = Valeur(options, "Conditionals", &n);
    if (script == nullptr) return resultat;
    ligneConditions_[p.fichier] = n->Ligne;
    TVariablesConditions depart;
    for (const auto& [nom, valeur] : macros_) depart[nom] = valeur;
    depart["TARGETOS"] = Minuscules(Os());
    depart["TARGETCPU"] = Minuscules(Cpu());
    depart["SRCOS"] = SrcOs(Os());
    depart["SRCOS2"] = SrcOs2(Os());
    TEnvironnementConditions env;
    env.ValeursIde = {{"OS", o_.OsParDefaut},
                      {"CPU", o_.CpuParDefaut},
                      {"SRCOS", SrcOs(o_.OsParDefaut)},
                      {"SRCOS2", SrcOs2(o_.OsParDefaut)},
                      {"LCLWIDGETTYPE", LclParDefaut(o_.OsParDefaut)}};
    for (const auto& [k, v] : o_.Environnement) env.Environnement[k] = v;
    TResultatConditions r = ExecuteConditions(*script, depart, env);
    if (!r.Erreur.empty()) {
      r_.Avertissements.push_back({p.fichier, n->Ligne + r.Ligne - 1, element + "/Conditionals", *script,
                                   "the build conditionals stop at line " + std::to_string(r.Ligne) + ": " + r.Erreur});
    }
    for (const char* nom :
         {"UNITPATH", "INCPATH", "CUSTOMOPTIONS", "USAGEUNITPATH", "USAGEINCPATH", "USAGECUSTOMOPTIONS"}) {
      if (auto it = r.Variables.find(nom); it != r.Variables.end()) resultat[nom] = it->second;
    }
    return resultat;
  }

  std::string ConditionsDe(const std::string& fichier, const char* nom) {
    const auto it = conditions_.find(fichier);
    if (it == conditions_.end()) return "";
    const auto v = it->second.find(nom);
    return v == it->second.end() ? "" : v->second;
  }

  // The options of CustomOptions (with what the build conditionals and the
  // build matrix add) that matter to the units: -Fu, -Fi, -I, then for the
  // file opened -d, -u, -M, -FN (-T and -P are taken with the target).
  // Their folders are relative to the folder the compiler runs in: the
  // file's.
  void OptionsPerso(const TNoeudXml* options, const Proprietaire& p, const std::string& element, bool symboles) {
    const TNoeudXml* n = nullptr;
    const std::string* ecrit = Valeur(options, "Other/CustomOptions", &n);
    const std::string texte = (ecrit != nullptr ? *ecrit : std::string()) + " " +
                              ConditionsDe(p.fichier, "CUSTOMOPTIONS") +
                              OptionsMatrice(p.nom.empty() ? "#project" : p.nom);
    const std::string el = element + "/Other/CustomOptions";
    const long ligne = n != nullptr ? n->Ligne : 0;
    std::optional<std::string> developpe = Developpe(texte, p, el, ligne, true);
    if (!developpe) return;
    for (const std::string& mot : Mots(*developpe)) {
      if (mot.size() < 3 || mot[0] != '-') continue;
      const std::string reste = mot.substr(2);
      if (mot[1] == 'F' && (mot[2] == 'u' || mot[2] == 'i')) {
        for (std::string d : Decoupe(mot.substr(3), ';')) {
          // The compiler, not the IDE, reads these: "~" is the home folder.
          if (d[0] == '~' && (d.size() == 1 || d[1] == '/')) d = o_.Home + d.substr(1);
          Ajoute(mot[2] == 'u' ? Sorte::Unites : Sorte::Inclusions, Resout(d, p.dossier), p, el, mot, ligne);
        }
      } else if (mot[1] == 'I') {
        for (const std::string& d : Decoupe(reste, ';'))
          Ajoute(Sorte::Inclusions, Resout(d, p.dossier), p, el, mot, ligne);
      } else if (symboles && (mot[1] == 'd' || mot[1] == 'u')) {
        Symbole(reste.substr(0, reste.find(":=")), mot[1] == 'd');
      } else if (symboles && mot[1] == 'M') {
        r_.ModeSyntaxe = reste;
      } else if (symboles && mot.rfind("-FN", 0) == 0) {
        Portees(mot.substr(3));
      }
    }
  }

  // Unit scope names (-FN, a package's UsageOptions/Namespaces), each once.
  void Portees(const std::string& liste) {
    for (const std::string& p : Decoupe(liste, ';')) {
      if (std::none_of(r_.PorteesUnites.begin(), r_.PorteesUnites.end(),
                       [&](const auto& q) { return MemeTexte(p, q); })) {
        r_.PorteesUnites.push_back(p);
      }
    }
  }

  void Symbole(const std::string& nom, bool defini) {
    auto& garde = defini ? r_.Symboles : r_.SymbolesRetires;
    auto& autre = defini ? r_.SymbolesRetires : r_.Symboles;
    std::erase_if(autre, [&](const std::string& s) { return MemeTexte(s, nom); });
    if (std::none_of(garde.begin(), garde.end(), [&](const std::string& s) { return MemeTexte(s, nom); })) {
      garde.push_back(nom);
    }
  }

  // ---- packages

  void ChargeLiens() {
    if (liensCharges_) return;
    liensCharges_ = true;
    liens_ = LitLiensPaquets(configuration_, o_.RepertoireConfigSecondaire, lazarus_);
  }

  // The .lpk a dependency names, as the IDE finds it; empty when none is found.
  std::string TrouvePaquet(const TNoeudXml* dep, const std::string& nom, const Proprietaire& par) {
    const TNoeudXml* df = dep->Chemin("DefaultFilename");
    std::string defaut;
    if (df != nullptr && df->Attribut("Value") != nullptr && !df->Attribut("Value")->empty()) {
      const std::string f = Resout(*df->Attribut("Value"), par.dossier);
      // The IDE takes it only when it is the package's own file.
      if (MemeTexte(fs::path(f).extension().string(), ".lpk") && MemeTexte(fs::path(f).stem().string(), nom)) {
        const std::string trouve = TrouveFichier(f);
        if (!trouve.empty()) defaut = ExpandeChemin(trouve);
      }
    }
    const std::string* prefere = df != nullptr ? df->Attribut("Prefer") : nullptr;
    if (!defaut.empty() && prefere != nullptr && MemeTexte(*prefere, "True")) return defaut;
    ChargeLiens();
    // The user's link last used, else the global link of the highest version.
    const TLienPaquet* meilleur = nullptr;
    for (const TLienPaquet& l : liens_.Utilisateur) {
      if (MemeTexte(l.Nom, nom) && EstFichier(l.Fichier) &&
          (meilleur == nullptr || l.DerniereUtilisation > meilleur->DerniereUtilisation)) {
        meilleur = &l;
      }
    }
    if (meilleur != nullptr) return meilleur->Fichier;
    std::string global;
    for (const TLienPaquet& l : liens_.Globaux) {
      if (!MemeTexte(l.Nom, nom) || (meilleur != nullptr && l.Version <= meilleur->Version)) continue;
      Proprietaire lazarus{l.Lien, lazarus_, "", "", OrigineDossier::Paquet};
      std::optional<std::string> f = Developpe(l.Fichier, lazarus, "", 0);
      if (!f) continue;
      const std::string c = Resout(*f, lazarus_);
      if (!EstFichier(c)) continue;
      meilleur = &l;
      global = c;
    }
    if (!global.empty()) return global;
    if (!defaut.empty()) return defaut;
    // Some projects keep their packages in their own folder.
    const std::string ici = TrouveFichier(par.dossier + "/" + nom + ".lpk");
    return ici.empty() ? "" : ExpandeChemin(ici);
  }

  Paquet& ChargePaquet(const std::string& fichier, const std::string& nomAttendu) {
    Paquet pq;
    pq.xml = LitXml(fichier);
    pq.racine = pq.xml->Enfant("Package");
    if (pq.racine == nullptr) throw XmlError(fichier, pq.xml->Ligne, "not a Lazarus package: no Package element");
    pq.options = pq.racine->Enfant("CompilerOptions");
    pq.p.fichier = fichier;
    pq.p.dossier = Dossier(fichier);
    pq.p.nom = ValeurOu(pq.racine, "Name", nomAttendu.empty() ? fs::path(fichier).stem().string() : nomAttendu);
    pq.p.origine = OrigineDossier::Paquet;
    const std::string cle = Majuscules(pq.p.nom);
    return paquets_.emplace(cle, std::move(pq)).first->second;
  }

  // Reads every package a list of dependencies requires, directly or not,
  // each once.
  void ChargePaquets(const TNoeudXml* liste, const Proprietaire& par, const std::string& element) {
    std::vector<std::string> pile = {par.fichier};
    Dependances(liste, par, element, pile);
  }

  // The packages' folders, in the order lazbuild gives them to the
  // compiler: the packages that require others first (by the length of
  // their chains of requirements), name against name in reverse order.
  void DossiersDesPaquets() {
    std::vector<Paquet*> ordre;
    for (auto& [cle, pq] : paquets_) {
      if (pq.p.fichier != r_.FichierProjet) ordre.push_back(&pq);
    }
    std::stable_sort(ordre.begin(), ordre.end(), [](const Paquet* a, const Paquet* b) {
      if (a->niveau != b->niveau) return a->niveau > b->niveau;
      return Majuscules(a->p.nom) > Majuscules(b->p.nom);
    });
    for (Paquet* pq : ordre) {
      Options(pq->options, pq->p, "Package/CompilerOptions", false);
      Ajoute(Sorte::Unites, pq->p.dossier, pq->p, {});
      OptionsPerso(pq->options, pq->p, "Package/CompilerOptions", false);
      // What the package adds to those who use it, but for its output
      // folder, which holds only the compiled forms of its sources.
      const TNoeudXml* usage = pq->racine->Enfant("UsageOptions");
      const long ligneConditions = ligneConditions_[pq->p.fichier];
      const auto usages = [&](const char* element, const char* variable, Sorte sorte) {
        const TNoeudXml* n = nullptr;
        if (const std::string* v = Valeur(usage, element, &n)) {
          Dossiers(sorte, *v, pq->p, std::string("Package/UsageOptions/") + element, n->Ligne, &pq->p.sortie);
        }
        Dossiers(sorte, ConditionsDe(pq->p.fichier, variable), pq->p, "Package/CompilerOptions/Conditionals",
                 ligneConditions, &pq->p.sortie);
      };
      usages("UnitPath", "USAGEUNITPATH", Sorte::Unites);
      usages("IncludePath", "USAGEINCPATH", Sorte::Inclusions);
      if (const std::string* v = Valeur(usage, "Namespaces")) Portees(*v);
      const TNoeudXml* n = nullptr;
      const std::string* perso = Valeur(usage, "CustomOptions", &n);
      std::optional<std::string> d = Developpe(
          (perso != nullptr ? *perso : std::string()) + " " + ConditionsDe(pq->p.fichier, "USAGECUSTOMOPTIONS"), pq->p,
          "Package/UsageOptions/CustomOptions", n != nullptr ? n->Ligne : 0, true);
      for (const std::string& mot : d ? Mots(*d) : std::vector<std::string>()) {
        if (mot.size() > 2 && (mot.rfind("-d", 0) == 0 || mot.rfind("-u", 0) == 0)) {
          Symbole(mot.substr(2, mot.find(":=") == std::string::npos ? std::string::npos : mot.find(":=") - 2),
                  mot[1] == 'd');
        }
      }
      r_.PaquetsRequis.push_back(pq->p.nom);
    }
  }

  // Reads every package the dependencies of liste require (pile: the files
  // on the way here, for a loop's message); gives their upper-cased names.
  std::vector<std::string> Dependances(const TNoeudXml* liste, const Proprietaire& par, const std::string& element,
                                       std::vector<std::string>& pile) {
    std::vector<std::string> noms;
    const std::vector<const TNoeudXml*> items = Liste(liste, "Item", 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const TNoeudXml* dep = items[i];
      const std::string el = element + "/Item" + std::to_string(i + 1);
      const std::string nom = ValeurOu(dep, "PackageName");
      if (nom.empty()) continue;
      // Free Pascal's own packages (fpmake) have no .lpk: their units come
      // with the compiler's configuration.
      if (MemeTexte(ValeurOu(dep, "DependencyType"), "FPMake")) continue;
      const std::string cle = Majuscules(nom);
      if (auto it = paquets_.find(cle); it != paquets_.end()) {
        if (std::find(pile.begin(), pile.end(), it->second.p.fichier) != pile.end())
          Boucle(pile, it->second.p.fichier, dep);
        noms.push_back(cle);
        continue;
      }
      const std::string fichier = TrouvePaquet(dep, nom, par);
      if (fichier.empty()) {
        r_.Avertissements.push_back({par.fichier, dep->Ligne, el, nom,
                                     "the package " + nom + " is not found (no link to it, no " + nom + ".lpk)"});
        continue;
      }
      Paquet& pq = ChargePaquet(fichier, nom);
      pq.p.sortie = SortieDe(pq.options, pq.p, "Package/CompilerOptions");
      pile.push_back(fichier);
      const std::vector<std::string> requis =
          Dependances(pq.racine->Enfant("RequiredPkgs"), pq.p, "Package/RequiredPkgs", pile);
      pile.pop_back();
      Paquet& ici = paquets_.at(cle);
      ici.requis = requis;
      ici.niveau = 1;
      for (const std::string& r : requis) ici.niveau = std::max(ici.niveau, paquets_.at(r).niveau + 1);
      noms.push_back(cle);
    }
    return noms;
  }

  [[noreturn]] void Boucle(const std::vector<std::string>& pile, const std::string& fichier, const TNoeudXml* dep) {
    std::string chaine;
    auto debut = std::find(pile.begin(), pile.end(), fichier);
    for (auto it = debut; it != pile.end(); ++it) chaine += *it + " requires ";
    chaine += fichier;
    throw XmlError(pile.back(), dep->Ligne, "the packages require each other in a loop: " + chaine);
  }

  const TOptionsLazarus& o_;
  TParametresProjet& r_;
  std::unique_ptr<TNoeudXml> xml_, session_;
  const TNoeudXml* sessionNoeud_ = nullptr;
  struct OptionMatrice {
    std::string cibles, valeur;
    long ligne;
  };
  std::vector<OptionMatrice> matrice_;
  const Proprietaire* projet_ = nullptr;
  std::string configuration_, lazarus_;
  std::string os_, cpu_;
  std::map<std::string, std::string> macros_;
  std::map<std::string, Paquet> paquets_;
  std::map<std::string, TVariablesConditions> conditions_;  // by the file whose options they are
  std::map<std::string, long> ligneConditions_;
  bool liensCharges_ = false;
  TLiensPaquets liens_;
};

}  // namespace

TOptionsLazarus OptionsLazarusDuSysteme() {
  TOptionsLazarus o;
  if (const char* h = std::getenv("HOME")) o.Home = h;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string v = *e;
    const std::size_t egal = v.find('=');
    if (egal != std::string::npos) o.Environnement.emplace_back(v.substr(0, egal), v.substr(egal + 1));
  }
  return o;
}

TParametresProjet LitProjetLazarus(const std::string& chemin, const TOptionsLazarus& options) {
  TParametresProjet r;
  LectureLazarus(options, r).Projet(chemin);
  return r;
}

TParametresProjet LitPaquetLazarus(const std::string& chemin, const TOptionsLazarus& options) {
  TParametresProjet r;
  LectureLazarus(options, r).PaquetSeul(chemin);
  return r;
}

}  // namespace quillmap
