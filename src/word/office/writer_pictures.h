#pragma once
// A picture placed in a Writer document, with what the word processor keeps
// of a picture: its size, its position, whether its proportions are locked,
// and the size it came with (its scale is measured against that one).
// Sizes and positions in points. A locked picture keeps its proportions by
// computing the other side at each change of one: Writer's own tie between
// the two is not saved faithfully in every format.

#include <com/sun/star/text/XTextContent.hpp>

#include "word/office/uno_util.h"

namespace quillmap::office {

class TImage {
 public:
  TImage(Reference<css::text::XTextContent> objet, double largeurOrigine, double hauteurOrigine, bool enLigne);

  Reference<css::text::XTextContent> Objet() const { return objet_; }
  bool EnLigne() const { return enLigne_; }
  double LargeurOrigine() const { return largeurOrigine_; }
  double HauteurOrigine() const { return hauteurOrigine_; }

  double Largeur() const;
  double Hauteur() const;
  void DefinitLargeur(double points);
  void DefinitHauteur(double points);
  bool ProportionsFixes() const { return proportionsFixes_; }
  void FixeProportions(bool fixes) { proportionsFixes_ = fixes; }
  bool AncreFixe() const { return ancreFixe_; }
  void FixeAncre(bool fixe) { ancreFixe_ = fixe; }
  // From the top left of the text area of the page (a picture in the text
  // flow moves with its paragraph and has none).
  double Gauche() const;
  double Haut() const;
  void DefinitGauche(double points);
  void DefinitHaut(double points);

 private:
  void Taille(double largeur, double hauteur);

  Reference<css::text::XTextContent> objet_;
  double largeurOrigine_;
  double hauteurOrigine_;
  bool enLigne_;
  bool proportionsFixes_ = false;
  bool ancreFixe_ = false;
};

}  // namespace quillmap::office
