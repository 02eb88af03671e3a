#include "word/office/writer_pictures.h"

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/io/SequenceInputStream.hpp>
#include <com/sun/star/text/HoriOrientation.hpp>
#include <com/sun/star/text/RelOrientation.hpp>
#include <com/sun/star/text/TextContentAnchorType.hpp>
#include <com/sun/star/text/VertOrientation.hpp>
#include <com/sun/star/text/WrapTextMode.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>

#include <cerrno>

#include "platform/errors.h"
#include "platform/files.h"
#include "word/automation.h"
#include "word/office/office_session.h"
#include "word/office/word_texts.h"
#include "word/office/writer_document.h"
#include "word/office/program_services.h"

namespace quillmap::office {

namespace text = css::text;
using css::beans::XPropertySet;

TImage::TImage(Reference<text::XTextContent> objet, double largeurOrigine, double hauteurOrigine, bool enLigne)
    : objet_(std::move(objet)), largeurOrigine_(largeurOrigine), hauteurOrigine_(hauteurOrigine), enLigne_(enLigne) {}

double TImage::Largeur() const { return PointsDeCentiemes(ProprieteDe<int32_t>(objet_, "Width")); }
double TImage::Hauteur() const { return PointsDeCentiemes(ProprieteDe<int32_t>(objet_, "Height")); }

void TImage::Taille(double largeur, double hauteur) {
  css::awt::Size taille(std::max(CentiemesMm(largeur), 1), std::max(CentiemesMm(hauteur), 1));
  DefinitPropriete(objet_, "Size", Any(taille));
}

void TImage::DefinitLargeur(double points) {
  const double l = Largeur();
  Taille(points, proportionsFixes_ && l > 0 ? Hauteur() * points / l : Hauteur());
}

void TImage::DefinitHauteur(double points) {
  const double h = Hauteur();
  Taille(proportionsFixes_ && h > 0 ? Largeur() * points / h : Largeur(), points);
}

double TImage::Gauche() const {
  if (enLigne_) return 0;
  return PointsDeCentiemes(ProprieteDe<int32_t>(objet_, "HoriOrientPosition"));
}

double TImage::Haut() const {
  if (enLigne_) return 0;
  return PointsDeCentiemes(ProprieteDe<int32_t>(objet_, "VertOrientPosition"));
}

void TImage::DefinitGauche(double points) {
  if (enLigne_) return;
  DefinitPropriete(objet_, "HoriOrient", Any(text::HoriOrientation::NONE));
  DefinitPropriete(objet_, "HoriOrientRelation", Any(text::RelOrientation::PAGE_PRINT_AREA));
  DefinitPropriete(objet_, "HoriOrientPosition", Any(CentiemesMm(points)));
}

void TImage::DefinitHaut(double points) {
  if (enLigne_) return;
  DefinitPropriete(objet_, "VertOrient", Any(text::VertOrientation::NONE));
  DefinitPropriete(objet_, "VertOrientRelation", Any(text::RelOrientation::PAGE_PRINT_AREA));
  DefinitPropriete(objet_, "VertOrientPosition", Any(CentiemesMm(points)));
}

// ---------------------------------------------------------------------------
// In the document

std::shared_ptr<TImage> TWriterDocument::InsereImage(const std::string& chemin,
                                                     const TextRange& ancre, bool enLigne) {
  std::optional<std::string> octets;
  try {
    octets = LitFichier(Programme().NomSysteme(chemin));
  } catch (const IoError& e) {
    throw AutomationError(e.what());
  }
  if (!octets) throw AutomationError(SystemErrorMessage("Cannot read the picture", Programme().NomSysteme(chemin), ENOENT));
  return InsereImage(*octets, chemin, ancre, enLigne);
}

std::shared_ptr<TImage> TWriterDocument::InsereImage(const std::string& octets, const std::string& nom,
                                                     const TextRange& ancre, bool enLigne) {
  VerifieOuvert();
  // The bytes go to the office in one piece, which reads them there.
  Sequence<sal_Int8> donnees(reinterpret_cast<const sal_Int8*>(octets.data()), sal_Int32(octets.size()));
  Reference<css::io::XInputStream> flux(
      css::io::SequenceInputStream::createStreamFromSequence(session_.Contexte(), donnees), UNO_QUERY_THROW);
  Reference<css::graphic::XGraphicProvider> fournisseur = css::graphic::GraphicProvider::create(session_.Contexte());
  Reference<css::graphic::XGraphic> graphique;
  try {
    graphique = fournisseur->queryGraphic(Valeurs({{"InputStream", Any(flux)}}));
  } catch (const css::uno::Exception&) {
    // Said below.
  }
  if (!graphique.is()) throw AutomationError("Cannot read the picture " + Programme().NomSysteme(nom) + ": not a picture format");
  return Place(graphique, nom, ancre, enLigne);
}

std::shared_ptr<TImage> TWriterDocument::Place(const Reference<css::uno::XInterface>& graphique, const std::string&,
                                               const TextRange& ancre, bool enLigne) {
  // Its size as the picture states it (an EMF's frame, a bitmap's
  // resolution); a picture without one is taken at 96 DPI.
  css::awt::Size taille = ProprieteDe<css::awt::Size>(graphique, "Size100thMM");
  if (taille.Width <= 0 || taille.Height <= 0) {
    const css::awt::Size pixels = ProprieteDe<css::awt::Size>(graphique, "SizePixel");
    taille = css::awt::Size(pixels.Width * 2540 / 96, pixels.Height * 2540 / 96);
  }
  Reference<text::XTextContent> objet(Fabrique()->createInstance("com.sun.star.text.TextGraphicObject"),
                                      UNO_QUERY_THROW);
  Reference<XPropertySet> p(objet, UNO_QUERY_THROW);
  p->setPropertyValue("Graphic", Any(graphique));
  p->setPropertyValue("Size", Any(taille));
  if (enLigne) {
    p->setPropertyValue("AnchorType", Any(text::TextContentAnchorType_AS_CHARACTER));
    p->setPropertyValue("VertOrient", Any(text::VertOrientation::LINE_CENTER));
    Reference<text::XTextCursor> s = Selection();
    if (!s->isCollapsed()) {
      Invalide();
      s->setString(OUString());
    }
    s->getText()->insertTextContent(TextRange(s), objet, false);
    if (!pied_) Allonge(1);
  } else {
    // Out of the text flow, in front of the paragraph's top left; the text
    // goes on below it.
    p->setPropertyValue("AnchorType", Any(text::TextContentAnchorType_AT_PARAGRAPH));
    p->setPropertyValue("TextWrap", Any(text::WrapTextMode_NONE));
    p->setPropertyValue("HoriOrient", Any(text::HoriOrientation::NONE));
    p->setPropertyValue("HoriOrientRelation", Any(text::RelOrientation::PRINT_AREA));
    p->setPropertyValue("HoriOrientPosition", Any(sal_Int32(0)));
    p->setPropertyValue("VertOrient", Any(text::VertOrientation::NONE));
    p->setPropertyValue("VertOrientRelation", Any(text::RelOrientation::PRINT_AREA));
    p->setPropertyValue("VertOrientPosition", Any(sal_Int32(0)));
    Reference<text::XTextCursor> c = ancre->getText()->createTextCursorByRange(ancre->getStart());
    ancre->getText()->insertTextContent(TextRange(c), objet, false);
  }
  auto image = std::make_shared<TImage>(objet, PointsDeCentiemes(taille.Width), PointsDeCentiemes(taille.Height),
                                        enLigne);
  images_.push_back(image);
  return image;
}

std::shared_ptr<TImage> TWriterDocument::ImageSelectionnee() {
  Reference<text::XTextCursor> paragraphe = Paragraphe(Selection()->getStart());
  Reference<text::XTextRangeCompare> compare(paragraphe->getText(), UNO_QUERY_THROW);
  for (auto it = images_.rbegin(); it != images_.rend(); ++it) {
    Reference<text::XTextRange> ancre = (*it)->Objet()->getAnchor();
    try {
      if (compare->compareRegionStarts(paragraphe->getStart(), ancre) >= 0 &&
          compare->compareRegionEnds(ancre, paragraphe->getEnd()) >= 0) {
        return *it;
      }
    } catch (const css::lang::IllegalArgumentException&) {
      // Anchored in another text.
    }
  }
  throw AutomationError("No picture is selected.");
}

}  // namespace quillmap::office
