#pragma once
// The diagram's drawing helpers and the few globals of the drawing: the disc
// radius, the label font template, and the documentation hook.

#include <cstdint>
#include <string>
#include <vector>

#include "model/unit_graph.h"
#include "platform/canvas.h"
#include "platform/color.h"
#include "platform/rect.h"

namespace quillmap {

// Radius of the discs at the turns of the links; set by PreDraw, at least 1.
extern uint16_t Rayon;
// The font every label starts from before it is fitted to its box.
TLogFont PoliceModele();
// The share of a box's width and height that its text may fill.
inline constexpr double Remplissage = 0.6;

// Alignment codes: low byte horizontal (1 left, 2 centre, 4 right), high
// byte vertical (1 top, 2 middle, 4 bottom). The diagram uses 514.
inline constexpr uint16_t kCentreCentre = 514;

// Draws Q with the selected pen and brush, then the text fitted inside it.
void DessineCadre(TCanvas& DC, const TRect& Q, const std::string& texte, uint16_t alignement);
// Writes texte in one line in Q shrunk by 2, with the template font shrunk
// one unit at a time until the text fills at most Remplissage of each side.
void EcritDansCadre(TCanvas& DC, const TRect& Q, const std::string& texte, uint16_t alignement);

class TFile;
class TMetafile;

// One link of the diagram: the entries of De's interface or implementation
// list that name Vers.
struct DiagramLink {
  const TFile* De = nullptr;
  UseKind Genre = UseKind::Interface;
  const TFile* Vers = nullptr;
};

// The colour links are drawn in when they are shown apart (a cycle chosen
// in the desktop window).
inline constexpr TColor kCouleurLienSurligne = RGB(255, 0, 0);

// The diagram area the window lays the table out on.
inline constexpr TRect kZoneDiagramme{0, 0, 2700, 2000};
// Lays out the loaded table over kZoneDiagramme and records its drawing into
// mf (emptied first), sized to the area the layout returns plus one unit on
// the right and bottom; returns that area.
// Nothing is drawn when no project is loaded. The links of surlignes, when
// given, are drawn once more over the finished drawing, in
// kCouleurLienSurligne and a little thicker; the records before them are
// those of the drawing without them. A link the drawing leaves out (a
// simplification mark) stays out.
TRect ComposeDiagramme(TMetafile& mf, const std::vector<DiagramLink>* surlignes = nullptr);

// Where a document being generated receives each unit as its label is
// drawn. GenerationWord is set while a document is generated; the sink is
// set by the document generator.
class TDocumentationSink {
 public:
  virtual ~TDocumentationSink() = default;
  virtual void AjouteUnite(const std::string& Nom, const std::string& Image, const std::string& NomComplet) = 0;
};
extern bool GenerationWord;
extern TDocumentationSink* GenerateurWord;

}  // namespace quillmap
