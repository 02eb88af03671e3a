#pragma once
// The settings record and the shared settings store `Registre`: everything the
// tool keeps between runs, under HKEY_CURRENT_USER\Software\Brannoch\Quillmap
// (our registry stand-in, platform/registry.h).
//
// Lifecycle: ChargeParametres opens the store and fills the record (not the
// locations) when a program starts; ChargeLocalisations fills the locations at
// the first project build; SauveParametres writes everything back and closes
// the store when the program ends. Nothing of the record is written before.
// The command line never calls SauveParametres: it reads and never writes.
// Opening the store writes nothing either: the product key and the hive file
// come into being with the first value written into them, so a run that only
// reads leaves the settings folder exactly as it found it.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"
#include "platform/registry.h"

namespace quillmap {

inline constexpr const char* kCleProduit = "Software\\Brannoch\\Quillmap";
inline constexpr int kMaxUnitesDeBase = 50;

// How many units a project table takes, the root included, and how many
// locations the list takes by insertion (a stored list loads one more: the
// current directory after 99 stored ones at the default; never fewer than
// at the default). Settings of their own, stored as "Options" /
// "NombreMaximalUnites" and "NombreMaximalLocalisations" once changed, with
// these defaults and bounds: the counts are 16-bit, and 65535 is the table's
// "no such element".
struct TBornes {
  int Min;
  int Defaut;
  int Max;
  int Borne(long v) const { return v < Min ? Min : v > Max ? Max : int(v); }
};
inline constexpr TBornes kBornesUnites{1, 1000, 65000};
inline constexpr TBornes kBornesLocalisations{1, 99, 9999};

class TLocation;

// The slots of the locations. Room is taken as slots are set, so that the
// limit can be raised without the list of a small project costing more; a
// slot never set holds none.
class TListeLocalisations {
 public:
  std::unique_ptr<TLocation>& operator[](size_t i) {
    if (i >= slots_.size()) Agrandit(i + 1);
    return slots_[i];
  }
  const std::unique_ptr<TLocation>& operator[](size_t i) const { return i < slots_.size() ? slots_[i] : aucune_; }

 private:
  // Where TLocation is known: resizing may free slots.
  void Agrandit(size_t n);

  std::vector<std::unique_ptr<TLocation>> slots_;
  static const std::unique_ptr<TLocation> aucune_;
};

struct TParametres {
  std::string RepertoireTemporaire;
  std::string RepertoireImages;
  uint16_t NbUnitesDeBase = 0;
  // Positions 1 to 50; position 0 is unused.
  std::array<std::string, kMaxUnitesDeBase + 1> ListeUnitesDeBase;
  uint16_t NbLocalisations = 0;
  // Slots 0 to NbLocalisations - 1 hold the locations, the last of them the
  // current-directory location; the record owns them.
  TListeLocalisations ListeLocalisations;
  TColor CouleurUnitesDeBase = 0;
  TColor CouleurFichierNonTrouve = 0;
  bool LocalisationsChargees = false;
  bool MSWord95 = true;
  // The limits of a load (kBornesUnites, kBornesLocalisations), read at
  // start, changed by the locations editor (or, for one run, by the command
  // line), written at unload.
  uint16_t MaxUnites = kBornesUnites.Defaut;
  uint16_t MaxLocalisations = kBornesLocalisations.Defaut;
  std::string IconePrincipale;  // empty until the IDE expert provides one

  TParametres();
  ~TParametres();
  TParametres(TParametres&&) noexcept;
  TParametres& operator=(TParametres&&) noexcept;
};

// The one settings record of the process.
TParametres& Parametres();
// The shared store; nullptr before ChargeParametres and after SauveParametres.
RegIniFile* Registre();

void ChargeParametres();
// Does something only the first time after ChargeParametres or
// ReinitialiseParametres; makes the current directory the last location.
// Both read the hive once (HiveSnapshot). A stored location without its
// folder value is left out, with one warning naming every such number.
void ChargeLocalisations();
// Writes the whole record in one rewrite of the hive and closes the store.
// Throws IoError when the hive cannot be written; the store then stays open.
void SauveParametres();
// Writes the locations and frees them; the record is then back to "locations
// not loaded" (NbLocalisations 0), so that nothing can reach a freed slot.
void SauveLocalisations();

// "r,g,b"; each part read by TexteEnEntier (not a number: 0), lowest 8 bits.
TColor TexteEnCouleur(const std::string& texte);
std::string CouleurEnTexte(TColor couleur);

// Back to the state of a freshly started program: the store closed, the
// record emptied (locations freed, nothing written), the directive options
// (directive_options.h) none. For tests and for
// programs that build several projects from scratch.
void ReinitialiseParametres();

}  // namespace quillmap
