#include "word/office/writer_document.h"

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/XPropertyState.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XParagraphCursor.hpp>
#include <com/sun/star/text/XTextRangeCompare.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/text/XWordCursor.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XLineCursor.hpp>
#include <com/sun/star/view/XViewCursor.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>

#include "platform/errors.h"
#include "platform/files.h"
#include "word/automation.h"
#include "word/office/office_session.h"
#include "word/office/source_text.h"
#include "word/office/word_texts.h"
#include "word/office/writer_pictures.h"
#include "word/office/program_services.h"

namespace quillmap::office {

namespace text = css::text;
using css::beans::XPropertySet;

namespace {

// Cursor moves take a 16-bit count.
constexpr int32_t kPasMax = 32000;

void Avance(const Reference<text::XTextCursor>& c, int32_t n, bool etend) {
  while (n > 0) {
    const int16_t pas = int16_t(std::min(n, kPasMax));
    if (!c->goRight(pas, etend)) return;
    n -= pas;
  }
  while (n < 0) {
    const int16_t pas = int16_t(std::min(-n, kPasMax));
    if (!c->goLeft(pas, etend)) return;
    n += pas;
  }
}

// Characters a paragraph style takes back from direct formatting.
const char* const kFormatsDeCaracteres[] = {"CharFontName", "CharFontStyleName", "CharFontFamily", "CharFontCharSet",
                                            "CharFontPitch", "CharHeight", "CharWeight", "CharPosture",
                                            "CharStyleName"};

// The paragraphs a range touches, each as its own object.
std::vector<Reference<text::XTextContent>> ParagraphesDe(const TextRange& plage) {
  std::vector<Reference<text::XTextContent>> paragraphes;
  Reference<css::container::XEnumerationAccess> acces(plage, UNO_QUERY);
  if (!acces.is()) return paragraphes;
  Reference<css::container::XEnumeration> e = acces->createEnumeration();
  while (e->hasMoreElements()) {
    Reference<text::XTextContent> p(e->nextElement(), UNO_QUERY);
    if (p.is()) paragraphes.push_back(p);
  }
  return paragraphes;
}

}  // namespace

css::lang::Locale LocaleDe(int32_t langue) {
  switch (langue) {
    case 1024:  // no proofing: the office's "no language"
      return {"zxx", "", ""};
    case 1033:
      return {"en", "US", ""};
    case 2057:
      return {"en", "GB", ""};
    case 1036:
      return {"fr", "FR", ""};
    case 1031:
      return {"de", "DE", ""};
    default:
      throw AutomationError("Unknown language identifier " + std::to_string(langue) + ".");
  }
}

TWriterDocument::LayoutAJour::LayoutAJour(TWriterDocument& d) : document(d), verrous(0) {
  while (document.model_->hasControllersLocked()) {
    document.model_->unlockControllers();
    ++verrous;
  }
}

TWriterDocument::LayoutAJour::~LayoutAJour() {
  try {
    for (int i = 0; i < verrous; ++i) document.model_->lockControllers();
  } catch (const css::uno::Exception&) {
    // The document or the office has gone: nothing is left to lock.
  }
}

TWriterDocument::TWriterDocument(TOfficeSession& session) : session_(session) {
  Reference<css::frame::XComponentLoader> chargeur(session.Bureau(), UNO_QUERY_THROW);
  composant_ = chargeur->loadComponentFromURL("private:factory/swriter", "_blank", 0,
                                              Valeurs({{"Hidden", Any(true)}}));
  modele_.set(composant_, UNO_QUERY_THROW);
  model_.set(composant_, UNO_QUERY_THROW);
  model_->lockControllers();
  verrouille_ = true;
  Reference<text::XTextViewCursorSupplier> fournisseur(model_->getCurrentController(), UNO_QUERY_THROW);
  vue_ = fournisseur->getViewCursor();
  selection_ = Corps()->createTextCursor();
  // The word processor's own margins start as Writer's page has them; its
  // footer, once there, sits at its usual distance from the edge.
  // The empty document's one page style, which its one page shows.
  Reference<css::container::XNameAccess> styles(
      Reference<css::style::XStyleFamiliesSupplier>(modele_, UNO_QUERY_THROW)->getStyleFamilies()->getByName("PageStyles"),
      UNO_QUERY_THROW);
  pages_.push_back(
      Reference<XPropertySet>(styles->getByName(ProprieteDe<OUString>(selection_, "PageStyleName")), UNO_QUERY_THROW));
  Reference<XPropertySet> page = StyleDePage();
  marges_.Haut = PointsDeCentiemes(ProprieteDe<int32_t>(page, "TopMargin"));
  marges_.Bas = PointsDeCentiemes(ProprieteDe<int32_t>(page, "BottomMargin"));
  marges_.Gauche = PointsDeCentiemes(ProprieteDe<int32_t>(page, "LeftMargin"));
  marges_.Droite = PointsDeCentiemes(ProprieteDe<int32_t>(page, "RightMargin"));
  marges_.EnTete = marges_.PiedDePage = 1.25 * kPointsParCm;
}

TWriterDocument::~TWriterDocument() = default;

Reference<css::lang::XMultiServiceFactory> TWriterDocument::Fabrique() const {
  return Reference<css::lang::XMultiServiceFactory>(modele_, UNO_QUERY_THROW);
}

void TWriterDocument::VerifieOuvert() const {
  if (!ouvert_) throw AutomationError("The document has been closed.");
}

void TWriterDocument::DefinitTypeDeVue(int32_t type) {
  if (type < 1 || type > 6) throw AutomationError("Invalid view type " + std::to_string(type) + ".");
  typeDeVue_ = type;
}

void TWriterDocument::Deverrouille() {
  while (model_->hasControllersLocked()) model_->unlockControllers();
  verrouille_ = false;
}

void TWriterDocument::PlaceLaVue() {
  vue_->gotoRange(selection_->getStart(), false);
  vue_->gotoRange(selection_->getEnd(), true);
}

void TWriterDocument::Montre() {
  VerifieOuvert();
  // Without windows nobody sees the document: it goes on being built
  // locked, which is many times faster.
  if (session_.SansFenetre() || montre_) return;
  Deverrouille();
  PlaceLaVue();
  montre_ = true;
  Reference<css::frame::XFrame> cadre = model_->getCurrentController()->getFrame();
  cadre->getContainerWindow()->setVisible(true);
}

void TWriterDocument::Ferme() {
  if (!ouvert_) return;
  ouvert_ = false;
  images_.clear();
  pied_.reset();
  try {
    Deverrouille();
  } catch (const css::uno::Exception&) {
    // Closing goes on.
  }
  Reference<css::util::XCloseable> fermable(composant_, UNO_QUERY);
  if (fermable.is()) {
    fermable->close(true);
  } else {
    composant_->dispose();
  }
}

// ---------------------------------------------------------------------------
// The selection

Reference<text::XTextCursor> TWriterDocument::Selection() const {
  VerifieOuvert();
  return pied_ ? pied_->curseur : selection_;
}

Reference<text::XText> TWriterDocument::TexteCourant() const { return Selection()->getText(); }

void TWriterDocument::Selectionne(const TextRange& debut, const TextRange& fin) {
  Reference<text::XTextCursor> s = Selection();
  s->gotoRange(debut->getStart(), false);
  s->gotoRange(fin->getEnd(), true);
}

bool TWriterDocument::SelectionVide() const { return Selection()->isCollapsed(); }

// ---------------------------------------------------------------------------
// Positions

bool TWriterDocument::DansLeCorps(const TextRange& plage) const {
  return Reference<css::uno::XInterface>(plage->getText(), UNO_QUERY) ==
         Reference<css::uno::XInterface>(Corps(), UNO_QUERY);
}

int32_t TWriterDocument::AncresApres(const TextRange& point) {
  Reference<text::XTextRangeCompare> compare(Corps(), UNO_QUERY_THROW);
  int32_t n = 0;
  for (const auto& image : images_) {
    if (!image->EnLigne()) continue;
    try {
      if (compare->compareRegionStarts(image->Objet()->getAnchor(), point) <= 0) ++n;
    } catch (const css::lang::IllegalArgumentException&) {
      // Not in the main text.
    }
  }
  return n;
}

int32_t TWriterDocument::Fin() {
  VerifieOuvert();
  if (!longueur_) {
    Reference<text::XTextCursor> c = Corps()->createTextCursor();
    c->gotoStart(false);
    c->gotoEnd(true);
    int32_t ancres = 0;
    for (const auto& image : images_) ancres += image->EnLigne() ? 1 : 0;
    longueur_ = c->getString().getLength() + ancres;
  }
  return *longueur_;
}

int32_t TWriterDocument::Position(const TextRange& point) {
  VerifieOuvert();
  // Counted back from the end: the servers ask near the end of the text.
  Reference<text::XTextCursor> c = Corps()->createTextCursorByRange(point->getStart());
  c->gotoEnd(true);
  return Fin() - c->getString().getLength() - AncresApres(point);
}

Reference<text::XTextCursor> TWriterDocument::Plage(int32_t debut, int32_t fin) {
  VerifieOuvert();
  const int32_t longueur = Fin();
  debut = std::clamp(debut, 0, longueur);
  fin = std::clamp(fin, debut, longueur);
  Reference<text::XTextCursor> c = Corps()->createTextCursor();
  if (debut > longueur / 2) {
    c->gotoEnd(false);
    Avance(c, debut - longueur, false);
  } else {
    c->gotoStart(false);
    Avance(c, debut, false);
  }
  Avance(c, fin - debut, true);
  return c;
}

// ---------------------------------------------------------------------------
// Moves

void TWriterDocument::VaAuDebut(bool etend) { Selection()->gotoStart(etend); }

void TWriterDocument::VaALaFin(bool etend) { Selection()->gotoEnd(etend); }

void TWriterDocument::Reduit(bool versLaFin) {
  Reference<text::XTextCursor> s = Selection();
  if (versLaFin) {
    s->collapseToEnd();
  } else {
    s->collapseToStart();
  }
}

void TWriterDocument::Caracteres(int n, bool etend) {
  Reference<text::XTextCursor> s = Selection();
  // A move that does not extend starts by collapsing the selection to the
  // side it goes to, which counts as one move.
  if (!etend && !s->isCollapsed() && n != 0) {
    if (n < 0) {
      s->collapseToStart();
      ++n;
    } else {
      s->collapseToEnd();
      --n;
    }
  }
  Avance(s, n, etend);
}

void TWriterDocument::Mots(int n, bool etend) {
  Reference<text::XTextCursor> s = Selection();
  Reference<text::XTextCursor> c = TexteCourant()->createTextCursorByRange(n < 0 ? s->getStart() : s->getEnd());
  Reference<text::XWordCursor> mot(c, UNO_QUERY_THROW);
  for (int i = 0; i < n; ++i) mot->gotoNextWord(false);
  // To the left, the word processor's words are its paragraph ends too, and
  // a point inside a word or at its end goes to that word's start (Writer
  // goes on to the paragraph before from there).
  Reference<text::XParagraphCursor> paragraphe(c, UNO_QUERY_THROW);
  for (int i = 0; i > n; --i) {
    if (paragraphe->isStartOfParagraph()) {
      c->goLeft(1, false);
    } else if (mot->isStartOfWord() || !mot->gotoStartOfWord(false)) {
      mot->gotoPreviousWord(false);
    }
  }
  if (!etend) s->collapseToStart();
  s->gotoRange(c->getStart(), etend);
}

void TWriterDocument::SelectionneMot() {
  Reference<text::XTextCursor> c = Mot(Selection()->getStart());
  Selectionne(c->getStart(), c->getEnd());
}

Reference<text::XTextCursor> TWriterDocument::Mot(const TextRange& point) const {
  Reference<text::XTextCursor> c = point->getText()->createTextCursorByRange(point->getStart());
  Reference<text::XWordCursor> mot(c, UNO_QUERY_THROW);
  if (mot->isStartOfWord() || (!mot->isEndOfWord() && mot->gotoStartOfWord(false))) {
    mot->gotoEndOfWord(true);
  } else if (mot->isEndOfWord()) {
    // Between a word and what follows: the word before.
    mot->gotoStartOfWord(false);
    mot->gotoEndOfWord(true);
  }
  return c;
}

Reference<text::XTextCursor> TWriterDocument::Paragraphe(const TextRange& point) const {
  Reference<text::XTextCursor> c = point->getText()->createTextCursorByRange(point->getStart());
  Reference<text::XParagraphCursor> p(c, UNO_QUERY_THROW);
  p->gotoStartOfParagraph(false);
  p->gotoEndOfParagraph(true);
  return c;
}

bool TWriterDocument::UneLigne(const Reference<text::XTextCursor>& paragraphe, double largeur) {
  const OUString texte = paragraphe->getString();
  if (texte.indexOf('\n') >= 0) return false;
  if (!texte.isEmpty()) {
    float hauteur = 0;
    if (!(Propriete(paragraphe, "CharHeight") >>= hauteur) || hauteur <= 0) return false;
    // No character is wider than its font's height.
    if (texte.getLength() * hauteur > largeur) return false;
  }
  Reference<text::XTextRangeCompare> compare(Corps(), UNO_QUERY_THROW);
  for (const auto& image : images_) {
    Reference<text::XTextRange> ancre = image->Objet()->getAnchor();
    try {
      if (compare->compareRegionStarts(paragraphe->getStart(), ancre) >= 0 &&
          compare->compareRegionEnds(ancre, paragraphe->getEnd()) >= 0) {
        return false;
      }
    } catch (const css::lang::IllegalArgumentException&) {
      // Anchored in another text.
    }
  }
  return true;
}

bool TWriterDocument::LignesSansDisposition(int n) {
  // From the end the selection moves by; the paragraphs passed must be
  // one line each, and the selection at the start of its own or the line
  // it reaches empty, so that its place across the line does not matter.
  Reference<text::XTextCursor> s = Selection();
  Reference<text::XTextCursor> c = Corps()->createTextCursorByRange(n < 0 ? s->getStart() : s->getEnd());
  Reference<text::XParagraphCursor> p(c, UNO_QUERY_THROW);
  const bool auDebut = p->isStartOfParagraph();
  const double largeur = LargeurColonne(ColonnesEn(c), 0);
  if (!UneLigne(Paragraphe(c), largeur)) return false;
  for (int i = 0; i < std::abs(n); ++i) {
    const bool bouge = n > 0 ? p->gotoNextParagraph(false) : p->gotoPreviousParagraph(false);
    if (!bouge) {
      // No line further: the selection stays, collapsed to the side it was
      // to go; a move that went part of the way is the layout's to tell.
      if (i > 0) return false;
      s->gotoRange(c->getStart(), false);
      return true;
    }
    if (!UneLigne(Paragraphe(c), largeur)) return false;
  }
  if (!auDebut && !Paragraphe(c)->getString().isEmpty()) return false;
  s->gotoRange(c->getStart(), false);
  return true;
}

bool TWriterDocument::BordDeLigneSansDisposition(bool fin) {
  Reference<text::XTextCursor> s = Selection();
  Reference<text::XTextCursor> paragraphe = Paragraphe(s->getStart());
  if (!UneLigne(paragraphe, LargeurColonne(ColonnesEn(paragraphe), 0))) return false;
  s->gotoRange(fin ? paragraphe->getEnd() : paragraphe->getStart(), false);
  return true;
}

void TWriterDocument::Lignes(int n, bool etend) {
  if (pied_) throw AutomationError("This command is not available in the footer.");
  if (!etend && LignesSansDisposition(n)) return;
  SurLaVue([&] {
    Reference<css::view::XViewCursor> v(vue_, UNO_QUERY_THROW);
    for (int reste = std::abs(n); reste > 0; reste -= kPasMax) {
      const int16_t pas = int16_t(std::min(reste, kPasMax));
      if (n > 0) {
        v->goDown(pas, etend);
      } else {
        v->goUp(pas, etend);
      }
    }
  });
}

void TWriterDocument::DebutDeLigne(bool etend) {
  if (pied_) throw AutomationError("This command is not available in the footer.");
  if (!etend && BordDeLigneSansDisposition(false)) return;
  SurLaVue([&] { Reference<css::view::XLineCursor>(vue_, UNO_QUERY_THROW)->gotoStartOfLine(etend); });
}

void TWriterDocument::FinDeLigne(bool etend) {
  if (pied_) throw AutomationError("This command is not available in the footer.");
  if (!etend && BordDeLigneSansDisposition(true)) return;
  SurLaVue([&] { Reference<css::view::XLineCursor>(vue_, UNO_QUERY_THROW)->gotoEndOfLine(etend); });
}

void TWriterDocument::VaALaPage(int32_t page) {
  SurLaVue([&] {
    Reference<text::XPageCursor> p(vue_, UNO_QUERY_THROW);
    p->jumpToPage(int16_t(std::clamp(page, 1, 32767)));
    if (!p->jumpToStartOfPage()) p->jumpToLastPage();
  });
}

int32_t TWriterDocument::PageCourante() {
  int32_t page = 0;
  SurLaVue([&] { page = Reference<text::XPageCursor>(vue_, UNO_QUERY_THROW)->getPage(); });
  return page;
}

// ---------------------------------------------------------------------------
// Editing

void TWriterDocument::Tape(const OUString& texte) {
  if (pied_) {
    AjouteAuPied({TPieceDePied::Sorte::Texte, texte.replace('\r', ' ')});
    return;
  }
  Reference<text::XTextCursor> s = Selection();
  Reference<text::XText> t = s->getText();
  if (!s->isCollapsed()) {
    Invalide();
    s->setString(OUString());
  }
  sal_Int32 debut = 0;
  auto verse = [&](sal_Int32 fin) {
    if (fin <= debut) return;
    t->insertString(TextRange(s), texte.copy(debut, fin - debut).replace('\v', '\n'), false);
    Allonge(fin - debut);
  };
  for (sal_Int32 i = 0; i < texte.getLength(); ++i) {
    const sal_Unicode c = texte[i];
    if (c == '\f' || c == 0x0E) {
      verse(i);
      debut = i + 1;
      Saut(c == '\f' ? css::style::BreakType_PAGE_BEFORE : css::style::BreakType_COLUMN_BEFORE);
    }
  }
  verse(texte.getLength());
}

void TWriterDocument::Saut(css::style::BreakType type) {
  Reference<text::XTextCursor> s = Selection();
  if (pied_) throw AutomationError("A break cannot be inserted in the footer.");
  if (!s->isCollapsed()) {
    Invalide();
    s->setString(OUString());
  }
  // Writer breaks before a paragraph: the text after the break becomes a
  // paragraph of its own, unless the selection already starts one (the
  // first paragraph excepted, which keeps a line on the page it ends).
  Reference<text::XTextCursor> c = s->getText()->createTextCursorByRange(s->getStart());
  Reference<text::XParagraphCursor> p(c, UNO_QUERY_THROW);
  const bool debutDeParagraphe = p->isStartOfParagraph();
  const bool premier = !p->gotoPreviousParagraph(false);
  if (!debutDeParagraphe || premier) {
    s->getText()->insertControlCharacter(TextRange(s), text::ControlCharacter::PARAGRAPH_BREAK, false);
    Allonge(1);
  }
  Reference<XPropertySet> paragraphe(s, UNO_QUERY_THROW);
  paragraphe->setPropertyValue("BreakType", Any(type));
}

void TWriterDocument::InsereLong(const std::u16string& texte) {
  // Cut at paragraph ends near each step (never inside a surrogate pair).
  constexpr size_t kMorceau = 8000;
  size_t debut = 0;
  while (debut < texte.size()) {
    size_t fin = std::min(texte.size(), debut + kMorceau);
    if (fin < texte.size()) {
      const size_t ligne = texte.rfind(u'\r', fin);
      if (ligne != std::u16string::npos && ligne > debut) {
        fin = ligne + 1;
      } else if ((texte[fin] & 0xFC00) == 0xDC00) {
        --fin;
      }
    }
    Tape(OUString(reinterpret_cast<const sal_Unicode*>(texte.data() + debut), sal_Int32(fin - debut)));
    debut = fin;
  }
  // While the document is locked, Writer makes no new pages: every new
  // paragraph joins the last page, whose paragraphs it walks to append one,
  // so a long book would take time growing with the square of its length.
  // Laying the pages out from time to time keeps that walk short; each
  // layout costs more as the book grows, so they come further apart: every
  // sqrt(180 n) paragraphs of n written, which balances the two (measured on
  // books of 370 and 1400 pages).
  const int32_t nouveaux = int32_t(std::count(texte.begin(), texte.end(), u'\r'));
  paragraphesSansPages_ += nouveaux;
  paragraphesEcrits_ += nouveaux;
  const double intervalle = std::max(2000.0, std::sqrt(180.0 * double(paragraphesEcrits_)));
  if (verrouille_ && paragraphesSansPages_ > intervalle) MetEnPages();
}

void TWriterDocument::InsereApres(const Reference<text::XTextCursor>& plage, const OUString& texte) {
  Reference<text::XTextCursor> fin = plage->getText()->createTextCursorByRange(plage->getEnd());
  plage->getText()->insertString(TextRange(fin), texte, false);
  if (DansLeCorps(plage)) Allonge(texte.getLength());
  Avance(fin, -texte.getLength(), true);
  if (plage->isCollapsed()) plage->gotoRange(fin->getStart(), false);
  plage->gotoRange(fin->getEnd(), true);
}

void TWriterDocument::InsereFichier(const std::string& chemin) {
  std::optional<std::string> octets;
  try {
    octets = LitFichier(Programme().NomSysteme(chemin));
  } catch (const IoError& e) {
    throw AutomationError(e.what());
  }
  if (!octets) throw AutomationError(SystemErrorMessage("Cannot read", Programme().NomSysteme(chemin), ENOENT));
  InsereLong(TexteSource(*octets));
}

// ---------------------------------------------------------------------------
// Formats

void TWriterDocument::StyleDeParagraphe(const TextRange& plage, const OUString& nom) {
  Reference<XPropertySet>(plage, UNO_QUERY_THROW)->setPropertyValue("ParaStyleName", Any(nom));
  auto remetAZero = [](const Reference<css::uno::XInterface>& objet) {
    Reference<css::beans::XPropertyState> etat(objet, UNO_QUERY);
    if (!etat.is()) return;
    for (const char* format : kFormatsDeCaracteres) etat->setPropertyToDefault(OUString::createFromAscii(format));
  };
  for (const auto& p : ParagraphesDe(Paragraphe(plage))) remetAZero(p);
}

Reference<text::XTextCursor> TWriterDocument::PlageDeCaracteres(const TextRange& plage) const {
  // A range that ends at the start of a paragraph ends, for the word
  // processor, after the paragraph end before it: the paragraph it touches
  // takes nothing (in Writer, touching an empty paragraph formats it, and
  // the text typed there next).
  Reference<text::XTextCursor> c = plage->getText()->createTextCursorByRange(plage->getStart());
  c->gotoRange(plage->getEnd(), true);
  if (!c->isCollapsed() && Reference<text::XParagraphCursor>(c, UNO_QUERY_THROW)->isStartOfParagraph()) {
    c->goLeft(1, true);
  }
  return c;
}

void TWriterDocument::StyleDeCaracteres(const TextRange& plage, const OUString& nom) {
  Reference<text::XTextCursor> c = PlageDeCaracteres(plage);
  Reference<XPropertySet> p(c, UNO_QUERY_THROW);
  // The word processor's paragraph marks take the style too, so that an
  // empty line of a listing is as high as its lines. Writer's paragraphs
  // take a character style only over their text, and the font only as
  // direct formatting: the style's font is repeated so. Before the style:
  // a character style puts an empty stretch of text into an empty
  // paragraph, which would take the font in its place, and the Word 97
  // export drops such stretches; the paragraph's own font is the format of
  // its paragraph mark there.
  Reference<XPropertySet> style = Style(nom, true);
  p->setPropertyValue("CharFontName", style->getPropertyValue("CharFontName"));
  p->setPropertyValue("CharHeight", style->getPropertyValue("CharHeight"));
  p->setPropertyValue("CharStyleName", Any(nom));
}

void TWriterDocument::Alignement(const TextRange& plage, int32_t alignement) {
  using namespace css::style;
  static const ParagraphAdjust kAjustements[] = {ParagraphAdjust_LEFT, ParagraphAdjust_CENTER, ParagraphAdjust_RIGHT,
                                                 ParagraphAdjust_BLOCK};
  if (alignement < 0 || alignement > 3) throw AutomationError("Invalid alignment " + std::to_string(alignement) + ".");
  Reference<XPropertySet>(plage, UNO_QUERY_THROW)
      ->setPropertyValue("ParaAdjust", Any(sal_Int16(kAjustements[alignement])));
}

void TWriterDocument::Police(const TextRange& plage, const OUString& nom, double points) {
  Reference<XPropertySet> p(PlageDeCaracteres(plage), UNO_QUERY_THROW);
  if (!nom.isEmpty()) p->setPropertyValue("CharFontName", Any(nom));
  if (points > 0) p->setPropertyValue("CharHeight", Any(float(points)));
}

void TWriterDocument::Langue(const TextRange& plage, int32_t langue) {
  Reference<XPropertySet>(plage, UNO_QUERY_THROW)->setPropertyValue("CharLocale", Any(LocaleDe(langue)));
}

}  // namespace quillmap::office
