#pragma once

#include <ostream>

#include "cli/cli_options.h"

namespace quillmap {

// Runs `quillmap-cli draw`: loads as `list` does, lays the diagram out over
// the window's area, records its drawing once and writes it in the format of
// the output's extension. With --json, prints the table and the layout.
// Returns the exit code; a failed write leaves no file and gives 1.
int ExecuteDessin(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace quillmap
