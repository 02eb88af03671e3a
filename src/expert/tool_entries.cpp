#include "expert/tool_entries.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/desktop_entry.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/profile_file.h"
#include "platform/registry.h"

namespace quillmap {

namespace {

constexpr const char* kSectionTransfer = "Transfer";
constexpr const char* kCleDelphi = "\\Software\\Borland\\Delphi\\";
constexpr const char* kCleRun = "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kValeurRedemarrage = "Quillmap";

// The entry's index from the list's "Count"; a count that is not a number
// puts the entry at 0.
int64_t IndexDe(const std::optional<std::string>& count) {
  return count ? TexteEnEntier(*count).value_or(0) : 0;
}

// Writes the four values of entry n and then the count, through write(name, value).
template <typename Ecrit>
void EcritEntree(int64_t n, const std::string& programme, Ecrit&& ecrit) {
  std::string i = std::to_string(n);
  ecrit("Title" + i, kTitreOutil);
  ecrit("Path" + i, programme);
  ecrit("WorkingDir" + i, "");
  ecrit("Params" + i, kParametresOutil);
  ecrit("Count", std::to_string(n + 1));
}

// ---------------------------------------------------------------------------
// The freedesktop side of the restart: an autostart entry that the session
// starts at the next login, removed again by the program it starts.

// $XDG_CONFIG_HOME/autostart, else ~/.config/autostart; a relative
// XDG_CONFIG_HOME is not a valid one and is ignored. Empty without a home.
std::string DossierAutostart() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/autostart";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.config/autostart";
  return {};
}

std::string FichierAutostart() {
  std::string dossier = DossierAutostart();
  return dossier.empty() ? dossier : dossier + "/quillmap-restart.desktop";
}

void NoteAutostart(const std::string& programme, const std::string& fichier) {
  std::string chemin = FichierAutostart();
  if (chemin.empty() || !CreeDossiers(DossierAutostart())) return;
  std::string exec = ArgumentExec(programme);
  if (!fichier.empty()) exec += " " + ArgumentExec(fichier);
  RemplaceFichier(chemin,
                  "[Desktop Entry]\n"
                  "Type=Application\n"
                  "Name=Quillmap\n"
                  "Exec=" + exec + "\n"
                  "X-GNOME-Autostart-enabled=true\n"
                  "NoDisplay=true\n");
}

}  // namespace

void InstalleDansDelphi(const std::string& programme, const QuestionOuiNon& question) {
  {
    TIniFile ini("Delphi.INI");
    std::string count = ini.ReadString(kSectionTransfer, "Count", "#");
    // Without a count Delphi 1.0 is taken as absent.
    if (count != "#" && question("Install in Borland Delphi(tm) 1.0 ?")) {
      EcritEntree(IndexDe(count), programme, [&](const std::string& nom, const std::string& valeur) {
        ini.WriteString(kSectionTransfer, nom, valeur);
      });
    }
  }
  Registry reg(RootKey::CurrentUser);
  InstalleOutil(reg, "2.0", programme, question);
  InstalleOutil(reg, "3.0", programme, question);
}

void InstalleOutil(Registry& reg, const std::string& V, const std::string& programme,
                   const QuestionOuiNon& question) {
  std::string cle = kCleDelphi + V;
  if (!reg.OpenKey(cle, false)) return;
  if (!question("Install in Borland Delphi(tm)" + V + " ?")) return;
  // The entry and its count reach the hive together, or not at all, and
  // the count read is the one changed.
  HiveUpdate maj(RootKey::CurrentUser);
  maj.LockNow();
  reg.OpenKey(cle + "\\" + kSectionTransfer, true);
  EcritEntree(IndexDe(reg.ReadString("Count")), programme,
              [&](const std::string& nom, const std::string& valeur) { reg.WriteString(nom, valeur); });
  maj.Commit();
}

std::string LigneRedemarrage(const std::string& programme, const std::string& fichier) {
  std::string ligne = "\"" + programme + "\"";
  if (!fichier.empty()) ligne += " \"" + fichier + "\"";
  return ligne;
}

void NoteRedemarrage(const std::string& programme, const std::string& fichier) {
  try {
    Registry reg(RootKey::LocalMachine);
    if (reg.OpenKey(kCleRun, false)) reg.WriteString(kValeurRedemarrage, LigneRedemarrage(programme, fichier));
  } catch (const IoError&) {
  }
  try {
    NoteAutostart(programme, fichier);
  } catch (const IoError&) {
  }
}

void OublieRedemarrage() {
  try {
    Registry reg(RootKey::LocalMachine);
    if (reg.OpenKey(kCleRun, false)) reg.DeleteValue(kValeurRedemarrage);
  } catch (const IoError&) {
  }
  std::string chemin = FichierAutostart();
  if (!chemin.empty()) ::unlink(chemin.c_str());
}

}  // namespace quillmap
