#pragma once
// The recorded diagram drawn a band of rows at a time, for an image that is
// only passed on (compressed into a PNG file): one small buffer, reused
// from band to band, stays in the processor's caches, and the whole image
// is never in memory. Each band holds the very pixels RenduImage gives.

#include <QSize>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap {

// About 700 KB of the widest image: its band stays in the second-level
// cache while it is drawn and passed on.
constexpr int kLignesParBande = 32;

// n rows of the image from row premiere, in Format_RGB32: the first row at
// pixels, the next parLigne pixels further. Valid during the call only.
// Returns false to stop the drawing.
using RecoitLignes = std::function<bool(const uint32_t* pixels, qsizetype parLigne, int premiere, int n)>;

// Draws what RenduImage(image, mesure, taille, echec) draws and hands its
// rows to recoit from top to bottom, lignesParBande at a time (fewer in the
// last band). A picture that bands would draw otherwise than the whole
// image (a wide pen's line across the rows: Qt places its pixels from what
// the clip leaves of it) is drawn whole and its rows handed at once.
// Returns false when recoit stopped the drawing; throws IoError as
// RenduImage when memory runs short.
bool RenduParBandes(const TMetafile& image, TTextMeasurer& mesure, QSize taille, const std::string& echec,
                    const RecoitLignes& recoit, int lignesParBande = kLignesParBande);

}  // namespace quillmap
