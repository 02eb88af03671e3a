#include "cli/list_command.h"

#include <cctype>
#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_hooks.h"
#include "cli/json_text.h"
#include "cli/project_json.h"
#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "project/delphi_project.h"
#include "project/fpc_config.h"
#include "project/lazarus_project.h"
#include "settings/basic_units.h"
#include "settings/directive_options.h"
#include "settings/locations.h"
#include "settings/settings.h"

namespace quillmap {

namespace {

// A path of a project file (UTF-8, as the system gives it) as the load names
// files.
std::string CheminDuModele(const std::string& chemin) { return ExpandeChemin(Utf8ToCp1252(chemin)); }

// FILE's extension in lower case, with its dot.
std::string ExtensionDe(const std::string& chemin) {
  const size_t slash = chemin.rfind('/');
  const size_t point = chemin.rfind('.');
  if (point == std::string::npos || (slash != std::string::npos && point < slash)) return {};
  std::string ext = chemin.substr(point);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// What a .lpi or .dproj says, with Free Pascal's configuration after a
// Lazarus project's own folders, as lazbuild has the compiler search them.
TParametresProjet LitProjet(const std::string& chemin, const std::string& extension, const CliOptions& o) {
  if (extension == ".dproj") return LitProjetDelphi(chemin, TOptionsDelphi{o.configuration, o.plateforme});
  TOptionsLazarus lazarus = OptionsLazarusDuSysteme();
  lazarus.ModeCompilation = o.mode_compilation;
  TParametresProjet projet = LitProjetLazarus(chemin, lazarus);
  const TOptionsFpcCfg fpc = OptionsFpcCfgDuProjet(projet);
  if (const std::optional<std::string> cfg = TrouveFpcCfg(fpc)) {
    TParametresProjet config = LitFpcCfg(*cfg, fpc);
    auto ajoute = [](auto& vers, auto& depuis) {
      vers.insert(vers.end(), std::make_move_iterator(depuis.begin()), std::make_move_iterator(depuis.end()));
    };
    ajoute(projet.Unites, config.Unites);
    ajoute(projet.Inclusions, config.Inclusions);
    ajoute(projet.Symboles, config.Symboles);
    ajoute(projet.SymbolesRetires, config.SymbolesRetires);
    ajoute(projet.Avertissements, config.Avertissements);
  }
  return projet;
}

// One warning per element of the project that could not be used.
void SignaleAvertissements(const TParametresProjet& projet) {
  for (const TAvertissementProjet& a : projet.Avertissements) {
    std::string ou = a.Fichier + (a.Ligne > 0 ? ":" + std::to_string(a.Ligne) : std::string());
    const bool point = !a.Raison.empty() && a.Raison.back() == '.';
    Avertissement(Utf8ToCp1252(ou + ": " + a.Element + " '" + a.Valeur + "': " + a.Raison + (point ? "" : ".")));
  }
}

// Everything the command line adds before the first build: the project's
// unit folders and the locations it names (already absolute, since the
// current directory has changed by now), and its basic units. The load
// searches the locations from the last to the first: the project's go last,
// its first folder at the end, so that they are searched first and in the
// compiler's order, then -L's, then the stored ones. They are added in that
// order too, each before the one added last: when the list is full, the
// folders left out are those searched last (fpc.cfg's), never the project's.
void AjouteOptions(const std::vector<std::string>& localisations, const std::vector<std::string>& unites,
                   const std::vector<std::string>& dossiers_projet) {
  ChargeLocalisations();
  for (const std::string& dir : localisations) {
    if (TrouveRepertoire(dir).empty()) Avertissement("Location " + dir + " is not a folder; it holds no unit.");
    AjouteLocalisation(-1, dir, false);
  }
  int position = -1;
  for (const std::string& dir : dossiers_projet) {
    // A folder already listed keeps its place, as one -L names twice.
    const bool connu = TrouveLocalisation(dir) >= 0;
    const int k = AjouteLocalisation(position, dir, false);
    if (!connu && k >= 0) position = k;
  }
  for (const std::string& nom : unites) {
    if (!UniteDeBaseListee(nom)) AjouteUniteDeBase(nom);
  }
}

// The stored directive options, then the project file's, with the command
// line's on top: a target replaces the one before, symbols and folders come
// after those before; --all-branches leaves none. dossiers are already
// absolute.
void PrepareDirectives(const CliOptions& o, const std::vector<std::string>& dossiers,
                       const TParametresProjet* projet) {
  ChargeOptionsDirectives();
  TOptionsDirectives& d = OptionsDirectives();
  if (o.toutes_branches) d = TOptionsDirectives{};
  // Scope names and aliases say which units the names mean, whatever is
  // read of the directives.
  d.PorteesUnites.clear();
  d.AliasUnites.clear();
  if (projet) {
    for (const std::string& p : projet->PorteesUnites) d.PorteesUnites.push_back(Utf8ToCp1252(p));
    for (const auto& [ecrit, voulu] : projet->AliasUnites) {
      d.AliasUnites.emplace_back(Utf8ToCp1252(ecrit), Utf8ToCp1252(voulu));
    }
  }
  d.PorteesUnites.insert(d.PorteesUnites.end(), o.portees.begin(), o.portees.end());
  d.AliasUnites.insert(d.AliasUnites.end(), o.alias.begin(), o.alias.end());
  if (o.toutes_branches) return;
  // A project's symbols and include folders are read as its compiler reads
  // them, which takes a target: without one, they wait for directives that
  // are asked for, so that such a project reads every branch as a source
  // opened alone does.
  const bool demandees =
      d.Active() || !o.cible.empty() || !o.definis.empty() || !o.indefinis.empty() || !dossiers.empty();
  if (projet && (!projet->Cible.empty() || demandees)) {
    if (!projet->Cible.empty()) d.Cible = projet->Cible;
    for (const std::string& s : projet->Symboles) d.Definis.push_back(Utf8ToCp1252(s));
    for (const std::string& s : projet->SymbolesRetires) d.Indefinis.push_back(Utf8ToCp1252(s));
    for (const TDossierProjet& i : projet->Inclusions) d.Inclusions.push_back(CheminDuModele(i.Chemin));
  }
  if (!o.cible.empty()) d.Cible = o.cible;
  d.Definis.insert(d.Definis.end(), o.definis.begin(), o.definis.end());
  d.Indefinis.insert(d.Indefinis.end(), o.indefinis.begin(), o.indefinis.end());
  for (const std::string& dir : dossiers) {
    if (TrouveRepertoire(dir).empty()) Avertissement("Include folder " + dir + " is not a folder; it holds no file.");
    d.Inclusions.push_back(dir);
  }
  // The command line's own were checked with it: what is wrong here is stored.
  const std::string erreur = VerifieOptionsDirectives(d);
  if (!erreur.empty()) Avertissement("The stored directive options are not all usable: " + erreur + ".");
}

}  // namespace

ChargementCli::ChargementCli(const CliOptions& options, std::ostream& err, bool terminal)
    : options_(options), err_(err), hooks_(err, options.verbeux, terminal) {
  if (!options.config.empty()) setenv("QUILLMAP_CONFIG_DIR", options.config.c_str(), 1);
  precedents_ = InstallHooks(&hooks_);
}

ChargementCli::~ChargementCli() {
  LibereProjet();
  InstallHooks(precedents_);
}

bool ChargementCli::Charge() {
  std::string demande = ExpandeChemin(Utf8ToCp1252(options_.fichier));
  fichier = TrouveFichier(demande);
  if (fichier.empty()) {
    bool dossier = !TrouveRepertoire(demande).empty();
    std::string raison = dossier ? "is a folder, not a project or unit file" : RaisonAbsence(demande);
    err_ << "quillmap-cli: " << options_.fichier << ": " << (raison.empty() ? "no such file" : raison) << '\n';
    return false;
  }
  const std::string extension = ExtensionDe(fichier);
  if (extension == ".lpk" || extension == ".dpk") {
    err_ << "quillmap-cli: " << options_.fichier
         << ": opening a package alone is not supported yet; open a project that requires it\n";
    return false;
  }
  const bool fichier_projet = extension == ".lpi" || extension == ".dproj";
  if (!fichier_projet && !(options_.mode_compilation.empty() && options_.configuration.empty() &&
                           options_.plateforme.empty())) {
    err_ << "quillmap-cli: " << options_.fichier
         << ": --build-mode, --configuration and --platform need a project file (.lpi, .dproj)\n";
    return false;
  }
  std::vector<std::string> dossiers_projet;
  if (fichier_projet) {
    projet = LitProjet(Cp1252ToUtf8(fichier), extension, options_);
    SignaleAvertissements(*projet);
    if (projet->SourcePrincipale.empty()) {
      err_ << "quillmap-cli: " << options_.fichier << ": the project file names no main source\n";
      return false;
    }
    fichier = TrouveFichier(CheminDuModele(projet->SourcePrincipale));
    if (fichier.empty()) {
      err_ << "quillmap-cli: " << options_.fichier << ": its main source " << projet->SourcePrincipale
           << " is not there\n";
      return false;
    }
    for (const TDossierProjet& u : projet->Unites) dossiers_projet.push_back(CheminDuModele(u.Chemin));
  }
  std::vector<std::string> localisations;
  for (const std::string& l : options_.localisations) localisations.push_back(ExpandeChemin(Utf8ToCp1252(l)));
  std::vector<std::string> unites;
  for (const std::string& b : options_.unites_de_base) unites.push_back(Utf8ToCp1252(b));

  // The settings and the load from one version of the hive.
  HiveSnapshot reglages;
  std::vector<std::string> inclusions;
  for (const std::string& i : options_.inclusions) inclusions.push_back(ExpandeChemin(Utf8ToCp1252(i)));

  ReinitialiseParametres();
  ChargeParametres();
  Registre()->SetLectureSeule(true);
  // For this run only: the settings are never written.
  if (options_.max_unites > 0) Parametres().MaxUnites = uint16_t(options_.max_unites);
  if (options_.max_localisations > 0) {
    Parametres().MaxLocalisations = uint16_t(options_.max_localisations);
  } else if (!dossiers_projet.empty()) {
    // A project's search path is the project's, not a list the user keeps:
    // its folders never count against "Maximum locations" (Debian's fpc.cfg
    // alone names some ninety), which still bounds the others.
    const size_t limite = size_t(Parametres().MaxLocalisations) + dossiers_projet.size();
    Parametres().MaxLocalisations = uint16_t(std::min<size_t>(limite, size_t(kBornesLocalisations.Max)));
  }
  PrepareDirectives(options_, inclusions, projet ? &*projet : nullptr);
  redemarre = ChargeEtTrie(fichier, [&] { AjouteOptions(localisations, unites, dossiers_projet); });
  return true;
}

int ExecuteListe(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  // The table's "shadowed" files are looked up after the load: one view of
  // the folders for both, so a folder that cannot be read is told once.
  FileSystemSnapshot instantane;
  ChargementCli chargement(options, err, terminal);
  if (!chargement.Charge()) return 1;
  const TParametresProjet* projet = chargement.projet ? &*chargement.projet : nullptr;
  out << TexteJson(ProjetEnJson(chargement.fichier, chargement.redemarre, std::nullopt, projet), 2) << '\n';
  out.flush();
  return out ? 0 : 1;
}

}  // namespace quillmap
