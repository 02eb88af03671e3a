#include "platform/config_dir.h"

#include <cstdlib>

namespace quillmap {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

std::string ConfigDir() {
  std::string dir = Env("QUILLMAP_CONFIG_DIR");
  if (!dir.empty()) return dir;
  std::string xdg = Env("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg + "/quillmap";
  std::string home = Env("HOME");
  return (home.empty() ? std::string(".") : home) + "/.config/quillmap";
}

std::string WindowsDir() {
  std::string dir = Env("QUILLMAP_WINDOWS_DIR");
  return dir.empty() ? ConfigDir() + "/windows" : dir;
}

std::string RepertoireTemporaireSysteme() {
  std::string dir = Env("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  if (dir.size() > 254) dir.resize(254);
  if (dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace quillmap
