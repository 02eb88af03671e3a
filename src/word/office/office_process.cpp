/*
 * Works out the office's settings from the environment, starts soffice as the leader of a new
 * process group, then watches and ends it. ReglagesOffice feeds Demarre, whose object keeps the
 * leader's pid. Attend, Tue and the destructor learn of the process's end through EnVie, the one
 * place that reaps it and sets fini_.
 */
#include "word/office/office_process.h"

#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "word/automation.h"

extern char** environ;

namespace quillmap::office {

namespace {

// Unset and empty variables look the same to the callers, so both lead to the fallbacks.
std::string Env(const char* nom) {
  const char* v = std::getenv(nom);
  return v != nullptr ? v : "";
}

std::string DossierCache() {
  if (std::string xdg = Env("XDG_CACHE_HOME"); !xdg.empty()) return xdg;
  if (std::string home = Env("HOME"); !home.empty()) return home + "/.cache";
  return "/tmp";
}

// A desktop to show windows on, and an office able to draw there.
bool PeutMontrerFenetres(const std::string& programme) {
  if (Env("DISPLAY").empty() && Env("WAYLAND_DISPLAY").empty()) return false;
  // Zeroed because globfree runs even when glob fails.
  glob_t g{};
  const std::string motif = programme + "/libvclplug_*.so";
  const bool trouve = glob(motif.c_str(), 0, nullptr, &g) == 0 && g.gl_pathc > 0;
  globfree(&g);
  return trouve;
}

std::string UrlProfil(const std::string& chemin) {
  // The office reads this one as a URL: bytes outside the plain ones escaped.
  static const char* kHex = "0123456789ABCDEF";
  std::string url = "file://";
  // Unsigned, so that bytes above 127 give valid arguments to isalnum and valid indexes into kHex.
  // A space (0x20) becomes %20, and the UTF-8 bytes C3 A9 become %C3%A9.
  for (unsigned char c : chemin) {
    if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
      url += char(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}

// Turns a raw waitpid status into text: a process that returned 1 gives "exit status 1".
std::string Statut(int statut) {
  if (WIFEXITED(statut)) return "exit status " + std::to_string(WEXITSTATUS(statut));
  if (WIFSIGNALED(statut)) return std::string("signal ") + strsignal(WTERMSIG(statut));
  return "status " + std::to_string(statut);
}

}  // namespace

OfficeSettings ReglagesOffice() {
  OfficeSettings s;
  s.Programme = Env(kEnvProgramme);
#ifdef QUILLMAP_OFFICE_PROGRAM_DIR
  if (s.Programme.empty()) s.Programme = QUILLMAP_OFFICE_PROGRAM_DIR;
#endif
  s.Tube = Env(kEnvTube);
  if (s.Tube.empty()) s.Tube = "quillmap-office-" + std::to_string(getuid());
  s.Profil = Env(kEnvProfil);
  if (s.Profil.empty()) s.Profil = DossierCache() + "/quillmap/office-profile";
  // Programme must be settled before this, since the window plugins are looked for in that folder.
  s.SansFenetre = Env(kEnvSansFenetre) == "1" || !PeutMontrerFenetres(s.Programme);
  return s;
}

std::unique_ptr<TOfficeProcess> TOfficeProcess::Demarre(const OfficeSettings& settings) {
  const std::string soffice = settings.Programme + "/soffice";
  if (access(soffice.c_str(), X_OK) != 0) {
    throw AutomationError("LibreOffice is not installed: " + soffice + ": " + std::strerror(errno));
  }
  std::error_code ec;
  std::filesystem::create_directories(settings.Profil, ec);
  // Only ec tells of a failure: create_directories also returns false when the folder already
  // exists.
  if (ec) throw AutomationError("Cannot create the office's profile folder " + settings.Profil + ": " + ec.message());

  std::vector<std::string> args = {soffice};
  if (settings.SansFenetre) args.push_back("--headless");
  for (const char* a : {"--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck"}) args.push_back(a);
  args.push_back("--accept=pipe,name=" + settings.Tube + ";urp;StarOffice.ComponentContext");
  args.push_back("-env:UserInstallation=" + UrlProfil(settings.Profil));
  std::vector<char*> argv;
  // argv borrows the strings' own buffers, so args must stay unchanged until posix_spawn returns.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // Its own process group, so that ending it reaches the office behind the
  // launcher; /dev/null for its streams; nothing else of ours open in it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  // Group 0 means a new group numbered like the child's pid, which is why Tue can signal -pid_.
  posix_spawnattr_setpgroup(&attr, 0);
  sigset_t vide, defaut;
  sigemptyset(&vide);
  sigfillset(&defaut);
  // Blocked and ignored signals would otherwise be inherited across the exec, and SIGTERM might
  // then never reach the office.
  posix_spawnattr_setsigmask(&attr, &vide);
  posix_spawnattr_setsigdefault(&attr, &defaut);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Actions run in the order added: descriptors 0 to 2 are replaced first, then everything from 3
  // up is closed.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t pid = 0;
  const int err = posix_spawn(&pid, soffice.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // posix_spawn returns its error code, so the message uses err and not errno.
  if (err != 0) throw AutomationError("Cannot start LibreOffice (" + soffice + "): " + std::strerror(err));
  return std::unique_ptr<TOfficeProcess>(new TOfficeProcess(pid));
}

TOfficeProcess::~TOfficeProcess() {
  // An office that is still running is left to whoever keeps it (the user's
  // visible document); one that has ended is reaped.
  EnVie();
}

bool TOfficeProcess::EnVie(std::string* statut) {
  // Once reaped, the pid is no longer ours to wait for, so later calls stop here and leave statut
  // untouched.
  if (fini_) return false;
  int s = 0;
  const pid_t r = waitpid(pid_, &s, WNOHANG);
  if (r == 0) return true;
  fini_ = true;
  // Any result other than pid_ is a waitpid error, such as a child already reaped elsewhere, and
  // leaves no status to decode.
  if (statut != nullptr) *statut = r == pid_ ? Statut(s) : std::string("gone");
  return false;
}

bool TOfficeProcess::Attend(std::chrono::milliseconds delai) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  // The process is checked before the deadline, so a zero delay still makes one check.
  while (EnVie()) {
    if (std::chrono::steady_clock::now() >= fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void TOfficeProcess::Tue() {
  if (!EnVie()) {
    kill(-pid_, SIGKILL);  // what the launcher may have left behind
    return;
  }
  kill(-pid_, SIGTERM);
  // Tue can block for about ten seconds: five after the request, five more after the forced kill.
  if (!Attend(std::chrono::seconds(5))) {
    kill(-pid_, SIGKILL);
    Attend(std::chrono::seconds(5));
  }
  // Attend follows only the leader; this reaches group members that outlived it.
  kill(-pid_, SIGKILL);
}

}  // namespace quillmap::office
