#include "model/project_load.h"

#include "model/file.h"
#include "model/file_array.h"
#include "model/scan_memo.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/registry.h"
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
  ChargeProjet(n.Base);
  bool redemarre = false;
  if (LocalisationsImplicites) {
    LocalisationsImplicites = false;
    PrepareRacine(n);
    AfficheEtat("Implicit locations found, restarting...");
    ChargeProjet(n.Base);
    redemarre = true;
  }
  AfficheEtat("Sorting diagram's branches ...");
  TrieProjet();
  return redemarre;
}

}  // namespace quillmap
