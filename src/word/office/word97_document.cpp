// The document, and what hangs from it: styles and fonts, picture shapes,
// tables of contents, sections with their page setup and columns, the
// attached template, saving.

#include "word/office/word97.h"
#include "word/office/writer_document.h"
#include "word/office/writer_pictures.h"

namespace quillmap::office {

namespace text = css::text;
using css::beans::XPropertySet;

namespace {

using Session = std::shared_ptr<TOfficeSession>;
using Document = std::shared_ptr<TWriterDocument>;

TVariant Objet(std::shared_ptr<TObjetGenerique> o) { return TVariant(std::shared_ptr<TDispatch>(std::move(o))); }

constexpr int32_t kStyleParagraphe = 1, kStyleCaracteres = 2;

TVariant Font(const Session& session, const Reference<XPropertySet>& style) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclarePropriete(
      "Name", [style] { return TVariant(Cp1252(ProprieteDe<OUString>(style, "CharFontName"))); },
      [style](const TVariant& v) { style->setPropertyValue("CharFontName", Any(Ou(v.Texte()))); });
  o->DeclarePropriete(
      "Size", [style] { return TVariant(ProprieteDe<float>(style, "CharHeight")); },
      [style](const TVariant& v) { style->setPropertyValue("CharHeight", Any(v.Reel())); });
  return Objet(o);
}

TVariant Style(const Session& session, const std::string& nom, int32_t type, const Reference<XPropertySet>& style) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclarePropriete("NameLocal", [nom] { return TVariant(nom); });
  o->DeclarePropriete("Type", [type] { return TVariant(type); });
  o->DeclarePropriete("Font", [session, style] { return Font(session, style); });
  return Objet(o);
}

TVariant Styles(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode("Add", {"Name", "Type"}, [session, document](const TParametres& p) {
    const std::string nom = p.Exige(0).Texte();
    const int32_t type = p.Entier(1, kStyleParagraphe);
    if (type != kStyleParagraphe && type != kStyleCaracteres) {
      throw AutomationError("The style type " + std::to_string(type) + " is not available.");
    }
    return Style(session, nom, type, document->AjouteStyle(Ou(nom), type == kStyleCaracteres));
  });
  return Objet(o);
}

TVariant Shape(const Session& session, const std::shared_ptr<TImage>& image) {
  auto o = std::make_shared<TObjetGenerique>(session);
  auto longueur = [&](const char* nom, double (TImage::*lit)() const, void (TImage::*ecrit)(double)) {
    o->DeclarePropriete(
        nom, [image, lit] { return TVariant(float(((*image).*lit)())); },
        [image, ecrit](const TVariant& v) { ((*image).*ecrit)(v.Reel()); });
  };
  longueur("Width", &TImage::Largeur, &TImage::DefinitLargeur);
  longueur("Height", &TImage::Hauteur, &TImage::DefinitHauteur);
  longueur("Left", &TImage::Gauche, &TImage::DefinitGauche);
  longueur("Top", &TImage::Haut, &TImage::DefinitHaut);
  o->DeclarePropriete(
      "LockAspectRatio", [image] { return TVariant(int32_t(image->ProportionsFixes() ? -1 : 0)); },
      [image](const TVariant& v) { image->FixeProportions(v.Booleen()); });
  o->DeclarePropriete(
      "LockAnchor", [image] { return TVariant(int32_t(image->AncreFixe() ? -1 : 0)); },
      [image](const TVariant& v) { image->FixeAncre(v.Booleen()); });
  return Objet(o);
}

TVariant Shapes(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode(
      "AddPicture", {"FileName", "LinkToFile", "SaveWithDocument", "Left", "Top", "Width", "Height", "Anchor"},
      [session, document](const TParametres& p) {
        if (p.Booleen(1, false)) throw AutomationError("Linked pictures are not available.");
        // Anchored to the paragraph of the range given, else of the
        // selection.
        TextRange ancre = document->Selection();
        if (p.Donne(7)) {
          const int32_t debut = Lit(p.Exige(7), "Start").Entier();
          ancre = document->Plage(debut, debut);
        }
        std::shared_ptr<TImage> image = document->InsereImage(p.Exige(0).Texte(), ancre, false);
        if (p.Donne(3)) image->DefinitGauche(p.Reel(3, 0));
        if (p.Donne(4)) image->DefinitHaut(p.Reel(4, 0));
        if (p.Donne(5)) image->DefinitLargeur(p.Reel(5, 0));
        if (p.Donne(6)) image->DefinitHauteur(p.Reel(6, 0));
        return Shape(session, image);
      });
  return Objet(o);
}

TVariant TablesOfContents(const Session& session, const Document& document) {
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclareMethode("Add",
                    {"Range", "UseHeadingStyles", "UpperHeadingLevel", "LowerHeadingLevel", "UseFields", "TableID",
                     "RightAlignPageNumbers", "IncludePageNumbers", "AddedStyles"},
                    [document](const TParametres& p) {
                      // The table is made from the headings, page numbers at
                      // the right: what Writer's table is.
                      if (!p.Booleen(1, true) || p.Booleen(4, false) || !p.Booleen(6, true) || !p.Booleen(7, true) ||
                          p.Donne(5) || p.Donne(8)) {
                        throw AutomationError("Only tables of headings with page numbers at the right are available.");
                      }
                      const int32_t debut = Lit(p.Exige(0), "Start").Entier();
                      const int32_t fin = Lit(p.Exige(0), "End").Entier();
                      document->TableDesMatieres(document->Plage(debut, fin), p.Entier(2, 1), p.Entier(3, 9), false);
                      return TVariant();
                    });
  return Objet(o);
}

// The columns of a page setup: those of the section at point, or of a
// section made over plage at the first call that needs them.
TVariant TextColumns(const Session& session, const Document& document, const TextRange& point,
                     const TextRange& plage) {
  auto o = std::make_shared<TObjetGenerique>(session);
  auto porteur = std::make_shared<Reference<XPropertySet>>();
  auto colonnes = [document, point, plage, porteur]() {
    if (!porteur->is()) *porteur = plage.is() ? document->ColonnesDe(plage, plage) : document->ColonnesEn(point);
    return *porteur;
  };
  o->DeclareMethode("SetCount", {"NumColumns"}, [document, colonnes](const TParametres& p) {
    TWriterDocument::DefinitColonnes(colonnes(), p.Exige(0).Entier());
    return TVariant();
  });
  o->DeclarePropriete("Count", [colonnes] { return TVariant(TWriterDocument::NombreDeColonnes(colonnes())); });
  o->DeclarePropriete(
      "EvenlySpaced", [] { return TVariant(int32_t(-1)); },
      [colonnes](const TVariant& v) {
        if (!v.Booleen()) throw AutomationError("Columns of different widths are not available.");
        TWriterDocument::EspaceColonnesEgalement(colonnes());
      });
  o->DeclarePropriete(
      "LineBetween", [colonnes] { return TVariant(int32_t(TWriterDocument::LigneEntreColonnes(colonnes()) ? -1 : 0)); },
      [colonnes](const TVariant& v) { TWriterDocument::LigneEntreColonnes(colonnes(), v.Booleen()); });
  o->DeclareMethode("Item", {"Index"}, [session, document, colonnes](const TParametres& p) {
    const int32_t index = p.Exige(0).Entier() - 1;
    auto c = std::make_shared<TObjetGenerique>(session);
    c->DeclarePropriete("Width", [document, colonnes, index] {
      return TVariant(float(document->LargeurColonne(colonnes(), index)));
    });
    return Objet(c);
  });
  return Objet(o);
}

}  // namespace

TVariant PageSetup97(const Session& session, const Document& document, const TextRange& point,
                     const TextRange& plage) {
  auto o = std::make_shared<TObjetGenerique>(session);
  // The margins, in the word processor's terms.
  auto marge = [&](const char* nom, double TMarges::*champ) {
    o->DeclarePropriete(
        nom, [document, champ] { return TVariant(float(document->Marges().*champ)); },
        [document, champ](const TVariant& v) {
          TMarges m = document->Marges();
          m.*champ = v.Reel();
          document->DefinitMarges(m);
        });
  };
  marge("TopMargin", &TMarges::Haut);
  marge("BottomMargin", &TMarges::Bas);
  marge("LeftMargin", &TMarges::Gauche);
  marge("RightMargin", &TMarges::Droite);
  marge("Gutter", &TMarges::Reliure);
  marge("HeaderDistance", &TMarges::EnTete);
  marge("FooterDistance", &TMarges::PiedDePage);
  o->DeclarePropriete(
      "Orientation", [document] { return TVariant(int32_t(document->Paysage() ? 1 : 0)); },
      [document](const TVariant& v) { document->DefinitPaysage(v.Entier() == 1); });
  o->DeclarePropriete(
      "PageWidth", [document] { return TVariant(float(document->LargeurPage())); },
      [document](const TVariant& v) { document->DefinitTaillePage(v.Reel(), document->HauteurPage()); });
  o->DeclarePropriete(
      "PageHeight", [document] { return TVariant(float(document->HauteurPage())); },
      [document](const TVariant& v) { document->DefinitTaillePage(document->LargeurPage(), v.Reel()); });
  o->DeclarePropriete("TextColumns",
                      [session, document, point, plage] { return TextColumns(session, document, point, plage); });
  return Objet(o);
}

TVariant Sections97(const Session& session, const Document& document, const TextRange& point) {
  // The section at point stands for the whole collection: its first.
  auto section = [session, document, point] {
    auto s = std::make_shared<TObjetGenerique>(session);
    s->DeclarePropriete("PageSetup", [session, document, point] {
      return PageSetup97(session, document, point, TextRange());
    });
    return Objet(s);
  };
  auto o = std::make_shared<TObjetGenerique>(session);
  o->DeclarePropriete("First", section);
  o->DeclareMethode("Item", {"Index"}, [section](const TParametres& p) {
    if (p.Exige(0).Entier() != 1) throw AutomationError("Only the first section is available.");
    return section();
  });
  return Objet(o);
}

TDocument97::TDocument97(std::shared_ptr<TOfficeSession> session, std::shared_ptr<TWriterDocument> document)
    : TObjetOffice(session), document_(document) {
  const Document& d = document_;
  DeclareMethode("Activate", {}, [session, d](const TParametres&) {
    if (!d->Ouvert()) throw AutomationError("The document has been closed.");
    session->Active(d);
    return TVariant();
  });
  DeclarePropriete("AttachedTemplate", [session, d] {
    auto t = std::make_shared<TObjetGenerique>(session);
    t->DeclarePropriete("LanguageID", nullptr, [d](const TVariant& v) { d->LangueDuModele(v.Entier()); });
    return Objet(t);
  });
  DeclarePropriete("Styles", [session, d] { return Styles(session, d); });
  DeclarePropriete("Shapes", [session, d] { return Shapes(session, d); });
  DeclarePropriete("TablesOfContents", [session, d] { return TablesOfContents(session, d); });
  DeclarePropriete("Content", [session, d] {
    Reference<text::XTextCursor> tout = d->Corps()->createTextCursor();
    tout->gotoStart(false);
    tout->gotoEnd(true);
    auto r = Range97(session, d, tout);
    // The word processor counts the last paragraph's end in the content.
    auto contenu = std::make_shared<TObjetGenerique>(session);
    contenu->DeclarePropriete("Start", [] { return TVariant(int32_t(0)); });
    contenu->DeclarePropriete("End", [d] { return TVariant(d->Fin() + 1); });
    contenu->DeclarePropriete("PageSetup", [r] { return quillmap::Lit(r, "PageSetup"); });
    contenu->DeclarePropriete("Paragraphs", [r] { return quillmap::Lit(r, "Paragraphs"); });
    return Objet(contenu);
  });
  DeclareMethode("Range", {"Start", "End"}, [session, d](const TParametres& p) {
    const int32_t debut = p.Entier(0, 0);
    return Range97(session, d, d->Plage(debut, p.Entier(1, p.Donne(0) ? debut : d->Fin())));
  });
  DeclarePropriete("Sections", [session, d] {
    Reference<text::XTextCursor> debut = d->Corps()->createTextCursor();
    debut->gotoStart(false);
    return Sections97(session, d, debut);
  });
  DeclareMethode("SaveAs",
                 {"FileName", "FileFormat", "LockComments", "Password", "AddToRecentFiles", "WritePassword",
                  "ReadOnlyRecommended", "EmbedTrueTypeFonts", "SaveNativePictureFormat", "SaveFormsData",
                  "SaveAsAOCELetter"},
                 [d](const TParametres& p) {
                   if (!p.Texte(3).empty() || !p.Texte(5).empty()) {
                     throw AutomationError("Documents protected by a password are not available.");
                   }
                   const std::string nom = p.Exige(0).Texte();
                   d->EnregistreSous(nom, FormatPour(nom, p.Entier(1, 0)));
                   return TVariant();
                 });
}

}  // namespace quillmap::office
