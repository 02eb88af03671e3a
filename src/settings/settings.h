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

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/color.h"
#include "platform/registry.h"

namespace quillmap {

class TLocation;

inline constexpr const char* kCleProduit = "Software\\Brannoch\\Quillmap";
inline constexpr int kMaxUnitesDeBase = 50;
inline constexpr int kMaxLocalisations = 101;  // slots 0 to 100

struct TParametres {
  std::string RepertoireTemporaire;
  std::string RepertoireImages;
  uint16_t NbUnitesDeBase = 0;
  // Positions 1 to 50; position 0 is unused.
  std::array<std::string, kMaxUnitesDeBase + 1> ListeUnitesDeBase;
  uint16_t NbLocalisations = 0;
  // Slots 0 to NbLocalisations - 1 hold the locations, the last of them the
  // current-directory location; the record owns them.
  std::array<std::unique_ptr<TLocation>, kMaxLocalisations> ListeLocalisations;
  TColor CouleurUnitesDeBase = 0;
  TColor CouleurFichierNonTrouve = 0;
  bool LocalisationsChargees = false;
  bool MSWord95 = true;
  std::string IconePrincipale;  // empty until the IDE expert provides one

  TParametres();
  ~TParametres();
};

// The one settings record of the process.
TParametres& Parametres();
// The shared store; nullptr before ChargeParametres and after SauveParametres.
RegIniFile* Registre();

void ChargeParametres();
void ChargeLocalisations();
void SauveParametres();
void SauveLocalisations();

TColor TexteEnCouleur(const std::string& texte);
std::string CouleurEnTexte(TColor couleur);

// Back to the state of a freshly started program: the store closed, the
// record emptied (locations freed, nothing written). For tests and for
// programs that build several projects from scratch.
void ReinitialiseParametres();

}  // namespace quillmap
