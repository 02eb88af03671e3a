#include "settings/locations.h"

#include <utility>

#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/hooks.h"
#include "settings/settings.h"

namespace quillmap {

bool LocalisationsImplicites = false;
std::vector<std::string>* LocalisationsRefusees = nullptr;

namespace {

constexpr const char* kExtensions[] = {"PAS", "DPR", "INC"};
// The folders named in a message; the others are counted.
constexpr size_t kDossiersNommes = 10;

uint64_t DernierNumero = 0;

TLocation* Loc(int i) { return Parametres().ListeLocalisations[i].get(); }

}  // namespace

TLocation::TLocation(const std::string& T)
    : Chemin(ExpandeChemin(T)), CheminMajuscules(MajusculesAscii(Chemin)), Numero(++DernierNumero) {
  Liste();
}

void TLocation::Liste() {
  Dir.clear();
  Dir_en_majuscules.clear();
  entrees_.clear();
  std::string D = Chemin;
  if (!D.empty() && D.back() == '/') D.pop_back();
  std::vector<std::string> extensions(std::begin(kExtensions), std::end(kExtensions));
  extensions.insert(extensions.end(), autres_extensions_.begin(), autres_extensions_.end());
  for (const std::string& ext : extensions) {
    for (const std::string& nom : ListeFichiers(Chemin, ext)) {
      std::string E = D + "/" + nom;
      Dir_en_majuscules.push_back(MajusculesAscii(E));
      entrees_[Dir_en_majuscules.back()].push_back(uint32_t(Dir.size()));
      Dir.push_back({std::move(E), nullptr});
    }
  }
}

void TLocation::ListeAussi(const std::vector<std::string>& extensions) {
  if (extensions == autres_extensions_) return;
  autres_extensions_ = extensions;
  Liste();
}

void TLocation::Reference(const std::string& F, TFile* U) {
  auto it = entrees_.find(MajusculesAscii(ExpandeChemin(F)));
  if (it == entrees_.end()) return;
  for (uint32_t i : it->second) {
    if (Dir[i].Unite == nullptr) {
      Dir[i].Unite = U;
      return;
    }
  }
}

void TLocation::DeReferenceTout() {
  for (TEntreeDir& e : Dir) e.Unite = nullptr;
  Orpheline = false;
  Implicite = false;
}

int TLocation::CompteOrphelins() {
  Orpheline = false;
  int n = 0;
  for (const TEntreeDir& e : Dir) {
    if (e.Unite == nullptr) ++n;
  }
  if (n == int(Dir.size())) {
    Orpheline = true;
    return 0;
  }
  return n;
}

int TrouveLocalisation(const std::string& D) {
  std::string E = MajusculesAscii(D);
  for (int i = 0; i < Parametres().NbLocalisations; ++i) {
    if (Loc(i)->CheminMajuscules == E) return i;
  }
  return -1;
}

int AjouteLocalisation(int P, const std::string& D, bool I) {
  TParametres& p = Parametres();
  if (p.NbLocalisations >= p.MaxLocalisations) {
    if (LocalisationsRefusees == nullptr) {
      Avertissement(TexteLocalisationsPleines());
    } else if (TrouveLocalisation(D) < 0) {
      // Refused at the first build, and again at its restart.
      std::vector<std::string>& r = *LocalisationsRefusees;
      const std::string E = MajusculesAscii(D);
      bool connu = false;
      for (const std::string& d : r) connu = connu || MajusculesAscii(d) == E;
      if (!connu) r.push_back(D);
    }
    return -1;
  }
  int k = TrouveLocalisation(D);
  if (k >= 0) {
    Loc(k)->Implicite = I;
    return k;
  }
  int n = p.NbLocalisations;
  if (P < 0 || P > n - 2) P = n - 1;
  // The colour of the first location, unless that one is the current
  // directory (which a new first location does not inherit).
  TColor couleur_premiere = (n > 1) ? Loc(0)->Couleur : 0;
  // Room for the new slot first: taking it moves the slots, which would
  // leave the move below reading one that is gone.
  p.ListeLocalisations[n];
  for (int i = n; i > P; --i) p.ListeLocalisations[i] = std::move(p.ListeLocalisations[i - 1]);
  auto nouvelle = std::make_unique<TLocation>(D);
  nouvelle->Couleur = P > 0 ? Loc(P - 1)->Couleur : couleur_premiere;
  nouvelle->BaseLocalisation = false;
  nouvelle->ActiveLocalisation = true;
  nouvelle->Implicite = I;
  p.ListeLocalisations[P] = std::move(nouvelle);
  p.NbLocalisations = uint16_t(n + 1);
  return P;
}

std::string TexteLocalisationsPleines(const std::vector<std::string>& refusees) {
  std::string texte =
      "Maximal locations number is reached !\r\n"
      "Please delete some by mean of Options/Locations menu\r\n"
      "otherwise diagram will be invalid.";
  if (refusees.empty()) return texte;
  const size_t n = refusees.size();
  texte += "\r\n" + std::to_string(n) + (n == 1 ? " folder was" : " folders were") + " left out:";
  for (size_t i = 0; i < n && i < kDossiersNommes; ++i) texte += "\r\n  " + refusees[i];
  if (n > kDossiersNommes) texte += "\r\n  and " + std::to_string(n - kDossiersNommes) + " more";
  texte += "\r\nRaise \"Maximum locations\" (now " + std::to_string(Parametres().MaxLocalisations) +
           ") in Options/Locations, or give quillmap-cli --max-locations N.";
  return texte;
}

void SupprimeLocalisation(int k) {
  TParametres& p = Parametres();
  int n = p.NbLocalisations;
  if (k < 0 || k > n - 2) return;
  for (int i = k; i < n - 1; ++i) p.ListeLocalisations[i] = std::move(p.ListeLocalisations[i + 1]);
  p.ListeLocalisations[n - 1].reset();
  p.NbLocalisations = uint16_t(n - 1);
}

void EchangeLocalisations(int i, int j) {
  TParametres& p = Parametres();
  int dernier = p.NbLocalisations - 2;
  if (i < 0 || j < 0 || i > dernier || j > dernier) return;
  std::swap(p.ListeLocalisations[i], p.ListeLocalisations[j]);
}

void ChangeCheminLocalisation(int k, const std::string& D) {
  TParametres& p = Parametres();
  if (k < 0 || k >= p.NbLocalisations) return;
  auto nouvelle = std::make_unique<TLocation>(D);
  const TLocation& ancienne = *p.ListeLocalisations[k];
  nouvelle->Couleur = ancienne.Couleur;
  nouvelle->BaseLocalisation = ancienne.BaseLocalisation;
  nouvelle->ActiveLocalisation = ancienne.ActiveLocalisation;
  p.ListeLocalisations[k] = std::move(nouvelle);
}

TColor CouleurLocalisation(int N) {
  const TParametres& p = Parametres();
  if (N == -2) return p.CouleurUnitesDeBase;
  if (N == -1) return p.CouleurFichierNonTrouve;
  if (N < 0 || N >= p.NbLocalisations) return 0;
  return Loc(N)->Couleur;
}

HGDIOBJ CrayonLocalisation(int N, TCanvas& c) { return c.CreatePen(PS_SOLID, 0, CouleurLocalisation(N)); }

HGDIOBJ BrosseLocalisation(int N, TCanvas& c) { return c.CreateSolidBrush(CouleurLocalisation(N)); }

int LocalisationDeTri(int N) {
  const TParametres& p = Parametres();
  if (N >= 0 && N < p.NbLocalisations && Loc(N)->Implicite) return p.NbLocalisations - 1;
  return N;
}

int CompteTousOrphelins() {
  int total = 0;
  for (int i = 0; i < Parametres().NbLocalisations; ++i) total += Loc(i)->CompteOrphelins();
  return total;
}

void DeReferenceToutes() {
  for (int i = 0; i < Parametres().NbLocalisations; ++i) Loc(i)->DeReferenceTout();
}

}  // namespace quillmap
