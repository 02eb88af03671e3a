#pragma once
// The office as a process: where it is installed, the pipe it listens on,
// the private profile it keeps, and the starting and ending of one that the
// program starts itself. No UNO here: only the operating system's calls.

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

namespace quillmap::office {

// Environment variables read by ReglagesOffice (each optional):
// the office's program folder (the one holding soffice);
inline constexpr const char* kEnvProgramme = "QUILLMAP_OFFICE_PROGRAM";
// the name of the pipe the office listens on;
inline constexpr const char* kEnvTube = "QUILLMAP_OFFICE_PIPE";
// the folder of the office's private user profile;
inline constexpr const char* kEnvProfil = "QUILLMAP_OFFICE_PROFILE";
// "1": never show a window, even on a desktop.
inline constexpr const char* kEnvSansFenetre = "QUILLMAP_OFFICE_HEADLESS";

struct OfficeSettings {
  std::string Programme;  // folder of soffice
  std::string Tube;       // pipe name
  std::string Profil;     // profile folder, a system path
  // The office runs without any window: always, unless a desktop session is
  // there (DISPLAY or WAYLAND_DISPLAY) and the office has a desktop plugin.
  bool SansFenetre = true;
  // How long a starting office has to open its pipe.
  std::chrono::seconds DelaiDemarrage{90};
};

// The settings from the environment, else: the office the program was built
// with, the pipe "quillmap-office-<uid>", the profile under the cache folder
// ($XDG_CACHE_HOME/quillmap/office-profile, else ~/.cache/...).
OfficeSettings ReglagesOffice();

// One office started by the program. It runs in a process group of its own
// (the office's launcher and the office proper), with its standard streams on
// /dev/null so that it never holds the program's, and none of the program's
// other files open.
class TOfficeProcess {
 public:
  // Starts the office listening on settings.Tube; throws AutomationError
  // when the program cannot be started.
  static std::unique_ptr<TOfficeProcess> Demarre(const OfficeSettings& settings);
  ~TOfficeProcess();
  TOfficeProcess(const TOfficeProcess&) = delete;
  TOfficeProcess& operator=(const TOfficeProcess&) = delete;

  pid_t Pid() const { return pid_; }
  // False once the process has ended (it is then reaped); statut receives
  // how it ended, as a text.
  bool EnVie(std::string* statut = nullptr);
  // Waits up to delai for the process to end; true when it has.
  bool Attend(std::chrono::milliseconds delai);
  // Ends the whole group: a request first, then by force.
  void Tue();

 private:
  explicit TOfficeProcess(pid_t pid) : pid_(pid) {}
  pid_t pid_;
  bool fini_ = false;
};

}  // namespace quillmap::office
