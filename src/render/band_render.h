#pragma once
// The recorded diagram drawn a band of rows at a time, for an image that is
// only passed on (compressed into a PNG file): one small buffer, reused
// from band to band, stays in the processor's caches, and the whole image
// is never in memory. Each band holds the very pixels RenduImage gives.

#include <QSize>
#include <QtGlobal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/metafile.h"

namespace quillmap {

// About 700 KB of the widest image: its band stays in the second-level
// cache while it is drawn and passed on.
constexpr int kLignesParBande = 32;

// The picture's shapes sorted by the bands of rows they reach, with all
// they are drawn with: made once, on the thread that measures text, then
// only read, by any number of PinceauBandes on any threads at once.
class DecoupeBandes {
 public:
  // image must outlive the découpe (its texts are read from it); mesure is
  // only used here.
  DecoupeBandes(const TMetafile& image, TTextMeasurer& mesure, QSize taille, int lignesParBande = kLignesParBande);
  ~DecoupeBandes();
  DecoupeBandes(const DecoupeBandes&) = delete;
  DecoupeBandes& operator=(const DecoupeBandes&) = delete;

  // False for a picture that bands would draw otherwise than the whole
  // image: one holding a wide pen's line across the rows, which Qt places
  // from what the clip leaves of it.
  bool Secable() const;
  QSize Taille() const;
  int Bandes() const;
  int LignesParBande() const;
  // The image's first row in band k, and the band's rows.
  int Haut(int bande) const;
  int Lignes(int bande) const;

 private:
  friend class PinceauBandes;
  struct Plan;
  std::unique_ptr<Plan> plan_;
};

// Draws the bands of a DecoupeBandes (Secable) into a buffer of its own:
// one a thread. The découpe must outlive it.
class PinceauBandes {
 public:
  // Throws std::bad_alloc when the buffer cannot be had.
  explicit PinceauBandes(const DecoupeBandes& decoupe);
  ~PinceauBandes();
  PinceauBandes(const PinceauBandes&) = delete;
  PinceauBandes& operator=(const PinceauBandes&) = delete;

  // Draws band k (any band, in any order) and gives its first row, in
  // Format_RGB32; ParLigne() pixels further lies the next. Valid until the
  // next call.
  const uint32_t* Dessine(int bande);
  qsizetype ParLigne() const;

 private:
  struct Etat;
  std::unique_ptr<Etat> etat_;
};

// A thread's first text costs it several milliseconds, its own font engine
// being made (Qt keeps one for each thread, and makes them one at a time):
// a thread about to draw bands draws a few letters of the picture's first
// font beforehand, while the picture is being sorted into bands.
class Echauffement {
 public:
  // On the thread that measures text.
  Echauffement(const TMetafile& image, TTextMeasurer& mesure, QSize taille);
  // On any thread, any number at once.
  void Dessine() const;

 private:
  bool texte_ = false;
  TLogFont police_;
  TTextMetric metrique_;
  TSize etendue_;
  int32_t largeurLogique_, hauteurLogique_;
  QSize taille_;
};

// n rows of the image from row premiere, in Format_RGB32: the first row at
// pixels, the next parLigne pixels further. Valid during the call only.
// Returns false to stop the drawing.
using RecoitLignes = std::function<bool(const uint32_t* pixels, qsizetype parLigne, int premiere, int n)>;

// Draws what RenduImage(image, mesure, taille, echec) draws and hands its
// rows to recoit from top to bottom, lignesParBande at a time (fewer in the
// last band); a picture that is not Secable is drawn whole and its rows
// handed at once. Returns false when recoit stopped the drawing; throws
// IoError as RenduImage when memory runs short.
bool RenduParBandes(const TMetafile& image, TTextMeasurer& mesure, QSize taille, const std::string& echec,
                    const RecoitLignes& recoit, int lignesParBande = kLignesParBande);

}  // namespace quillmap
