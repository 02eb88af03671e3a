#include "settings/basic_units.h"

#include <utility>

#include "platform/hooks.h"
#include "settings/settings.h"

namespace quillmap {

namespace {

// The list read from the store may hold 50 names, but one added by hand
// stops at 49.
constexpr int kLimiteAjout = kMaxUnitesDeBase - 1;

}  // namespace

bool UniteDeBaseListee(const std::string& N) {
  const TParametres& p = Parametres();
  for (int i = 1; i <= p.NbUnitesDeBase; ++i) {
    if (p.ListeUnitesDeBase[i] == N) return true;
  }
  return false;
}

bool AjouteUniteDeBase(const std::string& N) {
  TParametres& p = Parametres();
  if (p.NbUnitesDeBase >= kLimiteAjout) {
    Avertissement("Maximal number of basic units is reached !");
    return false;
  }
  if (UniteDeBaseListee(N)) {
    Avertissement("This basic unit is already in the list !");
    return false;
  }
  p.ListeUnitesDeBase[++p.NbUnitesDeBase] = N;
  return true;
}

void SupprimeUniteDeBase(const std::string& N) {
  TParametres& p = Parametres();
  int k = p.NbUnitesDeBase;
  while (k >= 1 && p.ListeUnitesDeBase[k] != N) --k;
  if (k < 1) {
    Avertissement(N + " cannot be found in the list.");
    return;
  }
  for (int i = k; i < p.NbUnitesDeBase; ++i) p.ListeUnitesDeBase[i] = std::move(p.ListeUnitesDeBase[i + 1]);
  p.ListeUnitesDeBase[p.NbUnitesDeBase--].clear();
}

}  // namespace quillmap
