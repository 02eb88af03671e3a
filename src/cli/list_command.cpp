#include "cli/list_command.h"

#include <cstdlib>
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
#include "settings/basic_units.h"
#include "settings/directive_options.h"
#include "settings/locations.h"
#include "settings/settings.h"

namespace quillmap {

namespace {

// Everything the command line adds before the first build: the locations it
// names (already absolute, since the current directory has changed by now)
// and its basic units.
void AjouteOptions(const std::vector<std::string>& localisations, const std::vector<std::string>& unites) {
  ChargeLocalisations();
  for (const std::string& dir : localisations) {
    if (TrouveRepertoire(dir).empty()) Avertissement("Location " + dir + " is not a folder; it holds no unit.");
    AjouteLocalisation(-1, dir, false);
  }
  for (const std::string& nom : unites) {
    if (!UniteDeBaseListee(nom)) AjouteUniteDeBase(nom);
  }
}

// The stored directive options, with the command line's on top: its target
// replaces the stored one, its symbols and folders come after the stored
// ones; --all-branches leaves none. dossiers are already absolute.
void PrepareDirectives(const CliOptions& o, const std::vector<std::string>& dossiers) {
  ChargeOptionsDirectives();
  TOptionsDirectives& d = OptionsDirectives();
  if (o.toutes_branches) d = TOptionsDirectives{};
  // Scope names and aliases say which units the names mean, whatever is
  // read of the directives.
  d.PorteesUnites = o.portees;
  d.AliasUnites = o.alias;
  if (o.toutes_branches) return;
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
  if (options_.max_localisations > 0) Parametres().MaxLocalisations = uint16_t(options_.max_localisations);
  PrepareDirectives(options_, inclusions);
  redemarre = ChargeEtTrie(fichier, [&] { AjouteOptions(localisations, unites); });
  return true;
}

int ExecuteListe(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  // The table's "shadowed" files are looked up after the load: one view of
  // the folders for both, so a folder that cannot be read is told once.
  FileSystemSnapshot instantane;
  ChargementCli chargement(options, err, terminal);
  if (!chargement.Charge()) return 1;
  out << TexteJson(ProjetEnJson(chargement.fichier, chargement.redemarre), 2) << '\n';
  out.flush();
  return out ? 0 : 1;
}

}  // namespace quillmap
