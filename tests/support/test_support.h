#pragma once
// Helpers shared by every test program: temporary folders, a private settings
// folder, and hooks that record what the model says and give scripted answers.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/hooks.h"

namespace quillmap::test {

// A fresh folder under the system's temporary directory, removed with
// everything in it when the object goes away.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes content to path()/relative, creating the folders on the way.
  std::string Write(const std::string& relative, const std::string& content) const;
  std::string MakeDir(const std::string& relative) const;

 private:
  std::string path_;
};

// Sets an environment variable for the life of the object (unset when value
// is null), and restores the previous state afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::string previous_;
  bool had_ = false;
};

// Points QUILLMAP_CONFIG_DIR at a fresh temporary folder for the life of the
// object, and XDG_CONFIG_HOME at a folder inside it, so that nothing a test
// runs (the session's autostart entries included) reaches the user's own.
class ScopedConfigDir {
 public:
  ScopedConfigDir();
  const std::string& path() const { return dir_.path(); }

 private:
  ScopedTempDir dir_;
  ScopedEnv config_;
  ScopedEnv xdg_;
};

// Makes dir the process's current directory for the life of the object.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir);
  ~ScopedCurrentDir();

 private:
  std::string previous_;
};

// While it lives, no file this process writes can grow past a few bytes:
// a write beyond fails with "File too large", for root too. The way to make a
// write fail whoever runs the tests.
class ScopedFileSizeLimit {
 public:
  ScopedFileSizeLimit();
  ~ScopedFileSizeLimit();
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  struct Sauvegarde;
  std::unique_ptr<Sauvegarde> avant_;
};

// Records every message and answers ErreurAvecChoix from a script (OK when the
// script is empty). Installed for the life of the object.
class ScriptedHooks : public Hooks {
 public:
  ScriptedHooks();
  ~ScriptedHooks() override;

  void AfficheEtat(const std::string& texte) override { etats.push_back(texte); }
  void AfficheElement(const std::string& texte) override { elements.push_back(texte); }
  void ErreurFatale(const std::string& texte) override { fatales.push_back(texte); }
  bool ErreurAvecChoix(const std::string& texte) override;
  void Avertissement(const std::string& texte) override { avertissements.push_back(texte); }

  std::vector<std::string> etats, elements, fatales, choix, avertissements;
  std::deque<bool> reponses;  // answers to ErreurAvecChoix, true = OK

 private:
  Hooks* previous_;
};

std::string ReadFile(const std::string& path);

// What desktop-file-validate says about the desktop entry at path: empty when
// the entry passes, nullopt when the program is not installed.
std::optional<std::string> DesktopFileValidate(const std::string& path);

// Runs body in a child process that file permissions bind even when the
// tests run as root: the child gives up the capabilities that let root read,
// write and search any file (the programs it starts lack them too). Returns
// the text body returned; a child that ends otherwise returns a text saying
// how. nullopt when permissions cannot be made to bind here (a root without
// the right to give its capabilities up): the caller then skips.
std::optional<std::string> SousPermissions(const std::function<std::string()>& body);

// Runs each body in a process of its own, all at the same time, as other
// programs using the same files would. True when every one returned true
// and ended normally.
bool EnProcessusParalleles(const std::vector<std::function<bool()>>& corps);

// While alive, file permissions bind the calling thread even when the tests
// run as root (the capabilities that bypass them leave its effective set and
// come back at the end). For a test that must stay in its process, such as
// one driving a window; the work it checks must run on this thread.
class PermissionsAppliquees {
 public:
  PermissionsAppliquees();
  ~PermissionsAppliquees();
  PermissionsAppliquees(const PermissionsAppliquees&) = delete;
  PermissionsAppliquees& operator=(const PermissionsAppliquees&) = delete;
  // False when they cannot be made to bind here: the caller then skips.
  bool Lient() const { return lient_; }

 private:
  bool lient_ = false;
  bool rendre_ = false;
};

// Text measured without fonts, for tests of the writers: seven units a
// character; a cell of 18 = ascent 14 + descent 4, em 16.
class FakeMeasurer : public TTextMeasurer {
 public:
  TSize Extent(const TLogFont&, std::string_view text) override { return {int32_t(7 * text.size()), 18}; }
  TTextMetric Metrics(const TLogFont&) override { return {18, 14, 4, 2, 7}; }
};

// True in continuous integration (CI=true), where no test is skipped: what
// a test needs and lacks there (a tool, file permissions that bind) is a
// missing line of scripts/setup, and fails it.
bool EnIntegrationContinue();

}  // namespace quillmap::test

// Skips the test for raison; in continuous integration, fails it instead.
#define QUILLMAP_SKIP_HORS_CI(raison)                                       \
  do {                                                                      \
    if (::quillmap::test::EnIntegrationContinue()) {                        \
      FAIL() << (raison) << " (CI=true, where nothing is skipped)";         \
    } else {                                                                \
      GTEST_SKIP() << (raison);                                             \
    }                                                                       \
  } while (0)
