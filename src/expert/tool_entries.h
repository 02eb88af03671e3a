#pragma once
// The Delphi IDEs' lists of external tools ("Tools" menu), and the restart
// entry that brings the program back on the same file after the desktop
// session ends.
//
// A tool list: "Count" and, per entry N, "Title<N>", "Path<N>",
// "WorkingDir<N>", "Params<N>". Delphi 1.0 keeps it in section "Transfer" of
// the profile file "Delphi.INI" in the Windows directory stand-in; Delphi 2.0
// and 3.0 under HKEY_CURRENT_USER\Software\Borland\Delphi\<V>\Transfer, every
// value a string.
//
// Program and file names are model text (Windows-1252 bytes), as the hives
// and profile files hold them; the autostart entry converts them to UTF-8.

#include <functional>
#include <string>

namespace quillmap {

class Registry;

// Asks a Yes / No question (caption "Quillmap", question icon); true for Yes.
using QuestionOuiNon = std::function<bool(const std::string& texte)>;

inline constexpr const char* kTitreOutil = "Quillmap on current file";
inline constexpr const char* kParametresOutil = "$EDNAME $SAVEALL";

// Adds the entry that runs programme on the IDE's current file to each IDE
// present, Delphi 1.0, 2.0 then 3.0, asking before each. IoError passes
// through; entries already written stay.
void InstalleDansDelphi(const std::string& programme, const QuestionOuiNon& question);
// The registry form for version V ("2.0" or "3.0"), through reg (its root is
// the current user's hive). Nothing when the IDE's key is absent.
void InstalleOutil(Registry& reg, const std::string& V, const std::string& programme,
                   const QuestionOuiNon& question);

// "\"<programme>\"" followed by " \"<fichier>\"" when fichier is not empty.
std::string LigneRedemarrage(const std::string& programme, const std::string& fichier);
// Writes value "Quillmap" of the key
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run when that
// key exists, and a freedesktop autostart entry that runs the same command
// once ($XDG_CONFIG_HOME/autostart/quillmap-restart.desktop, else under
// ~/.config). Failures are silent.
void NoteRedemarrage(const std::string& programme, const std::string& fichier);
// Removes both; silent when there is nothing to remove or it cannot be.
void OublieRedemarrage();

}  // namespace quillmap
