/*
 * Adds, finds and removes one program's entry in a numbered list of tools, kept either in a
 * profile file or in a registry key. The free functions hold the logic and reach the store only
 * through the virtual methods of TransferList, so both stores share it. Each edit reads the count,
 * looks for the program below it, then writes or deletes values. Removal deletes the entry before
 * it asks the store to close the gap.
 */
#include "install/transfer_list.h"

#include <string>

#include "expert/tool_entries.h"
#include "platform/encoding.h"
#include "platform/profile_file.h"
#include "platform/registry.h"

namespace quillmap {

namespace {

constexpr const char* kSection = "Transfer";
constexpr const char* kNoms[] = {"Title", "Path", "WorkingDir", "Params"};

std::string Nom(const char* racine, int n) { return racine + std::to_string(n); }

// The index of the first entry below c that runs programme; c when none does.
int Index(const TransferList& liste, int c, const std::string& programme) {
  // Values left at or beyond the count are not looked at, and an entry without a Path is passed
  // over.
  for (int n = 0; n < c; ++n) {
    std::optional<std::string> chemin = liste.Lit(Nom("Path", n));
    if (chemin && EgauxSansCasse(*chemin, programme)) return n;
  }
  return c;
}

}  // namespace

int TransferList::Count() const {
  std::optional<std::string> texte = Lit("Count");
  std::optional<int32_t> n = texte ? TexteEnEntier(*texte) : std::nullopt;
  // 1000 is still accepted; 1001 reads as 0, and the callers then see an empty list.
  return n && *n >= 0 && *n <= kMaxOutils ? int(*n) : 0;
}

bool EntreePresente(const TransferList& liste, const std::string& programme) {
  const int c = liste.Count();
  return Index(liste, c, programme) < c;
}

void InstalleEntree(TransferList& liste, const std::string& programme) {
  const int c = liste.Count();
  const int n = Index(liste, c, programme);
  // Index gives c when nothing matches, which is also the first free slot: with a count of 3 and
  // no match, n is 3, Count becomes 4 and Path3 is written.
  liste.Ecrit("Count", std::to_string(n == c ? c + 1 : c));
  liste.Ecrit(Nom("Title", n), kTitreOutil);
  liste.Ecrit(Nom("Path", n), programme);
  liste.Ecrit(Nom("WorkingDir", n), "");
  liste.Ecrit(Nom("Params", n), kParametresOutil);
}

void RetireEntree(TransferList& liste, const std::string& programme) {
  const int c = liste.Count();
  const int n = Index(liste, c, programme);
  if (n == c) return;
  // The four names must be free before FermeBreche runs, since a registry rename does nothing onto
  // an existing value.
  for (const char* racine : kNoms) liste.Efface(Nom(racine, n));
  liste.Ecrit("Count", std::to_string(c - 1));
  // c is still the count before the removal, as FermeBreche expects.
  liste.FermeBreche(n, c);
}

bool EditeOutilRegistre(const std::string& V, const std::string& programme, bool coche) {
  HiveUpdate maj(RootKey::CurrentUser);
  maj.LockNow();
  Registry reg(RootKey::CurrentUser);
  if (!reg.OpenKey("\\Software\\Borland\\Delphi\\" + V + "\\Transfer", false)) return false;
  RegistryTransferList liste(reg);
  if (coche) {
    InstalleEntree(liste, programme);
  } else {
    RetireEntree(liste, programme);
  }
  maj.Commit();
  return true;
}

// ---------------------------------------------------------------------------

std::optional<std::string> IniTransferList::Lit(const std::string& nom) const {
  // "#" is what the profile functions give for a missing value here: no
  // count, or no path, is never the installer's entry.
  std::string v = ini_.ReadString(kSection, nom, "#");
  // A stored value that is itself "#" also reads as missing.
  if (v == "#") return std::nullopt;
  return v;
}

void IniTransferList::Ecrit(const std::string& nom, const std::string& valeur) {
  ini_.WriteString(kSection, nom, valeur);
}

void IniTransferList::Efface(const std::string& nom) { ini_.DeleteKey(kSection, nom); }

void IniTransferList::FermeBreche(int n, int c) {
  // Going upwards reads each entry before it is overwritten: for n = 1 and c = 4, entry 2 is
  // copied to 1 and 3 to 2, then entry 3 is deleted.
  for (int k = n; k <= c - 2; ++k) {
    for (const char* racine : kNoms) Ecrit(Nom(racine, k), ini_.ReadString(kSection, Nom(racine, k + 1), ""));
  }
  for (const char* racine : kNoms) Efface(Nom(racine, c - 1));
}

// ---------------------------------------------------------------------------

std::optional<std::string> RegistryTransferList::Lit(const std::string& nom) const { return reg_.ReadString(nom); }

void RegistryTransferList::Ecrit(const std::string& nom, const std::string& valeur) { reg_.WriteString(nom, valeur); }

void RegistryTransferList::Efface(const std::string& nom) { reg_.DeleteValue(nom); }

void RegistryTransferList::FermeBreche(int n, int c) {
  // Going upwards, each rename vacates the names the next one needs, so the last entry needs no
  // deletion.
  for (int k = n; k <= c - 2; ++k) {
    for (const char* racine : kNoms) reg_.RenameValue(Nom(racine, k + 1), Nom(racine, k));
  }
}

}  // namespace quillmap
