#include "platform/config_dir.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

namespace quillmap {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// Where the process started. A load makes the project's folder the current
// directory, so a settings folder given as a relative path is taken against
// this one, captured before anything can move it.
const std::string& DossierDeDepart() {
  static const std::string dossier = [] {
    char buf[4096];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
  }();
  return dossier;
}
const std::string& kDepart = DossierDeDepart();

std::string Absolu(std::string dir) {
  if (dir.empty() || dir[0] == '/' || kDepart.empty()) return dir;
  return kDepart + "/" + dir;
}

}  // namespace

std::string ConfigDir() {
  std::string dir = Env("QUILLMAP_CONFIG_DIR");
  if (!dir.empty()) return Absolu(dir);
  std::string xdg = Env("XDG_CONFIG_HOME");
  if (!xdg.empty()) return Absolu(xdg) + "/quillmap";
  std::string home = Env("HOME");
  return (home.empty() ? std::string(".") : home) + "/.config/quillmap";
}

std::string WindowsDir() {
  std::string dir = Env("QUILLMAP_WINDOWS_DIR");
  return dir.empty() ? ConfigDir() + "/windows" : Absolu(dir);
}

std::string RepertoireTemporaireSysteme() {
  std::string dir = Env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  if (dir.size() > 254) dir.resize(254);
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace quillmap
