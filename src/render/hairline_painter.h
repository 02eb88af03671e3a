#pragma once
// GDI's width-0 pen on an image: the one-pixel lines that make most of a
// large diagram's drawing. Qt's raster engine antialiases such a line pixel
// by pixel through general code; a diagram's lines all run straight across
// or down, and for those this painter sets the very pixels Qt would (the
// same fixed-point positions, coverages and blending), a whole run at a
// time. tests/render/hairline_painter_test.cpp holds it to Qt's own result.

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <QSize>
#include <QTransform>

namespace quillmap {

class HairlinePainter {
 public:
  // image must be in Format_RGB32 and outlive the painter. Lines drawn here
  // are those a QPainter on image with Antialiasing set, the SourceOver
  // composition and full opacity would draw with an opaque, solid, cosmetic
  // pen of width 0.
  explicit HairlinePainter(QImage& image);
  // The same lines, of which only the rows from premiereLigne up to, not
  // including, finLignes are drawn, as under a painter clipped to them: the
  // image's other rows are never read nor written (they need not exist in
  // memory).
  HairlinePainter(QImage& image, int premiereLigne, int finLignes);

  // Whether this painter can draw lines mapped by transform (scale and
  // translation only) on its image; otherwise Trace always returns false.
  bool Accepte(const QTransform& transform) const;

  // Draws the line from a to b, mapped by transform, in couleur (its alpha
  // ignored, taken as opaque) as QPainter::drawLine(a, b) would, and returns
  // true; returns false, drawing nothing, for a line it leaves to Qt: one
  // that is not horizontal or vertical on the image, or a single point.
  bool Trace(QPointF a, QPointF b, QRgb couleur, const QTransform& transform);

  // A line placed on the image once, to be drawn by any painter on an image
  // of the same size (each band of a picture drawn a band at a time).
  struct Trait {
    bool vertical = false;
    int debut = 0, fin = 0;  // along the line, 26.6; equal: nothing to draw
    int position = 0;        // across, 26.6
    uint32_t couleur = 0;
  };
  // What Trace(a, b, couleur, transform) does on an image of taille
  // pixels: false when it leaves the line to Qt, otherwise true with the
  // line in trait.
  static bool Place(QSize taille, QPointF a, QPointF b, QRgb couleur, const QTransform& transform, Trait& trait);
  // Draws a line Place gave.
  void Trace(const Trait& trait);

 private:
  uint32_t* pixels_;
  int largeur_, hauteur_;
  qsizetype parLigne_;  // pixels from one row to the next
  int premiereLigne_, finLignes_;  // the rows drawn
};

}  // namespace quillmap
