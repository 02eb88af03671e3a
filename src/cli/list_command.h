#pragma once

#include <ostream>

#include "cli/cli_options.h"

namespace quillmap {

// Runs `quillmap-cli list`: loads the project as the diagram window does,
// with the extra locations and basic units of the command line, and prints
// the JSON of the sorted table on out. Returns the exit code; errors are
// written on err. Reads the settings, never writes them.
int ExecuteListe(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace quillmap
