#include "support/test_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quillmap::test {

ScopedTempDir::ScopedTempDir() {
  std::string templ = (fs::temp_directory_path() / "quillmap-test-XXXXXX").string();
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  // Tests may remove permissions to provoke errors; give them back first.
  for (auto it = fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string ScopedTempDir::Write(const std::string& relative, const std::string& content) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
  return p.string();
}

std::string ScopedTempDir::MakeDir(const std::string& relative) const {
  fs::path p = fs::path(path_) / relative;
  fs::create_directories(p);
  return p.string();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* v = std::getenv(name)) {
    previous_ = v;
    had_ = true;
  }
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_, previous_.c_str(), 1);
  } else {
    unsetenv(name_);
  }
}

ScopedConfigDir::ScopedConfigDir()
    : config_("QUILLMAP_CONFIG_DIR", dir_.path().c_str()), xdg_("XDG_CONFIG_HOME", (dir_.path() + "/xdg").c_str()) {}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) : previous_(fs::current_path().string()) {
  fs::current_path(dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code ec;
  fs::current_path(previous_, ec);
}

ScriptedHooks::ScriptedHooks() : previous_(InstallHooks(this)) {}
ScriptedHooks::~ScriptedHooks() { InstallHooks(previous_); }

bool ScriptedHooks::ErreurAvecChoix(const std::string& texte) {
  choix.push_back(texte);
  if (reponses.empty()) return true;
  bool r = reponses.front();
  reponses.pop_front();
  return r;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<std::string> DesktopFileValidate(const std::string& path) {
  if (std::system("command -v desktop-file-validate >/dev/null 2>&1") != 0) return std::nullopt;
  std::string quoted = "'";
  for (char c : path) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  FILE* out = popen(("desktop-file-validate " + quoted + " 2>&1").c_str(), "r");
  if (out == nullptr) return std::string("desktop-file-validate could not be started");
  std::string said;
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, out)) said.append(buf, n);
  const int status = pclose(out);
  if (status != 0 && said.empty()) said = "desktop-file-validate failed";
  return said;
}

}  // namespace quillmap::test
