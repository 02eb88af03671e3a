#pragma once
// The recorded diagram as an Enhanced Metafile, the format Windows programs
// paste and import. Every record of the metafile becomes the EMF record of
// the same GDI call, created objects keeping their handles (object table
// indices from 1) and stock objects their high-bit handles, so the file
// replays in any EMF reader as the drawing was made. One logical unit is one
// device pixel of a 96 DPI reference screen. Fonts asked by their cell height
// are written with the em height of that cell (from the metrics of the
// measurer given, else of the metafile's), the one size every reader takes
// the same way.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap {

struct EmfOptions {
  // The picture's physical size in 0.01 mm, which readers use to place and
  // scale it; 0 takes the size the picture has at 96 DPI, grown where needed
  // to one unit past what is drawn on the right and bottom. The header's
  // bounds keep one unit around the drawing on every side.
  int32_t FrameWidth = 0;
  int32_t FrameHeight = 0;
  // When given, each text carries the advance of every character as this
  // measurer gives it, so a reader that substitutes another face keeps the
  // texts as wide as they were laid out. Not owned.
  TTextMeasurer* Measurer = nullptr;
};

// The whole file: header, one record per recorded call, end of file.
std::string EmfBytes(const TMetafile& mf, const EmfOptions& options = {});

// Writes EmfBytes to chemin (a system path, UTF-8). Throws IoError naming
// chemin and the reason when it cannot; chemin is then left as it was.
void EcritEmf(const TMetafile& mf, const std::string& chemin, const EmfOptions& options = {});

}  // namespace quillmap
