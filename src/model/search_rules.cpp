#include "model/search_rules.h"

#include "analysis/targets.h"
#include "platform/encoding.h"
#include "settings/directive_options.h"

namespace quillmap {

std::vector<std::string> TReglesRecherche::Noms(const std::string& nom) const {
  std::string unite = nom;
  for (const auto& [ecrit, voulu] : Alias) {
    if (EgauxSansCasse(ecrit, nom)) {
      unite = voulu;
      break;
    }
  }
  std::vector<std::string> noms{unite};
  for (const std::string& portee : Portees) noms.push_back(portee + "." + unite);
  return noms;
}

bool TReglesRecherche::ParDefaut() const {
  return ExtensionsSources.size() == 1 && ExtensionCompilee.empty() && ExtensionsListees.empty() &&
         !InclusionsDansRepertoireCourant && Syntaxe == TSyntaxeCondition::Stricte && Portees.empty() &&
         Alias.empty();
}

TReglesRecherche ReglesDe(const TOptionsDirectives& options) {
  TReglesRecherche r;
  if (const TCible* cible = TrouveCible(options.Cible)) {
    switch (cible->Compilateur) {
      case TCompilateur::FreePascal:
        r.ExtensionsSources = {".pp", ".pas"};
        r.ExtensionCompilee = ".ppu";
        r.ExtensionsListees = {"PP"};
        r.InclusionsDansRepertoireCourant = true;
        r.Syntaxe = TSyntaxeCondition::FreePascal;
        break;
      case TCompilateur::Delphi:
        r.ExtensionCompilee = ".dcu";
        break;
    }
  }
  for (const std::string& p : options.PorteesUnites) {
    if (!p.empty()) r.Portees.push_back(p);
  }
  r.Alias = options.AliasUnites;
  return r;
}

}  // namespace quillmap
