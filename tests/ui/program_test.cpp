// The desktop program as a process: asked to end by a signal (at logout, or
// by kill), it ends as when its window is closed, saving its settings and
// ending what it started.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace quillmap {
namespace {

namespace fs = std::filesystem;

// Whether process pid has a handler for sig, as /proc tells.
bool Attrape(pid_t pid, int sig) {
  const std::string etat = test::ReadFile("/proc/" + std::to_string(pid) + "/status");
  const size_t ligne = etat.find("SigCgt:");
  if (ligne == std::string::npos) return false;
  const unsigned long long masque = std::stoull(etat.substr(ligne + 7, 24), nullptr, 16);
  return (masque >> (sig - 1)) & 1;
}

TEST(ProgramTest, ASignalToEndEndsItAsClosingItsWindowDoes) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(sig));
    test::ScopedTempDir config;
    const std::string hive = config.path() + "/HKEY_CURRENT_USER.reg";
    test::ScopedEnv plateforme("QT_QPA_PLATFORM", "offscreen");
    test::ScopedEnv reglages("QUILLMAP_CONFIG_DIR", config.path().c_str());
    std::string programme = QUILLMAP_GUI_PROGRAM;
    std::vector<char*> argv = {programme.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, programme.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // A program that fails here is not left behind.
    struct Garde {
      pid_t pid;
      ~Garde() {
        if (pid > 0) {
          kill(pid, SIGKILL);
          waitpid(pid, nullptr, 0);
        }
      }
    } garde{pid};
    // Once it catches the signal (the system says so), it can take it.
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!Attrape(pid, sig) && std::chrono::steady_clock::now() < fin) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(Attrape(pid, sig));
    ASSERT_EQ(kill(pid, sig), 0);
    int etat = 0;
    ASSERT_EQ(waitpid(pid, &etat, 0), pid);
    garde.pid = 0;
    EXPECT_TRUE(WIFEXITED(etat)) << "ended by signal " << (WIFSIGNALED(etat) ? WTERMSIG(etat) : 0);
    EXPECT_EQ(WIFEXITED(etat) ? WEXITSTATUS(etat) : -1, 0);
    // Written only when the program ends well.
    EXPECT_NE(test::ReadFile(hive).find("\"AfficherListeDeFichiers\""), std::string::npos);
  }
}

}  // namespace
}  // namespace quillmap
