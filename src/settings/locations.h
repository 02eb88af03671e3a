#pragma once
// A location is a folder where the tool looks for the sources of the units a
// project uses. The list lives in the settings record (settings.h); its last
// member is always the current-directory location.
//
// Location numbers used by the units: -2 basic unit, -1 not found (or found
// in an inactive location), 0 and up the index of the location.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/canvas.h"
#include "platform/color.h"

namespace quillmap {

class TFile;

// One entry of a location's file list: the path of a Pascal file and the unit
// object that uses it (not owned), or none.
struct TEntreeDir {
  std::string Nom;
  TFile* Unite = nullptr;
};

class TLocation {
 public:
  // Makes T absolute (relative to the process's current directory, "." and
  // ".." folded, links kept) and lists its PAS, DPR and INC files once. A
  // folder that does not exist gives a location without files.
  explicit TLocation(const std::string& T);

  std::string Chemin;
  std::string CheminMajuscules;
  TColor Couleur = 0;
  bool BaseLocalisation = false;
  bool ActiveLocalisation = false;
  std::vector<TEntreeDir> Dir;
  std::vector<std::string> Dir_en_majuscules;
  bool Orpheline = false;
  bool Implicite = false;
  // Distinct for every location made in the process: what is computed from
  // the list of locations (the load's search) can tell that it still holds.
  const uint64_t Numero;

  // Lists, besides the PAS, DPR and INC files, those of these extensions
  // (the compiler's other sources: Free Pascal's PP), in place of the ones
  // listed so far: the list is made again only when they differ. The
  // entries are then used by no unit until the next load.
  void ListeAussi(const std::vector<std::string>& extensions);

  // Attaches U to the first free entry whose upper-cased path equals F made
  // absolute and upper-cased; nothing when none qualifies.
  void Reference(const std::string& F, TFile* U);
  void DeReferenceTout();
  int CompteOrphelins();

 private:
  // The entries of each upper-cased path, in Dir's order: a load attaches
  // every unit it finds.
  std::unordered_map<std::string, std::vector<uint32_t>> entrees_;
  std::vector<std::string> autres_extensions_;
  void Liste();
};

int TrouveLocalisation(const std::string& D);
// Inserts a location for D at P (or just before the current-directory
// location), or re-flags the existing one; -1 with a warning when full
// (MaxLocalisations of the settings), or, while a load collects them
// (LocalisationsRefusees), -1 with D kept there.
int AjouteLocalisation(int P, const std::string& D, bool I);
// The warning of a full list; with the folders a load could not add, what
// lifts the limit and which folders were left out.
std::string TexteLocalisationsPleines(const std::vector<std::string>& refusees = {});
void SupprimeLocalisation(int k);
void EchangeLocalisations(int i, int j);
// Rebuilds location k on folder D, as if it had been created there: D made
// absolute, its files listed again, found under D from then on. Its colour
// and its Active and Basic flags stay; its files are used by no unit until
// the next load. The current-directory location can be rebuilt too. Any
// other k: nothing.
void ChangeCheminLocalisation(int k, const std::string& D);
TColor CouleurLocalisation(int N);
// A new solid pen one pixel wide, and a new solid brush, of the colour of
// location number N on canvas c; the caller deletes them.
HGDIOBJ CrayonLocalisation(int N, TCanvas& c);
HGDIOBJ BrosseLocalisation(int N, TCanvas& c);
int LocalisationDeTri(int N);
int CompteTousOrphelins();
void DeReferenceToutes();

// LocalisationsImplicites: a load added an implicit location and must run
// once more. Raised by the resolution of unit names, read by the load.
extern bool LocalisationsImplicites;

// Set by a load for its duration: a project can name many folders past the
// limit, and the user is told once, at the end, which ones. Each folder the
// full list refuses is kept once, in the order met; none is warned of.
extern std::vector<std::string>* LocalisationsRefusees;

}  // namespace quillmap
