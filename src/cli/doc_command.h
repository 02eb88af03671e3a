#pragma once

#include <ostream>

#include "cli/cli_options.h"

namespace quillmap {

// Runs `quillmap-cli doc`: loads as `list` does and has the word processor
// write the documentation book, as the window's generation command does,
// without a question: a book or diagram file that exists is replaced, the
// fallback from a Word 95 that is not French is refused. The book is OUT,
// else the project's DocFile name; in the Word 97 form the diagram picture
// goes beside it (the book's name with ".EMF"). Messages of the word
// processor go to err. Returns 0 when the book was written, 1 otherwise.
int ExecuteDocumentation(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace quillmap
