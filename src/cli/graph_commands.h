#pragma once
// The questions asked of the uses graph on the command line: `cycles`,
// `path`, `users` and `export`. Each loads the project as `list` does,
// builds the graph of the sorted table (model/unit_graph.h) and answers on
// out, as text or JSON; errors go to err. Each returns the exit code.

#include <ostream>

#include "cli/cli_options.h"

namespace quillmap {

// 0, or kSortieCycles when a cycle of the kind options.echec names exists.
int ExecuteCycles(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);
// 1 when there is no chain, or a name is not a unit of the table.
int ExecuteChemin(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);
// 1 when NAME is not a unit of the table; a unit nobody uses is no error.
int ExecuteUtilisateurs(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);
// Writes the graph on out, or with -o in that file, replaced whole or not
// at all (IoError naming it).
int ExecuteExport(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace quillmap
