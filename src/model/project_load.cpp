#include "model/project_load.h"

#include <memory>

#include "analysis/conditional_lexer.h"
#include "model/file.h"
#include "model/file_array.h"
#include "model/scan_memo.h"
#include "model/search_rules.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/registry.h"
#include "settings/directive_options.h"
#include "settings/locations.h"

namespace quillmap {

NomsDeFichier DecomposeNom(const std::string& F) {
  NomsDeFichier n;
  std::string f = SeparateursUnix(F);
  size_t slash = f.rfind('/');
  n.Dossier = DossierDe(f);
  n.Nom = slash == std::string::npos ? f : f.substr(slash + 1);
  size_t point = n.Nom.rfind('.');
  n.Base = point == std::string::npos ? n.Nom : n.Nom.substr(0, point);
  n.Extension = point == std::string::npos ? "" : n.Nom.substr(point);
  return n;
}

namespace {

// The root takes the extension of the file that was opened, so a Lazarus
// program (".lpr") is found as itself; a ".pas" unit is looked up as ".PAS".
void PrepareRacine(const NomsDeFichier& n) {
  ProjetDPR = !EgauxSansCasse(n.Extension, ".PAS");
  ExtensionProjet = n.Extension;
}

// What the load's scans evaluate the directives with, when the options ask
// for it; none otherwise, and the scans read every branch.
std::unique_ptr<TContexteDirectives> ContexteDirectives() {
  const TOptionsDirectives& options = OptionsDirectives();
  if (!options.Active()) return nullptr;
  const TReglesRecherche regles = ReglesDe(options);
  std::vector<std::string> dossiers;
  // The current directory is the project's folder by now.
  if (regles.InclusionsDansRepertoireCourant) dossiers.push_back(RepertoireCourant());
  for (const std::string& d : options.Inclusions) dossiers.push_back(ExpandeChemin(SeparateursUnix(d)));
  auto contexte = std::make_unique<TContexteDirectives>(SymbolesDeDepart(options), std::move(dossiers));
  contexte->Syntaxe(regles.Syntaxe);
  return contexte;
}

// Every problem the directives met in the whole load, in one warning: a
// project can meet many, and the window would otherwise stop at each.
void SignaleDirectives(const TContexteDirectives* directives) {
  if (!directives || directives->Avertissements().empty()) return;
  const std::vector<std::string>& liste = directives->Avertissements();
  if (liste.size() == 1) {
    Avertissement(liste.front());
    return;
  }
  std::string texte = std::to_string(liste.size()) + " problems with compiler directives:";
  for (const std::string& a : liste) texte += "\r\n" + a;
  Avertissement(texte);
}

}  // namespace

bool ChargeEtTrie(const std::string& F, const std::function<void()>& preparation) {
  NomsDeFichier n = DecomposeNom(F);
  ChangeRepertoireCourant(n.Dossier);
  // One view of the folders, one reading of the settings and one reading of
  // each source for the whole load, its restart included.
  FileSystemSnapshot instantane;
  HiveSnapshot reglages;
  ScanMemo lectures;
  AfficheEtat("Initializing diagram ...");
  PrepareRacine(n);
  if (preparation) preparation();
  const std::unique_ptr<TContexteDirectives> directives = ContexteDirectives();
  ChargeProjet(n.Base);
  bool redemarre = false;
  if (LocalisationsImplicites) {
    LocalisationsImplicites = false;
    PrepareRacine(n);
    AfficheEtat("Implicit locations found, restarting...");
    ChargeProjet(n.Base);
    redemarre = true;
  }
  SignaleDirectives(directives.get());
  AfficheEtat("Sorting diagram's branches ...");
  TrieProjet();
  return redemarre;
}

}  // namespace quillmap
