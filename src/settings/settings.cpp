#include "settings/settings.h"

#include <algorithm>
#include <string_view>

#include "platform/config_dir.h"
#include "platform/hooks.h"
#include "settings/directive_options.h"
#include "settings/locations.h"

namespace quillmap {

namespace {

constexpr const char* kSectionDisque = "Disque";
constexpr const char* kSectionUnitesDeBase = "Unit\xE9s de base";
constexpr const char* kSectionLocalisations = "Localisations";
constexpr const char* kSectionOptions = "Options";
constexpr const char* kRepertoireImages = "R\xE9pertoireImages";
constexpr const char* kNombre = "Nombre";
constexpr const char* kBase = "Base ";
constexpr const char* kLocalisation = "Localisation ";
constexpr const char* kBaseLocalisation = "BaseLocalisation ";
constexpr const char* kActiveLocalisation = "ActiveLocalisation ";
constexpr const char* kCouleur = "Couleur ";
constexpr const char* kCouleurRepertoireCourant = "Couleur pour r\xE9pertoire courant";
constexpr const char* kCouleurUnitesDeBase = "Couleur pour unit\xE9s de base";
constexpr const char* kCouleurFichierNonTrouve = "Couleur pour fichier non trouv\xE9";
constexpr const char* kMSWord95 = "MSWord95";
constexpr const char* kNombreMaximalUnites = "NombreMaximalUnites";
constexpr const char* kNombreMaximalLocalisations = "NombreMaximalLocalisations";
constexpr const char* kAbsent = "#";

std::unique_ptr<RegIniFile> gRegistre;

// Numbered values: the prefix ends with its blank.
std::string Numero(const char* prefixe, int i) { return prefixe + std::to_string(i); }

// The store as opened by ChargeParametres; when a caller skipped it, a view of
// the same key does as well, since a RegIniFile holds no state of its own.
RegIniFile Magasin() { return gRegistre ? *gRegistre : RegIniFile(RootKey::CurrentUser, kCleProduit); }

TColor LitCouleur(const RegIniFile& r, const std::string& nom) {
  return TexteEnCouleur(r.ReadString(kSectionLocalisations, nom, kAbsent));
}

// "Localisation 0", "Localisation 1"... up to the first that is absent; the
// count used when the stored one cannot be trusted.
int CompteLocalisationsStockees(const RegIniFile& r) {
  int k = 0;
  while (r.ReadString(kSectionLocalisations, Numero(kLocalisation, k), kAbsent) != kAbsent) ++k;
  return k;
}

// Stored location i, or nullptr when it has no folder (a count larger than
// the values it counts): "#", the absent mark, is no folder to search.
std::unique_ptr<TLocation> LocalisationStockee(const RegIniFile& r, int i) {
  std::string chemin = r.ReadString(kSectionLocalisations, Numero(kLocalisation, i), kAbsent);
  if (chemin == kAbsent) return nullptr;
  auto L = std::make_unique<TLocation>(chemin);
  L->BaseLocalisation = r.ReadBool(kSectionLocalisations, Numero(kBaseLocalisation, i), false);
  L->ActiveLocalisation = r.ReadBool(kSectionLocalisations, Numero(kActiveLocalisation, i), false);
  L->Couleur = LitCouleur(r, Numero(kCouleur, i));
  return L;
}

// The folder the process works in when the locations are loaded: the folder
// of the first file loaded since the program started.
std::unique_ptr<TLocation> LocalisationCourante(const RegIniFile& r) {
  auto L = std::make_unique<TLocation>(".");
  L->BaseLocalisation = false;
  L->ActiveLocalisation = true;
  L->Couleur = LitCouleur(r, kCouleurRepertoireCourant);
  return L;
}

// A limit as stored, brought within its bounds; its default when absent or
// not a number.
uint16_t LitLimite(const RegIniFile& r, const char* nom, const TBornes& bornes) {
  return uint16_t(bornes.Borne(r.ReadInteger(kSectionOptions, nom, bornes.Defaut)));
}

// A limit at its default is written only over a value stored before: the
// settings of a user who never changed it stay as they were.
void EcritLimite(RegIniFile& r, const char* nom, const TBornes& bornes, int valeur) {
  if (valeur != bornes.Defaut || r.ReadString(kSectionOptions, nom, kAbsent) != kAbsent) {
    r.WriteInteger(kSectionOptions, nom, valeur);
  }
}

uint8_t Octet(std::string_view texte) { return uint8_t(TexteEnEntier(std::string(texte)).value_or(0) & 0xFF); }

// Cuts texte at its first comma: returns what comes before, leaves the rest.
std::string_view Avant(std::string_view& texte) {
  size_t virgule = texte.find(',');
  std::string_view avant = texte.substr(0, virgule);
  texte = virgule == std::string_view::npos ? std::string_view() : texte.substr(virgule + 1);
  return avant;
}

}  // namespace

const std::unique_ptr<TLocation> TListeLocalisations::aucune_;

void TListeLocalisations::Agrandit(size_t n) { slots_.resize(n); }

TParametres::TParametres() = default;
TParametres::~TParametres() = default;
TParametres::TParametres(TParametres&&) noexcept = default;
TParametres& TParametres::operator=(TParametres&&) noexcept = default;

TParametres& Parametres() {
  static TParametres record;
  return record;
}

RegIniFile* Registre() { return gRegistre.get(); }

void ChargeParametres() {
  // Every value from one version of the hive, whoever writes it meanwhile.
  HiveSnapshot instantane;
  gRegistre = std::make_unique<RegIniFile>(RootKey::CurrentUser, kCleProduit);
  const RegIniFile& r = *gRegistre;
  TParametres& p = Parametres();
  p.RepertoireTemporaire = RepertoireTemporaireSysteme();
  p.RepertoireImages = r.ReadString(kSectionDisque, kRepertoireImages, p.RepertoireTemporaire);
  // A negative count, read as 16 bits unsigned, becomes a large one.
  p.NbUnitesDeBase = uint16_t(r.ReadInteger(kSectionUnitesDeBase, kNombre, 0));
  if (p.NbUnitesDeBase > kMaxUnitesDeBase) p.NbUnitesDeBase = kMaxUnitesDeBase;
  for (int i = 0; i < p.NbUnitesDeBase; ++i) {
    p.ListeUnitesDeBase[i + 1] = r.ReadString(kSectionUnitesDeBase, Numero(kBase, i), kAbsent);
  }
  p.CouleurUnitesDeBase = LitCouleur(r, kCouleurUnitesDeBase);
  p.CouleurFichierNonTrouve = LitCouleur(r, kCouleurFichierNonTrouve);
  p.MSWord95 = r.ReadBool(kSectionOptions, kMSWord95, true);
  p.MaxUnites = LitLimite(r, kNombreMaximalUnites, kBornesUnites);
  p.MaxLocalisations = LitLimite(r, kNombreMaximalLocalisations, kBornesLocalisations);
  p.IconePrincipale.clear();
}

void ChargeLocalisations() {
  TParametres& p = Parametres();
  if (p.LocalisationsChargees) return;
  // The count and the locations it counts from one version of the hive: read
  // across another process's write, they would not match.
  HiveSnapshot instantane;
  RegIniFile r = Magasin();
  // One more than an insertion takes: a list saved full keeps all of it. A
  // limit below the default takes nothing away from what the default loads:
  // it refuses insertions only, as for a list made longer in the editor.
  const int chargees = std::max<int>(p.MaxLocalisations, kBornesLocalisations.Defaut) + 1;
  int n = r.ReadInteger(kSectionLocalisations, kNombre, -1);
  if (n < 0 || n > chargees) n = CompteLocalisationsStockees(r);
  // A stored count of 100 (at the default limit) leaves the stored location
  // 99 unread: the slot goes to the current directory.
  int stockees = n + 1 > chargees ? chargees - 1 : n;
  int total = 0;
  std::string sans_dossier;
  int nb_sans_dossier = 0;
  for (int i = 0; i < stockees; ++i) {
    if (std::unique_ptr<TLocation> L = LocalisationStockee(r, i)) {
      p.ListeLocalisations[total++] = std::move(L);
    } else {
      sans_dossier += (nb_sans_dossier++ ? ", " : "") + std::to_string(i);
    }
  }
  p.ListeLocalisations[total++] = LocalisationCourante(r);
  p.NbLocalisations = uint16_t(total);
  p.LocalisationsChargees = true;
  // A list stored under a higher limit than today's: the next save stores
  // the shorter one, so the user hears of it.
  if (n > stockees && p.MaxLocalisations > kBornesLocalisations.Defaut) {
    Avertissement("Stored locations " + std::to_string(stockees) + " to " + std::to_string(n - 1) +
                  " are beyond \"Maximum locations\" (" + std::to_string(p.MaxLocalisations) +
                  "); they are left out.");
  }
  if (nb_sans_dossier == 1) {
    Avertissement("Stored location " + sans_dossier + " has no folder; it is left out.");
  } else if (nb_sans_dossier > 1) {
    Avertissement("Stored locations " + sans_dossier + " have no folder; they are left out.");
  }
}

void SauveParametres() {
  RegIniFile r = Magasin();
  TParametres& p = Parametres();
  // One rewrite of the hive for the whole record rather than one per value.
  HiveUpdate lot(RootKey::CurrentUser);
  r.WriteString(kSectionDisque, kRepertoireImages, p.RepertoireImages);
  r.WriteInteger(kSectionUnitesDeBase, kNombre, p.NbUnitesDeBase);
  for (int i = 0; i < p.NbUnitesDeBase; ++i) {
    r.WriteString(kSectionUnitesDeBase, Numero(kBase, i), p.ListeUnitesDeBase[i + 1]);
  }
  r.WriteString(kSectionLocalisations, kCouleurUnitesDeBase, CouleurEnTexte(p.CouleurUnitesDeBase));
  r.WriteString(kSectionLocalisations, kCouleurFichierNonTrouve, CouleurEnTexte(p.CouleurFichierNonTrouve));
  if (p.LocalisationsChargees) r.WriteInteger(kSectionLocalisations, kNombre, p.NbLocalisations - 1);
  SauveLocalisations();
  r.WriteBool(kSectionOptions, kMSWord95, p.MSWord95);
  EcritLimite(r, kNombreMaximalUnites, kBornesUnites, p.MaxUnites);
  EcritLimite(r, kNombreMaximalLocalisations, kBornesLocalisations, p.MaxLocalisations);
  lot.Commit();
  gRegistre.reset();
}

void SauveLocalisations() {
  TParametres& p = Parametres();
  if (!p.LocalisationsChargees || p.NbLocalisations == 0) return;
  RegIniFile r = Magasin();
  HiveUpdate lot(RootKey::CurrentUser);
  for (int i = 0; i < p.NbLocalisations; ++i) {
    const TLocation& L = *p.ListeLocalisations[i];
    std::string couleur = kCouleurRepertoireCourant;
    if (i < p.NbLocalisations - 1) {
      r.WriteString(kSectionLocalisations, Numero(kLocalisation, i), L.Chemin);
      r.WriteBool(kSectionLocalisations, Numero(kBaseLocalisation, i), L.BaseLocalisation);
      r.WriteBool(kSectionLocalisations, Numero(kActiveLocalisation, i), L.ActiveLocalisation);
      couleur = Numero(kCouleur, i);
    }
    r.WriteString(kSectionLocalisations, couleur, CouleurEnTexte(L.Couleur));
  }
  lot.Commit();
  for (int i = 0; i < p.NbLocalisations; ++i) p.ListeLocalisations[i].reset();
  p.NbLocalisations = 0;
  p.LocalisationsChargees = false;
}

TColor TexteEnCouleur(const std::string& texte) {
  std::string_view reste = texte;
  uint8_t rouge = Octet(Avant(reste));
  uint8_t vert = Octet(Avant(reste));
  return RGB(rouge, vert, Octet(reste));
}

std::string CouleurEnTexte(TColor couleur) {
  return std::to_string(GetRValue(couleur)) + "," + std::to_string(GetGValue(couleur)) + "," +
         std::to_string(GetBValue(couleur));
}

void ReinitialiseParametres() {
  gRegistre.reset();
  Parametres() = TParametres();
  OptionsDirectives() = TOptionsDirectives();
}

}  // namespace quillmap
