#include "platform/desktop_entry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace quillmap {

namespace {

constexpr const char* kValeurProgrammes = "Programs";
constexpr const char* kSuffixe = ".desktop";

// The entry's Name: the link file's name without folder and suffix.
std::string NomDuLien(const std::string& lien) {
  std::string nom = SeparateursUnix(lien);
  nom = nom.substr(nom.rfind('/') + 1);
  const std::string suffixe = kSuffixe;
  if (nom.size() >= suffixe.size() && EgauxSansCasse(nom.substr(nom.size() - suffixe.size()), suffixe)) {
    nom.resize(nom.size() - suffixe.size());
  }
  return nom;
}

bool EstProgramme(const std::string& cible) {
  struct stat st;
  return ::stat(NomSysteme(cible).c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0111) != 0;
}

}  // namespace

std::string DossierApplications() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is not a valid one and is ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/applications";
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/share/applications";
  return {};
}

void AssureDossiersShell() {
  try {
    Registry reg(RootKey::CurrentUser);
    if (reg.OpenKey(kCleShellFolders, false) && reg.ValueExists(kValeurProgrammes)) return;
    const std::string dossier = DossierApplications();
    if (dossier.empty() || !CreeDossiers(dossier)) return;
    reg.OpenKey(kCleShellFolders, true);
    reg.WriteString(kValeurProgrammes, Utf8ToCp1252(dossier));
  } catch (const IoError&) {
  }
}

bool CreeDossiers(const std::string& chemin) {
  if (chemin.empty()) return false;
  for (size_t slash = chemin.find('/', 1);; slash = chemin.find('/', slash + 1)) {
    std::string partie = chemin.substr(0, slash);
    if (::mkdir(partie.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return ::stat(chemin.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ArgumentExec(const std::string& modele) {
  // The quoted argument is itself a desktop-file string, whose own escapes
  // are undone first when the entry is read: every backslash of the quoted
  // form is therefore written twice.
  std::string out = "\"";
  for (char c : Cp1252ToUtf8(modele)) {
    switch (c) {
      case '"': case '`': case '$': out += "\\\\"; out += c; break;
      case '\\': out += "\\\\\\\\"; break;
      case '%': out += "%%"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

std::string ChaineDesktop(const std::string& modele) {
  std::string out;
  for (char c : Cp1252ToUtf8(modele)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case ' ': out += out.empty() ? "\\s" : " "; break;
      default: out += c;
    }
  }
  return out;
}

std::string ShellLink::Texte(const std::string& lien) const {
  // A target written with "\" names the same file as with "/".
  const std::string cible = ArgumentExec(SeparateursUnix(cible_));
  const std::string exec = EstProgramme(cible_) ? cible : "xdg-open " + cible;
  std::string texte = "[Desktop Entry]\nType=Application\nName=" + ChaineDesktop(NomDuLien(lien)) + "\n";
  if (!description_.empty()) texte += "Comment=" + ChaineDesktop(description_) + "\n";
  // The menus sort entries by category; all of the product's entries go
  // together, among the programming tools.
  return texte + "Exec=" + exec + "\nCategories=Development;\n";
}

void ShellLink::Save(const std::string& lien) const { RemplaceFichier(NomSysteme(lien), Texte(lien)); }

}  // namespace quillmap
