// The page, its columns, its footer, the table of contents, the styles and
// the saving of a TWriterDocument.

#include <com/sun/star/awt/Size.hpp>
#include <com/sun/star/beans/Property.hpp>
#include <com/sun/star/beans/PropertyAttribute.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/NumberingType.hpp>
#include <com/sun/star/style/TabAlign.hpp>
#include <com/sun/star/style/TabStop.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/ColumnSeparatorStyle.hpp>
#include <com/sun/star/text/PageNumberType.hpp>
#include <com/sun/star/text/TextColumn.hpp>
#include <com/sun/star/text/XDocumentIndex.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextColumns.hpp>
#include <com/sun/star/text/XTextSection.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/util/XRefreshable.hpp>
#include <com/sun/star/view/XRenderable.hpp>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/errors.h"
#include "platform/files.h"
#include "word/automation.h"
#include "word/office/word_texts.h"
#include "word/office/writer_document.h"
#include "word/office/program_services.h"

namespace quillmap::office {

namespace text = css::text;
using css::beans::XPropertySet;

namespace {

// The word processor's default space between columns: 1.27 cm.
constexpr int32_t kEspaceColonnes = 1270;

Reference<css::container::XNameContainer> Famille(const Reference<text::XTextDocument>& modele, const char* nom) {
  Reference<css::style::XStyleFamiliesSupplier> f(modele, UNO_QUERY_THROW);
  return Reference<css::container::XNameContainer>(f->getStyleFamilies()->getByName(OUString::createFromAscii(nom)),
                                                   UNO_QUERY_THROW);
}

Reference<text::XTextColumns> Colonnes(const Reference<XPropertySet>& porteur) {
  return Reference<text::XTextColumns>(porteur->getPropertyValue("TextColumns"), UNO_QUERY_THROW);
}

}  // namespace

// ---------------------------------------------------------------------------
// Styles

Reference<XPropertySet> TWriterDocument::AjouteStyle(const OUString& nom, bool caracteres) {
  VerifieOuvert();
  auto famille = Famille(modele_, caracteres ? "CharacterStyles" : "ParagraphStyles");
  if (famille->hasByName(nom)) throw AutomationError("A style named " + Utf8(nom) + " already exists.");
  Reference<XPropertySet> style(
      Fabrique()->createInstance(caracteres ? "com.sun.star.style.CharacterStyle" : "com.sun.star.style.ParagraphStyle"),
      UNO_QUERY_THROW);
  famille->insertByName(nom, Any(style));
  return style;
}

Reference<XPropertySet> TWriterDocument::Style(const OUString& nom, bool caracteres) const {
  VerifieOuvert();
  auto famille = Famille(modele_, caracteres ? "CharacterStyles" : "ParagraphStyles");
  if (!famille->hasByName(nom)) throw AutomationError("The style " + Utf8(nom) + " does not exist.");
  return Reference<XPropertySet>(famille->getByName(nom), UNO_QUERY_THROW);
}

OUString TWriterDocument::StyleIntegre(int32_t numero) {
  if (numero == -1) return "Standard";
  if (numero <= -2 && numero >= -10) return "Heading " + OUString::number(-1 - numero);
  return {};
}

OUString TWriterDocument::StyleIntegre(const OUString& nom) {
  if (nom.equalsIgnoreAsciiCase("Normal")) return "Standard";
  for (const char* prefixe : {"Titre ", "Heading "}) {
    OUString reste;
    if (nom.startsWithIgnoreAsciiCase(OUString::createFromAscii(prefixe), &reste)) {
      const sal_Int32 n = reste.toInt32();
      if (n >= 1 && n <= 9 && reste == OUString::number(n)) return "Heading " + OUString::number(n);
    }
  }
  return {};
}

void TWriterDocument::LangueDuModele(int32_t langue) {
  // What the document's styles hold, which every paragraph inherits.
  Style("Standard", false)->setPropertyValue("CharLocale", Any(LocaleDe(langue)));
}

// ---------------------------------------------------------------------------
// The page

Reference<XPropertySet> TWriterDocument::StyleDePage() {
  VerifieOuvert();
  return pages_.front();
}

namespace {
OUString NomDeStyle(const Reference<XPropertySet>& style) {
  return Reference<css::container::XNamed>(style, UNO_QUERY_THROW)->getName();
}
}  // namespace

Reference<XPropertySet> TWriterDocument::StyleDePageEn(const TextRange& point) {
  // From the text, not from the pages: Writer tells the page style of a
  // point by the page its paragraph was last laid out on, which, while the
  // document is locked, is whatever page was last made.
  Reference<text::XTextRangeCompare> compare(Corps(), UNO_QUERY_THROW);
  for (size_t i = debutsDePages_.size(); i-- > 0;) {
    try {
      if (compare->compareRegionStarts(DebutDePage(i), point) >= 0) return pages_[i + 1];
    } catch (const css::lang::IllegalArgumentException&) {
      // A point outside the main text: the first page's.
      break;
    }
  }
  return pages_.front();
}

Reference<text::XTextRange> TWriterDocument::DebutDePage(size_t i) {
  // Text typed at the start of that paragraph splits it, and the page style
  // may go with either part: it is looked for in the paragraphs around.
  const OUString nom = NomDeStyle(pages_[i + 1]);
  Reference<text::XTextCursor>& debut = debutsDePages_[i];
  Reference<text::XParagraphCursor> p(debut, UNO_QUERY_THROW);
  p->gotoStartOfParagraph(false);
  auto porte = [&] { return ProprieteDe<OUString>(debut, "PageDescName") == nom; };
  if (porte()) return TextRange(debut);
  Reference<text::XTextCursor> ici = Corps()->createTextCursorByRange(debut->getStart());
  for (int pas : {1, -1}) {
    debut->gotoRange(ici->getStart(), false);
    for (int n = 0; n < 3; ++n) {
      if (!(pas > 0 ? p->gotoNextParagraph(false) : p->gotoPreviousParagraph(false))) break;
      if (porte()) return TextRange(debut);
    }
  }
  debut->gotoRange(ici->getStart(), false);
  return TextRange(debut);
}

double TWriterDocument::LargeurPage() { return PointsDeCentiemes(ProprieteDe<int32_t>(StyleDePage(), "Width")); }
double TWriterDocument::HauteurPage() { return PointsDeCentiemes(ProprieteDe<int32_t>(StyleDePage(), "Height")); }

void TWriterDocument::DefinitTaillePage(double largeur, double hauteur) {
  // The word processor's page setup of the whole document: every page
  // style the document uses.
  for (const auto& page : pages_) {
    page->setPropertyValue("Size", Any(css::awt::Size(CentiemesMm(largeur), CentiemesMm(hauteur))));
    page->setPropertyValue("IsLandscape", Any(largeur > hauteur));
  }
  RecomposePied();
}

bool TWriterDocument::Paysage() { return LargeurPage() > HauteurPage(); }

void TWriterDocument::DefinitPaysage(bool paysage) {
  const double l = LargeurPage();
  const double h = HauteurPage();
  if ((l > h) != paysage) {
    DefinitTaillePage(h, l);
  } else {
    for (const auto& page : pages_) page->setPropertyValue("IsLandscape", Any(paysage));
  }
}

double TWriterDocument::LargeurTexte() {
  Reference<XPropertySet> page = StyleDePage();
  return PointsDeCentiemes(ProprieteDe<int32_t>(page, "Width") - ProprieteDe<int32_t>(page, "LeftMargin") -
                           ProprieteDe<int32_t>(page, "RightMargin") - ProprieteDe<int32_t>(page, "GutterMargin"));
}

void TWriterDocument::DefinitMarges(const TMarges& marges) {
  marges_ = marges;
  AppliqueMarges();
}

void TWriterDocument::AppliqueMarges() {
  // The word processor measures the bottom margin from the edge to the text
  // and puts the footer inside it; Writer puts the footer above its bottom
  // margin. So Writer's margin is the footer's distance and the footer
  // fills the rest of the word processor's margin, growing into the text
  // only when it needs more, as the word processor's does.
  for (const auto& page : pages_) {
    page->setPropertyValue("TopMargin", Any(CentiemesMm(marges_.Haut)));
    page->setPropertyValue("LeftMargin", Any(CentiemesMm(marges_.Gauche)));
    page->setPropertyValue("RightMargin", Any(CentiemesMm(marges_.Droite)));
    page->setPropertyValue("GutterMargin", Any(CentiemesMm(marges_.Reliure)));
    if (piedActif_) {
      page->setPropertyValue("FooterIsOn", Any(true));
      page->setPropertyValue("FooterIsDynamicHeight", Any(true));
      page->setPropertyValue("FooterBodyDistance", Any(sal_Int32(0)));
      page->setPropertyValue("BottomMargin", Any(CentiemesMm(marges_.PiedDePage)));
      page->setPropertyValue("FooterHeight", Any(std::max(CentiemesMm(marges_.Bas - marges_.PiedDePage), 50)));
    } else {
      page->setPropertyValue("BottomMargin", Any(CentiemesMm(marges_.Bas)));
    }
  }
  RecomposePied();
}

// ---------------------------------------------------------------------------
// Columns

Reference<XPropertySet> TWriterDocument::ColonnesEn(const TextRange& point) {
  VerifieOuvert();
  Reference<text::XTextCursor> c = Corps()->createTextCursorByRange(point->getStart());
  Reference<XPropertySet> section(ProprieteDe<Reference<text::XTextSection>>(c, "TextSection"), UNO_QUERY);
  return section.is() ? section : StyleDePageEn(c);
}

Reference<XPropertySet> TWriterDocument::ColonnesDe(const TextRange& de, const TextRange& a) {
  VerifieOuvert();
  Reference<text::XTextCursor> c = Corps()->createTextCursorByRange(de->getStart());
  Reference<text::XParagraphCursor> p(c, UNO_QUERY_THROW);
  p->gotoStartOfParagraph(false);
  Reference<text::XTextCursor> avant = Corps()->createTextCursorByRange(c->getStart());
  const bool premier = !Reference<text::XParagraphCursor>(avant, UNO_QUERY_THROW)->gotoPreviousParagraph(false);
  const auto saut = ProprieteDe<css::style::BreakType>(c, "BreakType");
  const bool nouvellePage = saut == css::style::BreakType_PAGE_BEFORE || saut == css::style::BreakType_PAGE_BOTH ||
                            !ProprieteDe<OUString>(c, "PageDescName").isEmpty();
  c->gotoRange(a->getEnd(), true);
  p->gotoEndOfParagraph(true);
  Reference<text::XTextCursor> apres = Corps()->createTextCursorByRange(c->getEnd());
  const bool dernier = !Reference<text::XParagraphCursor>(apres, UNO_QUERY_THROW)->gotoNextParagraph(false);
  if (premier && dernier) return StyleDePage();
  if (nouvellePage && dernier) {
    // From a new page to the end: the word processor's section that starts
    // on a new page, which is Writer's change of page style. Its columns
    // are those of the pages from there on, as every reader of the saved
    // document finds them.
    Reference<XPropertySet> actuelle = StyleDePageEn(c);
    // By name: Writer may hand out a new object for a style at each ask.
    if (NomDeStyle(actuelle) != NomDeStyle(pages_.front())) return actuelle;
    return NouveauStyleDePage(Reference<text::XTextCursor>(Corps()->createTextCursorByRange(c->getStart())));
  }
  // Elsewhere the word processor's section is Writer's text section. One
  // that starts there already is taken.
  Reference<text::XTextSection> existante = ProprieteDe<Reference<text::XTextSection>>(c, "TextSection");
  if (existante.is()) {
    Reference<text::XTextRangeCompare> compare(Corps(), UNO_QUERY_THROW);
    if (compare->compareRegionStarts(existante->getAnchor(), TextRange(c)) == 0) {
      return Reference<XPropertySet>(existante, UNO_QUERY_THROW);
    }
  }
  Reference<text::XTextContent> section(Fabrique()->createInstance("com.sun.star.text.TextSection"), UNO_QUERY_THROW);
  Corps()->insertTextContent(TextRange(c), section, true);
  Invalide();
  return Reference<XPropertySet>(section, UNO_QUERY_THROW);
}

Reference<XPropertySet> TWriterDocument::NouveauStyleDePage(const Reference<text::XTextCursor>& debut) {
  // A copy of the first page style, which the pages from debut on take.
  auto famille = Famille(modele_, "PageStyles");
  OUString nom;
  for (int i = int(pages_.size()); famille->hasByName(nom = "Quillmap " + OUString::number(i)); ++i) {
  }
  Reference<XPropertySet> page(Fabrique()->createInstance("com.sun.star.style.PageStyle"), UNO_QUERY_THROW);
  famille->insertByName(nom, Any(page));
  const Reference<XPropertySet>& modele = pages_.front();
  for (const css::beans::Property& propriete : modele->getPropertySetInfo()->getProperties()) {
    // What a page style holds of its own: not its name, its successor (the
    // copy follows itself) nor its texts.
    if ((propriete.Attributes & css::beans::PropertyAttribute::READONLY) != 0 ||
        propriete.Type.getTypeClass() == css::uno::TypeClass_INTERFACE || propriete.Name == "FollowStyle" ||
        propriete.Name == "DisplayName" || propriete.Name == "FirstIsShared" || propriete.Name == "Hidden") {
      continue;
    }
    try {
      page->setPropertyValue(propriete.Name, modele->getPropertyValue(propriete.Name));
    } catch (const css::uno::Exception&) {
      // A property the new style does not take: it keeps its default.
    }
  }
  DefinitPropriete(debut, "PageDescName", Any(nom));
  pages_.push_back(page);
  debutsDePages_.push_back(Corps()->createTextCursorByRange(debut->getStart()));
  AppliqueMarges();
  return page;
}

int32_t TWriterDocument::NombreDeColonnes(const Reference<XPropertySet>& porteur) {
  // Writer says 0 where no columns were ever set: one column.
  return std::max<int32_t>(1, Colonnes(porteur)->getColumnCount());
}

void TWriterDocument::DefinitColonnes(const Reference<XPropertySet>& porteur, int32_t n) {
  if (n < 1 || n > 45) throw AutomationError("Invalid number of columns " + std::to_string(n) + ".");
  Reference<text::XTextColumns> colonnes = Colonnes(porteur);
  colonnes->setColumnCount(sal_Int16(n));
  Reference<XPropertySet>(colonnes, UNO_QUERY_THROW)->setPropertyValue("AutomaticDistance", Any(kEspaceColonnes));
  porteur->setPropertyValue("TextColumns", Any(colonnes));
}

void TWriterDocument::EspaceColonnesEgalement(const Reference<XPropertySet>& porteur) {
  DefinitColonnes(porteur, NombreDeColonnes(porteur));
}

void TWriterDocument::LigneEntreColonnes(const Reference<XPropertySet>& porteur, bool ligne) {
  // A line that is only "on" has no width and style, and is drawn by no one.
  Reference<text::XTextColumns> colonnes = Colonnes(porteur);
  Reference<XPropertySet> p(colonnes, UNO_QUERY_THROW);
  p->setPropertyValue("SeparatorLineIsOn", Any(ligne));
  if (ligne) {
    p->setPropertyValue("SeparatorLineStyle", Any(text::ColumnSeparatorStyle::SOLID));
    p->setPropertyValue("SeparatorLineWidth", Any(sal_Int32(18)));
    p->setPropertyValue("SeparatorLineColor", Any(sal_Int32(0)));
    p->setPropertyValue("SeparatorLineRelativeHeight", Any(sal_Int32(100)));
  }
  porteur->setPropertyValue("TextColumns", Any(colonnes));
}

bool TWriterDocument::LigneEntreColonnes(const Reference<XPropertySet>& porteur) {
  return ProprieteDe<bool>(Colonnes(porteur), "SeparatorLineIsOn");
}

double TWriterDocument::LargeurColonne(const Reference<XPropertySet>& porteur, int32_t index) {
  Reference<text::XTextColumns> colonnes = Colonnes(porteur);
  const Sequence<text::TextColumn> liste = colonnes->getColumns();
  const double texte = LargeurTexte();
  if (liste.getLength() == 0 && index == 0) return texte;
  if (index < 0 || index >= liste.getLength()) {
    throw AutomationError("The requested member of the collection does not exist.");
  }
  const text::TextColumn& c = liste[index];
  const double reference = colonnes->getReferenceValue();
  return texte * c.Width / reference - PointsDeCentiemes(c.LeftMargin + c.RightMargin);
}

// ---------------------------------------------------------------------------
// The footer

void TWriterDocument::OuvrePiedDePage() {
  VerifieOuvert();
  if (!piedActif_) {
    piedActif_ = true;
    AppliqueMarges();
  }
  Reference<text::XText> texte(Propriete(StyleDePage(), "FooterText"), UNO_QUERY_THROW);
  Reference<text::XTextCursor> c = texte->createTextCursor();
  c->gotoEnd(false);
  pied_ = PiedEnCours{c};
}

void TWriterDocument::FermePiedDePage() { pied_.reset(); }

void TWriterDocument::AjouteAuPied(const TPieceDePied& piece) {
  if (!pied_) throw AutomationError("This command is only available in the footer.");
  if (piece.sorte == TPieceDePied::Sorte::NumeroDePage && !piece.premierePage && !premierePageAPart_) {
    // The first page gets a footer of its own, the same without the number.
    StyleDePage()->setPropertyValue("FirstIsShared", Any(false));
    premierePageAPart_ = true;
  }
  pieces_.push_back(piece);
  RecomposePied();
  pied_->curseur = Reference<text::XText>(Propriete(StyleDePage(), "FooterText"), UNO_QUERY_THROW)->createTextCursor();
  pied_->curseur->gotoEnd(false);
}

void TWriterDocument::RecomposePied() {
  // Every page style has the same footer, the word processor's one footer;
  // the first page's own is the first style's first page.
  if (pieces_.empty()) return;
  for (const auto& page : pages_) {
    EcritPieces(Reference<text::XText>(page->getPropertyValue("FooterText"), UNO_QUERY_THROW), false);
  }
  if (premierePageAPart_) {
    EcritPieces(Reference<text::XText>(StyleDePage()->getPropertyValue("FooterTextFirst"), UNO_QUERY_THROW), true);
  }
}

void TWriterDocument::EcritPieces(const Reference<text::XText>& texte, bool premierePage) {
  texte->setString(OUString());
  Reference<text::XTextCursor> c = texte->createTextCursor();
  for (const TPieceDePied& piece : pieces_) {
    c->gotoEnd(false);
    switch (piece.sorte) {
      case TPieceDePied::Sorte::Texte:
        texte->insertString(TextRange(c), piece.texte, false);
        break;
      case TPieceDePied::Sorte::NombreDePages: {
        Reference<text::XTextContent> champ(Fabrique()->createInstance("com.sun.star.text.TextField.PageCount"),
                                           UNO_QUERY_THROW);
        DefinitPropriete(champ, "NumberingType", Any(css::style::NumberingType::ARABIC));
        texte->insertTextContent(TextRange(c), champ, false);
        break;
      }
      case TPieceDePied::Sorte::NumeroDePage: {
        if (premierePage && !piece.premierePage) break;
        // At the right edge: a tab to a right-aligned stop there.
        css::style::TabStop arret;
        arret.Position = CentiemesMm(LargeurTexte());
        arret.Alignment = css::style::TabAlign_RIGHT;
        arret.FillChar = ' ';
        arret.DecimalChar = '.';
        DefinitPropriete(c, "ParaTabStops", Any(Sequence<css::style::TabStop>(&arret, 1)));
        texte->insertString(TextRange(c), "\t", false);
        c->gotoEnd(false);
        Reference<text::XTextContent> champ(Fabrique()->createInstance("com.sun.star.text.TextField.PageNumber"),
                                           UNO_QUERY_THROW);
        DefinitPropriete(champ, "NumberingType", Any(css::style::NumberingType::ARABIC));
        DefinitPropriete(champ, "SubType", Any(text::PageNumberType_CURRENT));
        texte->insertTextContent(TextRange(c), champ, false);
        break;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// The table of contents

void TWriterDocument::TableDesMatieres(const TextRange& plage, int32_t de, int32_t a,
                                       bool remplace) {
  VerifieOuvert();
  if (de != 1 || a < 1 || a > 10) {
    throw AutomationError("Heading levels " + std::to_string(de) + " to " + std::to_string(a) +
                          " are not supported; the table starts at level 1.");
  }
  Reference<text::XDocumentIndexesSupplier> fournisseur(modele_, UNO_QUERY_THROW);
  if (remplace) {
    Reference<css::container::XIndexAccess> tables = fournisseur->getDocumentIndexes();
    for (sal_Int32 i = tables->getCount() - 1; i >= 0; --i) {
      Reference<css::lang::XServiceInfo> info(tables->getByIndex(i), UNO_QUERY);
      if (info.is() && info->supportsService("com.sun.star.text.ContentIndex")) {
        Corps()->removeTextContent(Reference<text::XTextContent>(info, UNO_QUERY_THROW));
        Invalide();
      }
    }
  }
  Reference<text::XDocumentIndex> table(Fabrique()->createInstance("com.sun.star.text.ContentIndex"), UNO_QUERY_THROW);
  DefinitPropriete(table, "CreateFromOutline", Any(true));
  DefinitPropriete(table, "CreateFromMarks", Any(false));
  DefinitPropriete(table, "Level", Any(sal_Int16(a)));
  // The word processor's table has no title of its own.
  DefinitPropriete(table, "Title", Any(OUString()));
  Reference<text::XTextCursor> ici = plage->getText()->createTextCursorByRange(plage);
  plage->getText()->insertTextContent(TextRange(ici), Comme<text::XTextContent>(table), !ici->isCollapsed());
  Invalide();
  AvecDisposition([&] { Reference<css::util::XRefreshable>(table, UNO_QUERY_THROW)->refresh(); });
}

void TWriterDocument::MetEnPages() {
  paragraphesSansPages_ = 0;
  // Counting the pages to render them lays out the whole document; the
  // pages already laid out stay as they are.
  Reference<css::view::XRenderable> rendu(modele_, UNO_QUERY_THROW);
  AvecDisposition([&] { rendu->getRendererCount(Any(modele_), {}); });
}

void TWriterDocument::MetAJourTables() {
  Reference<text::XDocumentIndexesSupplier> fournisseur(modele_, UNO_QUERY_THROW);
  Reference<css::container::XIndexAccess> tables = fournisseur->getDocumentIndexes();
  if (tables->getCount() == 0) return;
  // Writer lays pages out in the background: a table refreshed before every
  // page is laid out takes the page numbers of the moment. Twice, as the
  // table's own lines move what follows it.
  for (int passe = 0; passe < 2; ++passe) {
    MetEnPages();
    AvecDisposition([&] {
      for (sal_Int32 i = 0; i < tables->getCount(); ++i) {
        Reference<css::util::XRefreshable>(tables->getByIndex(i), UNO_QUERY_THROW)->refresh();
      }
    });
  }
}

// ---------------------------------------------------------------------------
// Saving

FormatDocument FormatPour(const std::string& chemin, int32_t formatWord) {
  std::string extension = std::filesystem::path(chemin).extension().string();
  for (char& c : extension) c = char(std::tolower((unsigned char)c));
  if (extension == ".odt") return FormatDocument::OpenDocument;
  if (extension == ".pdf") return FormatDocument::Pdf;
  if (formatWord != 0) throw AutomationError("File format " + std::to_string(formatWord) + " is not supported.");
  return FormatDocument::Word97;
}

void TWriterDocument::EnregistreSous(const std::string& chemin, FormatDocument format) {
  VerifieOuvert();
  const std::string systeme = Programme().NomSysteme(ExpandeChemin(chemin));
  const std::string dossier = std::filesystem::path(systeme).parent_path().string();
  if (access(dossier.c_str(), W_OK) != 0) throw AutomationError(SystemErrorMessage("Cannot save", systeme, errno));
  // The table's page numbers follow the laid-out pages: the layout is
  // brought up to date for good.
  Deverrouille();
  MetAJourTables();
  const char* filtre = format == FormatDocument::Word97         ? "MS Word 97"
                       : format == FormatDocument::OpenDocument ? "writer8"
                                                                : "writer_pdf_Export";
  Reference<css::frame::XStorable> stockage(modele_, UNO_QUERY_THROW);
  const auto arguments = Valeurs({{"FilterName", Any(OUString::createFromAscii(filtre))}, {"Overwrite", Any(true)}});
  try {
    // The document takes the name it is saved under, as with the word
    // processor; a PDF is an export, which the document does not become.
    if (format == FormatDocument::Pdf) {
      stockage->storeToURL(UrlDeFichier(systeme), arguments);
    } else {
      stockage->storeAsURL(UrlDeFichier(systeme), arguments);
    }
  } catch (const css::uno::RuntimeException&) {
    throw;  // the office may have gone: the session tells
  } catch (const css::uno::Exception& e) {
    struct statvfs disque {};
    if (statvfs(dossier.c_str(), &disque) == 0 && disque.f_bavail == 0) {
      throw AutomationError(SystemErrorMessage("Cannot save", systeme, ENOSPC));
    }
    throw AutomationError("Cannot save " + systeme + ": LibreOffice could not write it (" + MessageOffice(e) + ")");
  }
}

}  // namespace quillmap::office
