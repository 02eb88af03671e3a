#include "settings/directive_options.h"

#include "analysis/targets.h"
#include "settings/settings.h"

namespace quillmap {

namespace {

constexpr const char* kSection = "Directives";
constexpr const char* kCible = "Cible";
constexpr const char* kDefinis = "Definis";
constexpr const char* kIndefinis = "Indefinis";
constexpr const char* kInclusions = "Inclusions";

}  // namespace

TOptionsDirectives& OptionsDirectives() {
  static TOptionsDirectives options;
  return options;
}

void ChargeOptionsDirectives() {
  TOptionsDirectives& o = OptionsDirectives();
  o = TOptionsDirectives{};
  // Most settings have none: one look at the store then.
  if (RegIniFile* r = Registre(); r && r->SectionExists(kSection)) {
    o.Cible = r->ReadString(kSection, kCible, "");
    o.Definis = DecoupeListe(r->ReadString(kSection, kDefinis, ""));
    o.Indefinis = DecoupeListe(r->ReadString(kSection, kIndefinis, ""));
    o.Inclusions = DecoupeListe(r->ReadString(kSection, kInclusions, ""));
  }
}

void SauveOptionsDirectives() {
  RegIniFile* r = Registre();
  if (!r) return;
  const TOptionsDirectives& o = OptionsDirectives();
  HiveUpdate lot(RootKey::CurrentUser);
  r->WriteString(kSection, kCible, o.Cible);
  r->WriteString(kSection, kDefinis, JoinsListe(o.Definis));
  r->WriteString(kSection, kIndefinis, JoinsListe(o.Indefinis));
  r->WriteString(kSection, kInclusions, JoinsListe(o.Inclusions));
  lot.Commit();
}

TSymboles SymbolesDeDepart(const TOptionsDirectives& options) {
  TSymboles symboles;
  if (const TCible* cible = TrouveCible(options.Cible)) AppliqueCible(*cible, symboles);
  for (const std::string& s : options.Definis) symboles.Definit(s);
  for (const std::string& s : options.Indefinis) symboles.Indefinit(s);
  return symboles;
}

std::string VerifieOptionsDirectives(const TOptionsDirectives& options) {
  if (!options.Cible.empty() && TrouveCible(options.Cible) == nullptr) {
    std::string noms;
    for (const TCible& c : Cibles()) noms += (noms.empty() ? "" : ", ") + std::string(c.Nom);
    return "no target '" + options.Cible + "'; the targets are " + noms;
  }
  for (const std::string& s : options.Definis) {
    if (!EstNomDeSymbole(s) && !EstNomDOption(s)) return "'" + s + "' is not a symbol name";
  }
  for (const std::string& s : options.Indefinis) {
    if (!EstNomDeSymbole(s)) return "'" + s + "' is not a symbol name";
  }
  return {};
}

std::vector<std::string> DecoupeListe(std::string_view texte) {
  std::vector<std::string> liste;
  std::size_t debut = 0;
  while (debut <= texte.size()) {
    std::size_t fin = texte.find(';', debut);
    if (fin == std::string_view::npos) fin = texte.size();
    std::string_view partie = texte.substr(debut, fin - debut);
    while (!partie.empty() && (partie.front() == ' ' || partie.front() == '\t')) partie.remove_prefix(1);
    while (!partie.empty() && (partie.back() == ' ' || partie.back() == '\t')) partie.remove_suffix(1);
    if (!partie.empty()) liste.emplace_back(partie);
    debut = fin + 1;
  }
  return liste;
}

std::string JoinsListe(const std::vector<std::string>& liste) {
  std::string texte;
  for (const std::string& s : liste) texte += (texte.empty() ? "" : ";") + s;
  return texte;
}

}  // namespace quillmap
