#pragma once
// Text measured from real font files, the way GDI measures it, so the layout
// of the diagram is the same on every machine and needs no display.
//
// A logical font's face name is resolved through fontconfig (with its weight
// and italic), the file is read once through FreeType, and what measuring
// needs is kept: the face's metrics and the advance, in font units, of each
// of the 256 Windows-1252 characters. Each size asked for then gets its own
// table of pixel advances, so an extent is a table lookup and a sum.
//
// Sizes follow GDI: a positive Height is the cell height (ascent plus
// descent of the face's Windows metrics), a negative one the em height, 0 a
// cell of 16. Width 0 keeps the face's proportions; any other width (its
// absolute value) stretches the face horizontally so that its average
// character width is that width. The average width is the one Windows faces
// state, the weighted mean of the lowercase letters and the space, so that a
// metric-compatible substitute condenses exactly as the face it stands for
// (font_metrics.cpp says why). Each character's advance is rounded to the
// nearest unit before the sum, as GDI does for outline fonts drawn without
// hinting. Escapement, underline and strike-out do not change an extent.
//
// Failure: FontMetrics never throws. A name fontconfig does not know gets
// fontconfig's nearest match, as GDI substitutes a face. When no font file
// can be loaded at all, a built-in face stands in: every character 0.5 em
// wide, ascent 0.9 em, descent 0.2 em, average width 0.5 em.
//
// Not thread-safe: the caches grow under Extent and Metrics.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace quillmap {

class FontMetrics : public TTextMeasurer {
 public:
  FontMetrics();
  ~FontMetrics() override;
  FontMetrics(const FontMetrics&) = delete;
  FontMetrics& operator=(const FontMetrics&) = delete;

  // Width: the sum of the characters' advances; height: Metrics(font).Height.
  TSize Extent(const TLogFont& font, std::string_view text) override;
  TTextMetric Metrics(const TLogFont& font) override;

  // The family the font resolves to, as fontconfig names it (UTF-8), e.g.
  // "Liberation Serif" for "Times New Roman"; empty for the built-in face.
  std::string FamilyFor(const TLogFont& font);

 private:
  struct Cache;
  std::unique_ptr<Cache> cache_;
};

}  // namespace quillmap
