#pragma once
// The whole of quillmap-cli's command line: parse, run, report. Two programs
// share it. quillmap-cli links no Qt, so that listing a project, drawing it
// as EMF or SVG and answering --version never pay Qt's start-up; it hands a
// PNG or PDF output to quillmap-render by executing it in its place with the
// same arguments, so the caller sees one process, one exit status and one
// pair of output streams. quillmap-render is the same command line with a
// RasterOutput.

#include <string>
#include <vector>

#include "cli/draw_command.h"

namespace quillmap {

// Runs the command line argv and returns the process's exit code. raster:
// the PNG and PDF writer, null in quillmap-cli.
int CliMain(int argc, char** argv, RasterOutput* raster);

// Where quillmap-cli looks for quillmap-render, first found first: beside
// its own executable (the build tree, or a bin folder holding both), then in
// ../libexec/quillmap/ (an installed tree). programme: the running
// executable's absolute path.
std::vector<std::string> EmplacementsRendu(const std::string& programme);

}  // namespace quillmap
