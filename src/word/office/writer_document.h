#pragma once
// One Writer document that the word processor's servers build, with what the
// word processor keeps beside a document: its selection, its page setup in
// the word processor's terms, the footer being edited. Both servers (the
// Word 97 objects and the WordBasic statements) work through this class; it
// knows Writer, they know the names.
//
// The selection is a cursor of the main text, or of the footer's text while
// the footer is being edited. Writer's view cursor, which knows lines and
// pages but costs a great deal more at every move, takes its place for the
// moves by line and by page, and when the document is shown. Positions
// are characters counted from the start of the main text, a paragraph end
// counting one, as the word processor counts them; a picture anchored as a
// character counts one too.
//
// While the document is built its controllers are locked, so Writer lays
// nothing out after each insertion; the calls that need the layout (moves by
// line or page) have it brought up to date for their time. Showing the
// document, saving it and closing it unlock it for good.
//
// Every member runs on the office thread and may throw the office's
// exceptions (the session turns them into AutomationError) or
// AutomationError itself.

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/Locale.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/style/BreakType.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextContent.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "word/automation.h"
#include "word/office/uno_util.h"

namespace quillmap::office {

class TOfficeSession;
class TImage;

// The word processor's margins of a page, in points. The bottom margin is
// the distance from the page's edge to the text, the footer's distance the
// one from the edge to the footer's bottom, as the word processor has them.
struct TMarges {
  double Haut = 0, Bas = 0, Gauche = 0, Droite = 0, Reliure = 0, EnTete = 0, PiedDePage = 0;
};

// A part of the footer as the servers put it together: a text, the number of
// pages, or the page number at the right edge.
struct TPieceDePied {
  enum class Sorte { Texte, NombreDePages, NumeroDePage } sorte = Sorte::Texte;
  OUString texte;
  bool premierePage = true;  // the page number on the first page too
};

// The formats a document is saved in.
enum class FormatDocument { Word97, OpenDocument, Pdf };
// The format of a file named chemin: OpenDocument for ".odt", PDF for
// ".pdf", else the word processor's format formatWord (0, a Word 97
// document; any other is refused).
FormatDocument FormatPour(const std::string& chemin, int32_t formatWord);

// The office's language of a language identifier of the word processor
// (1024: no proofing); "unknown language" for one it does not map.
css::lang::Locale LocaleDe(int32_t langue);

class TWriterDocument {
 public:
  // A new, empty, hidden Writer document in the session's office.
  explicit TWriterDocument(TOfficeSession& session);
  ~TWriterDocument();
  TWriterDocument(const TWriterDocument&) = delete;
  TWriterDocument& operator=(const TWriterDocument&) = delete;

  // ---- The document
  bool Ouvert() const { return ouvert_; }
  void Ferme();
  bool EstMontre() const { return montre_; }
  // Shows the document in a window, laid out by Writer from now on, when
  // the office has windows; without them, does nothing.
  void Montre();
  void Deverrouille();
  Reference<css::text::XTextDocument> Modele() const { return modele_; }
  Reference<css::text::XText> Corps() const { return modele_->getText(); }
  Reference<css::lang::XMultiServiceFactory> Fabrique() const;
  TOfficeSession& Session() const { return session_; }
  // The word processor's view type of the document's window (1 normal, 3
  // page layout, ...). Writer has one page view: the type is kept, not drawn.
  int32_t TypeDeVue() const { return typeDeVue_; }
  void DefinitTypeDeVue(int32_t type);

  // ---- The selection
  bool DansPiedDePage() const { return pied_.has_value(); }
  // The selection's cursor: the view cursor, or the footer's cursor.
  Reference<css::text::XTextCursor> Selection() const;
  Reference<css::text::XText> TexteCourant() const;
  // Selects from the start of debut to the end of fin (one range twice for
  // the whole of it).
  void Selectionne(const TextRange& debut, const TextRange& fin);
  bool SelectionVide() const;

  // ---- Positions in the main text
  int32_t Position(const TextRange& point);
  // The position after the last character.
  int32_t Fin();
  // A cursor over [debut, fin] (clamped to the text).
  Reference<css::text::XTextCursor> Plage(int32_t debut, int32_t fin);

  // ---- Moves of the selection; etend keeps its other end where it is
  void VaAuDebut(bool etend);
  void VaALaFin(bool etend);
  void Reduit(bool versLaFin);
  void Caracteres(int n, bool etend);  // n < 0: to the left
  void Mots(int n, bool etend);
  void SelectionneMot();
  void Lignes(int n, bool etend);  // n < 0: up
  void DebutDeLigne(bool etend);
  void FinDeLigne(bool etend);
  void VaALaPage(int32_t page);
  int32_t PageCourante();

  // ---- Editing at the selection, which the text replaces; the selection
  // ends after what was inserted. In texte, '\r' ends a paragraph, '\v'
  // breaks a line, '\f' breaks the page, '\x0e' the column. In the footer,
  // the text is added to the footer's parts.
  void Tape(const OUString& texte);
  void Saut(css::style::BreakType type);
  // A text file's content (see source_text.h), each line a paragraph; throws
  // AutomationError naming the file when it cannot be read.
  void InsereFichier(const std::string& chemin);
  // The time the office needs grows with the length of one insertion, so a
  // long text goes in a few thousand characters at a time.
  void InsereLong(const std::u16string& texte);
  // texte inserted at the end of plage, which grows over it.
  void InsereApres(const Reference<css::text::XTextCursor>& plage, const OUString& texte);

  // ---- Formats of a range
  // A paragraph style on every paragraph the range touches; the character
  // formatting they carry goes, as the word processor does when a paragraph
  // style is applied to a whole paragraph.
  void StyleDeParagraphe(const TextRange& plage, const OUString& nom);
  void StyleDeCaracteres(const TextRange& plage, const OUString& nom);
  void Alignement(const TextRange& plage, int32_t alignement);
  void Police(const TextRange& plage, const OUString& nom, double points);
  void Langue(const TextRange& plage, int32_t langue);
  // The language of the document's base style, which every paragraph
  // inherits (the word processor's attached template).
  void LangueDuModele(int32_t langue);
  // The paragraph the range starts in, as a range over it.
  Reference<css::text::XTextCursor> Paragraphe(const TextRange& point) const;
  Reference<css::text::XTextCursor> Mot(const TextRange& point) const;

  // ---- Styles (writer_layout.cpp)
  // Adds a style to the document: a character style (caracteres) or a
  // paragraph style; "already exists" when one of that name does.
  Reference<css::beans::XPropertySet> AjouteStyle(const OUString& nom, bool caracteres);
  Reference<css::beans::XPropertySet> Style(const OUString& nom, bool caracteres) const;
  // The paragraph style of a built-in style of the word processor (-1 Normal,
  // -2 to -10 Heading 1 to 9) or of one of its French names ("Titre 1",
  // "Normal"); empty when it has none.
  static OUString StyleIntegre(int32_t numero);
  static OUString StyleIntegre(const OUString& nomFrancais);

  // ---- The page (writer_layout.cpp)
  TMarges Marges() const { return marges_; }
  void DefinitMarges(const TMarges& marges);
  double LargeurPage();
  double HauteurPage();
  void DefinitTaillePage(double largeur, double hauteur);
  bool Paysage();
  void DefinitPaysage(bool paysage);
  // The page style of the document's first page, and the one in effect at
  // point.
  Reference<css::beans::XPropertySet> StyleDePage();
  Reference<css::beans::XPropertySet> StyleDePageEn(const TextRange& point);
  // The width the main text has on the page, in points.
  double LargeurTexte();

  // ---- Columns (writer_layout.cpp). Their owner is a text section of the
  // document, or a page style: the document's own, or one of its copies that
  // the pages take from a page break on to the end.
  // The owner of the columns at point.
  Reference<css::beans::XPropertySet> ColonnesEn(const TextRange& point);
  // The owner of the columns of the paragraphs from de to a: the page style
  // when they are the whole text, a new page style when they run from a
  // page break to the end, else a text section made over them.
  Reference<css::beans::XPropertySet> ColonnesDe(const TextRange& de,
                                                 const TextRange& a);
  static int32_t NombreDeColonnes(const Reference<css::beans::XPropertySet>& porteur);
  // n columns, the word processor's spacing between them.
  static void DefinitColonnes(const Reference<css::beans::XPropertySet>& porteur, int32_t n);
  static void EspaceColonnesEgalement(const Reference<css::beans::XPropertySet>& porteur);
  static void LigneEntreColonnes(const Reference<css::beans::XPropertySet>& porteur, bool ligne);
  static bool LigneEntreColonnes(const Reference<css::beans::XPropertySet>& porteur);
  // The width of column index (from 0) in points.
  double LargeurColonne(const Reference<css::beans::XPropertySet>& porteur, int32_t index);

  // ---- The footer (writer_layout.cpp). While it is edited the selection is
  // at its end; what the servers put there is kept as parts, so that the
  // first page's own footer (without its page number) can be made from them.
  void OuvrePiedDePage();
  void FermePiedDePage();
  void AjouteAuPied(const TPieceDePied& piece);

  // ---- The table of contents over heading levels de to a, at plage
  // (writer_layout.cpp); replaces the document's table when remplace.
  void TableDesMatieres(const TextRange& plage, int32_t de, int32_t a, bool remplace);
  // Brings every table of contents up to date with the layout.
  void MetAJourTables();
  // Lays the pages out up to the end of the text.
  void MetEnPages();

  // ---- Saving (writer_layout.cpp). Throws AutomationError naming the file.
  void EnregistreSous(const std::string& chemin, FormatDocument format);

  // ---- Pictures (writer_pictures.cpp)
  // A picture from a file, or from bytes (what the clipboard held); throws
  // AutomationError naming the file when it is no picture the office reads.
  // Anchored as a character at the selection (enLigne), else to the
  // paragraph of ancre.
  std::shared_ptr<TImage> InsereImage(const std::string& chemin, const TextRange& ancre,
                                      bool enLigne);
  std::shared_ptr<TImage> InsereImage(const std::string& octets, const std::string& nom,
                                      const TextRange& ancre, bool enLigne);
  // The picture in the paragraph of the selection; "no picture" otherwise.
  std::shared_ptr<TImage> ImageSelectionnee();

 private:
  // Runs with the layout brought up to date (see the class comment).
  template <class F>
  auto AvecDisposition(F&& f) {
    LayoutAJour miseAJour(*this);
    return f();
  }
  // Runs f on the view cursor put where the selection is, with the layout up
  // to date; the selection then is where f left the view cursor.
  template <class F>
  void SurLaVue(F&& f) {
    if (pied_) throw AutomationError("This command is not available in the footer.");
    LayoutAJour miseAJour(*this);
    PlaceLaVue();
    f();
    selection_->gotoRange(vue_->getStart(), false);
    selection_->gotoRange(vue_->getEnd(), true);
  }
  void PlaceLaVue();
  struct LayoutAJour {
    explicit LayoutAJour(TWriterDocument& d);
    ~LayoutAJour();
    TWriterDocument& document;
    int verrous;
  };
  void VerifieOuvert() const;
  // The main text's length is kept as it changes, so that a position near
  // the end (where the book grows) is counted from the end. Changes the
  // servers do not count make it read anew.
  void Allonge(int32_t caracteres) {
    if (longueur_) *longueur_ += caracteres;
  }
  void Invalide() { longueur_.reset(); }
  bool DansLeCorps(const TextRange& plage) const;
  int32_t AncresApres(const TextRange& point);
  // The line moves without the layout, where the paragraphs are sure to hold
  // one line each; false when the layout is needed.
  bool LignesSansDisposition(int n);
  bool BordDeLigneSansDisposition(bool fin);
  bool UneLigne(const Reference<css::text::XTextCursor>& paragraphe, double largeur);
  Reference<css::text::XTextCursor> PlageDeCaracteres(const TextRange& plage) const;
  void AppliqueMarges();
  void RecomposePied();
  Reference<css::beans::XPropertySet> NouveauStyleDePage(const Reference<css::text::XTextCursor>& debut);
  void EcritPieces(const Reference<css::text::XText>& texte, bool premierePage);
  std::shared_ptr<TImage> Place(const Reference<css::uno::XInterface>& graphique, const std::string& nom,
                                const TextRange& ancre, bool enLigne);

  TOfficeSession& session_;
  Reference<css::lang::XComponent> composant_;
  Reference<css::text::XTextDocument> modele_;
  Reference<css::frame::XModel> model_;
  Reference<css::text::XTextViewCursor> vue_;
  Reference<css::text::XTextCursor> selection_;
  std::optional<int32_t> longueur_;
  // Paragraphs added since the pages were last laid out (see InsereLong).
  int32_t paragraphesSansPages_ = 0;
  int64_t paragraphesEcrits_ = 0;
  bool ouvert_ = true;
  bool montre_ = false;
  bool verrouille_ = false;
  int32_t typeDeVue_ = 1;
  TMarges marges_;
  // The page styles the document uses: its first, then the copies made.
  std::vector<Reference<css::beans::XPropertySet>> pages_;
  // Where each page style after the first starts (pages_[i + 1] at
  // debutsDePages_[i]): a cursor at the start of the paragraph that names it.
  std::vector<Reference<css::text::XTextCursor>> debutsDePages_;
  // That start, found anew in the text (see StyleDePageEn).
  Reference<css::text::XTextRange> DebutDePage(size_t i);
  bool piedActif_ = false;  // the footer is on
  struct PiedEnCours {
    Reference<css::text::XTextCursor> curseur;
  };
  std::optional<PiedEnCours> pied_;
  std::vector<TPieceDePied> pieces_;
  bool premierePageAPart_ = false;
  std::vector<std::shared_ptr<TImage>> images_;
};

}  // namespace quillmap::office
