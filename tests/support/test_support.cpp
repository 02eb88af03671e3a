#include "support/test_support.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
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

struct ScopedFileSizeLimit::Sauvegarde {
  struct rlimit limite {};
  void (*signal)(int) = SIG_DFL;
};

ScopedFileSizeLimit::ScopedFileSizeLimit() : avant_(std::make_unique<Sauvegarde>()) {
  ::getrlimit(RLIMIT_FSIZE, &avant_->limite);
  // Past the limit the system sends SIGXFSZ, which would end the process;
  // ignored, the write fails with EFBIG instead.
  avant_->signal = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit petite = avant_->limite;
  petite.rlim_cur = 4;
  if (::setrlimit(RLIMIT_FSIZE, &petite) != 0) throw std::runtime_error("setrlimit failed");
}

ScopedFileSizeLimit::~ScopedFileSizeLimit() {
  ::setrlimit(RLIMIT_FSIZE, &avant_->limite);
  std::signal(SIGXFSZ, avant_->signal);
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

namespace {

// Drops, from every set of this process, the capabilities that bypass file
// permissions. False when some remain.
// The capabilities that let root read, write and search any file.
constexpr int kDroitsSurFichiers[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH};

// Has change rewrite, for each of kDroitsSurFichiers, its bit in the
// calling thread's capability sets. False when the system refuses.
template <class Changement>
bool ChangeDroitsSurFichiers(Changement change) {
  __user_cap_header_struct entete{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct donnees[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &entete, donnees) != 0) return false;
  for (int cap : kDroitsSurFichiers) change(donnees[cap / 32], 1u << (cap % 32));
  return ::syscall(SYS_capset, &entete, donnees) == 0;
}

bool AbandonneDroitsSurFichiers() {
  if (::geteuid() != 0) return true;
  for (int cap : kDroitsSurFichiers) ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
  ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
  const bool fait = ChangeDroitsSurFichiers([](__user_cap_data_struct& d, unsigned bit) {
    d.effective &= ~bit;
    d.permitted &= ~bit;
    d.inheritable &= ~bit;
  });
  if (!fait) return false;
  for (int cap : kDroitsSurFichiers) {
    if (::prctl(PR_CAPBSET_READ, cap, 0, 0, 0) == 1) return false;
  }
  return true;
}

}  // namespace

bool EnProcessusParalleles(const std::vector<std::function<bool()>>& corps) {
  std::fflush(nullptr);
  std::vector<pid_t> enfants;
  bool ok = true;
  for (const auto& c : corps) {
    const pid_t pid = ::fork();
    if (pid < 0) {
      ok = false;
      break;
    }
    if (pid == 0) ::_exit(c() ? 0 : 1);
    enfants.push_back(pid);
  }
  for (pid_t pid : enfants) {
    int etat = 0;
    if (::waitpid(pid, &etat, 0) != pid || !WIFEXITED(etat) || WEXITSTATUS(etat) != 0) ok = false;
  }
  return ok;
}

PermissionsAppliquees::PermissionsAppliquees() {
  if (::geteuid() != 0) {
    lient_ = true;
    return;
  }
  // The raw call changes this thread alone, which is what is wanted here;
  // the permitted set keeps them, for the destructor to take back.
  lient_ = rendre_ = ChangeDroitsSurFichiers([](__user_cap_data_struct& d, unsigned bit) { d.effective &= ~bit; });
}

PermissionsAppliquees::~PermissionsAppliquees() {
  if (rendre_) ChangeDroitsSurFichiers([](__user_cap_data_struct& d, unsigned bit) { d.effective |= d.permitted & bit; });
}

std::optional<std::string> SousPermissions(const std::function<std::string()>& body) {
  int tube[2];
  if (::pipe(tube) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    ::close(tube[0]);
    // The first byte says whether permissions bind.
    const bool lie = AbandonneDroitsSurFichiers();
    std::string texte = lie ? "1" : "0";
    if (lie) texte += body();
    for (size_t fait = 0; fait < texte.size();) {
      const ssize_t n = ::write(tube[1], texte.data() + fait, texte.size() - fait);
      if (n <= 0) break;
      fait += size_t(n);
    }
    ::_exit(0);
  }
  ::close(tube[1]);
  std::string texte;
  char buf[4096];
  for (ssize_t n; (n = ::read(tube[0], buf, sizeof buf)) > 0;) texte.append(buf, size_t(n));
  ::close(tube[0]);
  int etat = 0;
  ::waitpid(pid, &etat, 0);
  if (!WIFEXITED(etat) || WEXITSTATUS(etat) != 0 || texte.empty()) {
    return "<the child ended with status " + std::to_string(etat) + " after: " + texte + ">";
  }
  if (texte[0] == '0') return std::nullopt;
  return texte.substr(1);
}

bool EnIntegrationContinue() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace quillmap::test
