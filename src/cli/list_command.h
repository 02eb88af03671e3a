#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_hooks.h"
#include "cli/cli_options.h"
#include "project/project_file.h"

namespace quillmap {

// The load every command shares: the command line's hooks are installed for
// the life of the object, the settings are read (never written), the project
// is loaded as the diagram window loads it, with the extra locations and
// basic units of the command line; the project is freed at the end.
class ChargementCli {
 public:
  ChargementCli(const CliOptions& options, std::ostream& err, bool terminal);
  ~ChargementCli();
  ChargementCli(const ChargementCli&) = delete;
  ChargementCli& operator=(const ChargementCli&) = delete;

  // False, after a message on err, when FILE names no file or a package
  // opened alone. Load errors (IoError, FatalError) go through, and so do
  // those of a project file that cannot be read (IoError, XmlError,
  // FpcCfgError), before anything is loaded.
  bool Charge();

  std::string fichier;  // the loaded source, absolute and spelt as on disk
  // What the project file FILE gave (a .lpi with Free Pascal's configuration
  // after it, a .dproj); none for a source opened alone.
  std::optional<TParametresProjet> projet;
  bool redemarre = false;

 private:
  const CliOptions& options_;
  std::ostream& err_;
  CliHooks hooks_;
  Hooks* precedents_ = nullptr;
};

// Runs `quillmap-cli list`: loads the project as the diagram window does,
// with the extra locations and basic units of the command line, and prints
// the JSON of the sorted table on out. Returns the exit code; errors are
// written on err. Reads the settings, never writes them.
int ExecuteListe(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace quillmap
