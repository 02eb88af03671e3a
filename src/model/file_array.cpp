#include "model/file_array.h"

#include <algorithm>
#include <memory>

#include "model/file.h"
#include "model/search_rules.h"
#include "platform/encoding.h"
#include "platform/hooks.h"
#include "settings/directive_options.h"
#include "settings/locations.h"
#include "settings/settings.h"

namespace quillmap {

TFileArray* Fichiers = nullptr;
TUBase* UBase = nullptr;
bool RacineSeule = false;

TFileArray::TFileArray() = default;

TFileArray::~TFileArray() {
  if (this != Fichiers) return;
  for (TFile*& f : Elements) {
    delete f;
    f = nullptr;
  }
}

namespace {

// A list holds what the table can hold, and the entries of a clause that
// names a unit more than once.
int CapaciteListe() { return std::max(kCapaciteTable, Parametres().MaxUnites + 1); }

}  // namespace

TFile* TFileArray::Ajoute(TFile* F) {
  if (!F) return nullptr;
  if (Nombre >= CapaciteListe()) {
    // Only a dependency list can get here (a clause naming one unit again and
    // again); the table itself stops at MaxUnites in GetFile.
    if (!plein_signale_) {
      plein_signale_ = true;
      Avertissement("Too many entries in one uses clause: " + F->Nom + " and the units after it are left out.");
    }
    return F;
  }
  Elements[Nombre++] = F;
  if (!RacineSeule || F == Racine) F->Charge();
  EstTrie = false;
  return F;
}

TFile* TFileArray::AjouteRacine(TFile* R) {
  RacineSeule = true;
  Racine = R;
  try {
    Ajoute(R);
  } catch (...) {
    RacineSeule = false;
    throw;
  }
  RacineSeule = false;
  // The root and the units it names directly; everything reachable from them
  // is analysed depth first and appended behind.
  uint16_t n = Nombre;
  for (uint16_t i = 0; i < n; ++i) {
    if (Elements[i]) Elements[i]->Charge();
  }
  R->UpdateNiveau();
  return R;
}

uint16_t TFileArray::GetNiveau() const {
  uint16_t haut = 0;
  for (uint16_t i = 0; i < Nombre; ++i) {
    if (Elements[i] && Elements[i]->Niveau > haut) haut = Elements[i]->Niveau;
  }
  return haut;
}

TFile* TFileArray::GetFile(const std::string& N, const std::string& P) {
  // The first element of that name wins; elements keep their place while a
  // project loads, so the index only grows.
  for (; indexes_ < Nombre; ++indexes_) {
    if (TFile* f = Elements[indexes_]) index_noms_.emplace(MajusculesAscii(f->Nom), f);
  }
  std::string cle = MajusculesAscii(N);
  auto it = index_noms_.find(cle);
  if (it != index_noms_.end()) return it->second;
  if (Nombre >= Parametres().MaxUnites) {
    if (!refus_) refus_ = std::make_unique<Refus>();
    if (refus_->majuscules.insert(std::move(cle)).second) refus_->noms.push_back(N);
    return nullptr;
  }
  auto f = std::make_unique<TFile>(N, P);
  const std::string trouve = f->Nom == N ? cle : MajusculesAscii(f->Nom);
  if (trouve != cle) {
    // Found under another name (a scope name before it, an alias): the
    // unit may be in the table under that name already, and from now on
    // both names lead to it.
    if (auto deja = index_noms_.find(trouve); deja != index_noms_.end()) {
      index_noms_.emplace(cle, deja->second);
      return deja->second;
    }
    index_noms_.emplace(cle, f.get());
  }
  return Ajoute(f.release());
}

const std::vector<std::string>& TFileArray::UnitesRefusees() const {
  static const std::vector<std::string> aucune;
  return refus_ ? refus_->noms : aucune;
}

std::string TFileArray::DocFile() const {
  return Nombre > 0 && Elements[Nombre - 1] != nullptr ? Elements[Nombre - 1]->DocFile() : std::string();
}

std::string TFileArray::EMFFile() const {
  return Nombre > 0 && Elements[Nombre - 1] != nullptr ? Elements[Nombre - 1]->EMFFile() : std::string();
}

uint16_t TFileArray::GetIndex(const TFile* F) const {
  for (uint16_t i = 0; i < Nombre; ++i) {
    if (Elements[i] == F) return i;
  }
  return 0xFFFF;
}

void LibereProjet() {
  delete Fichiers;
  Fichiers = nullptr;
  delete UBase;
  UBase = nullptr;
}

void ChargeProjet(const std::string& N) {
  LibereProjet();
  DeReferenceToutes();
  ChargeLocalisations();
  // The compiler's other sources are files of the locations too.
  const std::vector<std::string> extensions = ReglesDe(OptionsDirectives()).ExtensionsListees;
  for (int i = 0; i < Parametres().NbLocalisations; ++i) Parametres().ListeLocalisations[i]->ListeAussi(extensions);
  UBase = new TUBase();
  Fichiers = new TFileArray();
  Fichiers->AjouteRacine(new TFile(N, ""));
}

void TrieProjet() {
  if (Fichiers) Fichiers->Trie();
}

}  // namespace quillmap
