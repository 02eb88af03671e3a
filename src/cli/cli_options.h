#pragma once
// The command line of quillmap-cli, parsed without touching anything else.

#include <string>
#include <vector>

namespace quillmap {

struct CliOptions {
  enum class Action { Aide, Version, Liste };
  Action action = Action::Aide;
  std::string fichier;                  // as typed (UTF-8)
  std::vector<std::string> localisations;  // -L, in the order given
  std::vector<std::string> unites_de_base; // -B, in the order given
  std::string config;                   // --config, empty when absent
  bool verbeux = false;
};

// Throws UsageError for a command line that cannot be run.
CliOptions ParseCli(const std::vector<std::string>& args);

struct UsageError {
  std::string message;
};

extern const char* const kUsage;

}  // namespace quillmap
