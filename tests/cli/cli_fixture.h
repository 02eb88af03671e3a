#pragma once
// What the command line's tests share: quillmap-cli run as a user runs it,
// through the shell, with its exit status and both output streams, under a
// private settings folder.

#include <sys/wait.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quillmap::test {

struct Resultat {
  int code;
  std::string out;
  std::string err;
};

// s quoted for the shell.
inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class CliTest : public ::testing::Test {
 protected:
  // Runs programme with args from cwd, stdin empty.
  Resultat Lance(const std::vector<std::string>& args, const std::string& cwd = ".",
                 const std::string& programme = QUILLMAP_CLI_PATH) {
    std::string cmd = "cd " + Quote(cwd) + " && " + Quote(programme);
    for (const std::string& a : args) cmd += " " + Quote(a);
    std::string out = tmp_.path() + "/stdout", err = tmp_.path() + "/stderr";
    int status = std::system((cmd + " >" + Quote(out) + " 2>" + Quote(err) + " </dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  }

  ScopedConfigDir config_;
  ScopedTempDir tmp_;
};

}  // namespace quillmap::test
