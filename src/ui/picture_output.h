#pragma once
// Sending the composed diagram somewhere: the printer, an EMF file, the
// clipboard at a physical size. The diagram window's commands decide when;
// these functions do the work and know nothing of the window.

#include <QString>
#include <cstdint>
#include <string>

#include "platform/canvas.h"
#include "platform/errors.h"
#include "platform/metafile.h"

class QMimeData;
class QPainter;
class QPrinter;

namespace quillmap {

// The picture's proposed file name: fichier with its extension (what follows
// the last dot of the last path component, unless that dot opens the name
// as in ".hidden") replaced by "EMF"; a name without one gets ".EMF" added.
// "/w/a.b/Unit1.pas" -> "/w/a.b/Unit1.EMF".
QString NomImagePropose(const QString& fichier);

// An answer to "Graph width in cm": a decimal number with a point or a comma
// as its separator ("12.5", "12,5"; an exponent allowed); anything else
// counts as 10.
double LitCentimetres(const QString& texte);

// Bounds of a size the clipboard picture can take, in centimetres: above 0,
// at most kCentimetresMax. Outside them the copy is refused with a message.
inline constexpr double kCentimetresMax = 1000.0;
bool CentimetresValides(double cm);

// The clipboard's content for the picture at largeurCm x hauteurCm: the EMF
// (frame of largeurCm x 1000 by hauteurCm x 1000 hundredths of a millimetre,
// truncated) under "image/emf" and "image/x-emf", an SVG of the same physical
// size under "image/svg+xml", and a PNG at 150 dots per inch (at most
// kPngPixelsMax pixels, then coarser) as the image data, tagged with its
// resolution so that it too has that physical size. The metafile is not changed.
// Both sizes must pass CentimetresValides. Throws IoError when the PNG does
// not fit in memory.
QMimeData* DonneesPressePapiers(const TMetafile& image, TTextMeasurer& mesure, double largeurCm,
                                double hauteurCm);

// Whether the automatic orientation turns the page for a picture of
// mw x mh on a printable area of pw x ph: a landscape page and a tall
// picture, or a portrait page and a wide one; never for a square.
bool OrientationABasculer(int pw, int ph, int32_t mw, int32_t mh);
// Portrait <-> landscape on printer; stays for the rest of the run.
void BasculeOrientation(QPrinter& printer);
// Every print job, the diagram's and the source text's, starts and ends with
// these, so that their failures read alike. CommenceImpression begins painter
// on printer or throws IoError: "Cannot print to <file>: the file cannot be
// created", "Cannot print: no printer is configured" or "Cannot print on
// <printer>: the printer is not available". TermineImpression ends the job
// or throws IoError "Cannot finish printing", followed by " to <file>" or
// " on <printer>" when the printer has one.
void CommenceImpression(QPainter& painter, QPrinter& printer);
void TermineImpression(QPainter& painter, const QPrinter& printer);
// "Cannot print[ to <file> | on <printer>]: <raison>", for what goes wrong
// in between.
IoError ErreurImpression(const QPrinter& printer, const std::string& raison);

// One page: the picture stretched over the whole printable area, whatever
// its proportions, no line thinner than 0.25 pt (kTraitMinimalPoints of
// render/qt_canvas.h). Throws IoError when the printer cannot start the job.
void ImprimeMetafile(QPrinter& printer, const TMetafile& image, TTextMeasurer& mesure);

}  // namespace quillmap
