#pragma once

#include <ostream>
#include <string>

#include "cli/cli_options.h"

namespace quillmap {

class FontMetrics;
class TMetafile;

// PNG and PDF are drawn by Qt, which quillmap-cli does not load: only the
// program that links the renderer (quillmap-render) has a RasterOutput.
// Each write throws IoError naming chemin on failure and leaves no file.
class RasterOutput {
 public:
  virtual ~RasterOutput() = default;
  // largeur: the image's width in pixels, 0 for the picture's own size.
  virtual void EcritPng(const TMetafile& mf, FontMetrics& mesure, const std::string& chemin, int largeur) = 0;
  virtual void EcritPdf(const TMetafile& mf, FontMetrics& mesure, const std::string& chemin) = 0;
};

// Whether the output of options needs a RasterOutput.
bool SortieRaster(const CliOptions& options);

// Runs `quillmap-cli draw`: loads as `list` does, lays the diagram out over
// the window's area, records its drawing once and writes it in the format of
// the output's extension. With --json, prints the table and the layout.
// Returns the exit code; a failed write leaves no file and gives 1. raster
// must not be null when SortieRaster(options).
int ExecuteDessin(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal,
                  RasterOutput* raster);

}  // namespace quillmap
