#pragma once
// The Windows shell's Start menu on a freedesktop desktop.
//
// The Start menu's programs folder is the user's applications folder of the
// freedesktop menus ($XDG_DATA_HOME/applications, else
// ~/.local/share/applications); a group is a folder in it, and a shell link
// is a desktop entry (a ".desktop" file of the Desktop Entry
// specification), which the desktop's menu lists. The shell records the
// programs folder in the registry, under
// HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders,
// value "Programs", where programs written for Windows read it.
//
// Names and paths are model text (Windows-1252 bytes); the entries are
// written in UTF-8.

#include <string>

namespace quillmap {

inline constexpr const char* kCleShellFolders =
    "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The user's applications folder (a system path): $XDG_DATA_HOME/applications
// when XDG_DATA_HOME is an absolute path, else ~/.local/share/applications.
// Empty when there is no home either.
std::string DossierApplications();

// Writes "Programs" of the Shell Folders key, as the shell does at logon,
// when the value is absent: the applications folder, created (private to the
// user) when it does not exist yet. Silent when it cannot be done: the value
// then stays absent and readers find no programs folder.
void AssureDossiersShell();

// Creates chemin (a system path) and the folders above it that are missing,
// private to the user as the freedesktop folders are meant to be. False when
// one cannot be made.
bool CreeDossiers(const std::string& chemin);

// One argument of an Exec line, quoted: the argument's ", `, $ and \ are
// escaped, and so is the result as a desktop-file string; "%" is doubled so
// that it is not read as a field code.
std::string ArgumentExec(const std::string& modele);

// A value of a string key (Name, Comment): backslashes, line breaks and tabs
// escaped, a leading blank written "\s".
std::string ChaineDesktop(const std::string& modele);

// The shell's link object: a target, a description, and Save. The saved
// entry's Name is the link file's name without its ".desktop"; the
// description is its Comment. A target that is an executable file is run as
// a program; any other target is opened by the desktop's program for it
// (xdg-open), as the shell opens a document.
class ShellLink {
 public:
  void SetPath(const std::string& cible) { cible_ = cible; }
  void SetDescription(const std::string& description) { description_ = description; }
  // Replaces the file lien (a model name ending in ".desktop") atomically.
  // IoError when it cannot be written (no such folder, no right to write).
  void Save(const std::string& lien) const;
  // The entry that Save writes at lien.
  std::string Texte(const std::string& lien) const;

 private:
  std::string cible_;
  std::string description_;
};

}  // namespace quillmap
