// "Word.Application" on Writer: each behaviour of the Word 97 object model
// the documentation generator uses, a short sequence each, checked on the
// Writer document it makes.

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/style/ParagraphAdjust.hpp>
#include <com/sun/star/text/XDocumentIndexesSupplier.hpp>
#include <com/sun/star/text/XTextColumns.hpp>
#include <com/sun/star/text/XTextGraphicObjectsSupplier.hpp>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "office_fixture.h"
#include "word/office/office_session.h"
#include "word/office/uno_util.h"
#include "word/office/word_texts.h"
#include "word/office/writer_document.h"

namespace quillmap::test {
namespace {

using namespace quillmap::office;
using css::beans::XPropertySet;

// Fixes the type to a 32-bit integer, so that a literal in an argument list makes an integer
// variant.
TVariant N(int32_t v) { return TVariant(v); }
// Automation's true is -1, all bits set, and it is passed here as an integer rather than a bool.
const TVariant kVrai{int32_t(-1)};

// Gives each case a new document in the office all cases share. Cases act through automation
// objects and check either through the same objects or, by way of Sur, on the Writer document
// beneath them.
class Word97Test : public ::testing::Test {
 protected:
  // The order matters: NouveauDocument97 activates its document, and ActiveWriter then returns the
  // Writer side of that same one.
  void SetUp() override {
    w_ = NouveauDocument97();
    writer_ = &ActiveWriter();
  }
  // As the driver reads them: afresh before each call.
  TVariant Sel() { return Lit(w_.application, "Selection"); }
  TVariant Vue() { return Lit(Lit(Lit(w_.application, "ActiveWindow"), "ActivePane"), "View"); }
  TVariant Doc() { return w_.document; }
  TWriterDocument& Writer() { return *writer_; }
  // Runs on the office thread, where the Writer document is used.
  template <class F>
  auto Sur(F&& f) {
    return writer_->Session().Appel(std::forward<F>(f));
  }
  // The whole main text, taken by stretching a cursor from start to end. Writer joins paragraphs
  // with a line feed, so "Hello\rWorld\r" typed reads back as "Hello\nWorld\n".
  std::string Corps() {
    return Sur([&] {
      Reference<css::text::XTextCursor> c = Writer().Corps()->createTextCursor();
      c->gotoEnd(true);
      return Utf8(c->getString());
    });
  }
  std::string Texte(const TVariant& range) { return Lit(range, "Text").Texte(); }

  Word97 w_;
  TWriterDocument* writer_ = nullptr;
};

// Follows one text through selection, moves and typing. "Hello" takes 0 to 5 and its end is at 5,
// "World" takes 6 to 11 and its end is at 11, and the last, empty paragraph starts at 12.
TEST_F(Word97Test, PositionsCountCharactersOfTheMainTextBothWays) {
  Appelle(Sel(), "TypeText", {"Hello\rWorld\r"});
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 12) << "a paragraph end counts one";
  EXPECT_EQ(Lit(Lit(Doc(), "Content"), "End").Entier(), 13) << "the content counts the last paragraph's end too";
  Appelle(Appelle(Doc(), "Range", {N(6)}, {{"End", N(11)}}), "Select");
  EXPECT_EQ(Texte(Lit(Sel(), "Range")), "World");
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 6);
  EXPECT_EQ(Lit(Sel(), "End").Entier(), 11);
  // A move left from a selection collapses it first, counting one.
  Appelle(Sel(), "MoveLeft", {}, {{"Unit", N(1)}, {"Count", N(2)}, {"Extend", N(0)}});
  // The selection 6 to 11 collapses to 6, which uses one of the two counts, and the other moves to
  // 5.
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 5);
  // Extend 1 keeps the start at 5 and carries the end to 12, so the text begins with the end of
  // "Hello".
  Appelle(Sel(), "EndKey", {}, {{"Unit", N(6)}, {"Extend", N(1)}});
  EXPECT_EQ(Texte(Lit(Sel(), "Range")), "\nWorld\n");
  // Direction 0 collapses to the end of the selection, 12, and not to its start, 5.
  Appelle(Sel(), "Collapse", {}, {{"Direction", N(0)}});
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 12);
  // The paragraph's end is a word of its own, as in the word processor.
  Appelle(Sel(), "MoveLeft", {}, {{"Unit", N(2)}, {"Count", N(1)}});
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 11);
  Appelle(Sel(), "MoveLeft", {}, {{"Unit", N(2)}, {"Count", N(1)}});
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 6) << "a word to the left";
  // Typing replaces the selection.
  Appelle(Appelle(Doc(), "Range", {N(0), N(5)}), "Select");
  Appelle(Sel(), "TypeText", {"Bye"});
  // Three characters took the place of five, so the caret stands at 3, right after them.
  EXPECT_EQ(Corps(), "Bye\nWorld\n");
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 3);
}

TEST_F(Word97Test, MovesUpByLinesAndBreaksPagesAndColumns) {
  // "one" starts at 0, "two" at 4 and an empty paragraph at 8; the caret is left at 9. Two lines
  // up therefore pass 8 and reach 4.
  Appelle(Sel(), "TypeText", {"one\rtwo\r\r"});
  Appelle(Sel(), "MoveUp", {}, {{"Unit", N(5)}, {"Count", N(2)}, {"Extend", N(0)}});
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 4) << "the start of \"two\"";
  // A long paragraph spreads over lines: the layout tells where up goes.
  Appelle(Sel(), "EndKey", {}, {{"Unit", N(6)}});
  std::string long_;
  for (int i = 0; i < 60; ++i) long_ += "word" + std::to_string(i) + " ";
  Appelle(Sel(), "TypeText", {long_});
  Appelle(Sel(), "MoveUp", {}, {{"Unit", N(5)}, {"Count", N(1)}});
  // The long paragraph starts at 9 and holds 410 characters, so the content ends at 420. One line
  // up must land strictly inside it, well before the end; a move by whole paragraphs would leave
  // it. The exact place depends on the fonts, hence the loose bounds.
  const int32_t fin = Lit(Lit(Doc(), "Content"), "End").Entier();
  EXPECT_GT(Lit(Sel(), "Start").Entier(), 9) << "still in the long paragraph";
  EXPECT_LT(Lit(Sel(), "Start").Entier(), fin - 20);

  Appelle(Sel(), "EndKey", {}, {{"Unit", N(6)}});
  Appelle(Sel(), "InsertBreak", {N(7)});
  Appelle(Sel(), "TypeText", {"page two"});
  Appelle(Sel(), "InsertBreak", {}, {{"Type", N(8)}});
  EXPECT_EQ(Corps(), "one\ntwo\n\n" + long_ + "\npage two\n") << "each break starts a paragraph";
  EXPECT_THROW(Appelle(Sel(), "InsertBreak", {N(3)}), AutomationError) << "section breaks are not served";
  // The page can be given as text in Name or as a number in Count; both forms are tried.
  Appelle(Sel(), "GoTo", {}, {{"What", N(1)}, {"Which", N(2)}, {"Name", "1"}});
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), 0) << "page 1";
  Appelle(Sel(), "GoTo", {}, {{"What", N(1)}, {"Which", N(1)}, {"Count", N(2)}});
  // "page two" has eight characters, so reading eight from the caret shows that GoTo stopped at
  // the start of that page's text.
  EXPECT_EQ(Texte(Appelle(Doc(), "Range", {Lit(Sel(), "Start"), TVariant(Lit(Sel(), "Start").Entier() + 8)})),
            "page two");
}

TEST_F(Word97Test, SetsThePageUpInPointsWithTheFooterInsideTheBottomMargin) {
  TVariant P = Lit(Lit(Doc(), "Content"), "PageSetup");
  // The width is read before the turn, because it must come back as the height afterwards.
  const float largeur = Lit(P, "PageWidth").Reel();
  Ecrit(P, "Orientation", N(1));
  EXPECT_FLOAT_EQ(Lit(P, "PageHeight").Reel(), largeur) << "landscape turns the page";
  EXPECT_EQ(Lit(P, "Orientation").Entier(), 1);
  // Writer keeps hundredths of a millimetre, a point being 2540 / 72 of them: 11.907 points become
  // 420, 28.35 become 1000, 42.525 become 1500 and 12.7575 become 450.
  const std::pair<const char*, float> marges[] = {{"TopMargin", 11.907f},   {"BottomMargin", 28.35f},
                                                  {"LeftMargin", 42.525f},  {"RightMargin", 11.34f},
                                                  {"Gutter", 0},            {"HeaderDistance", 0},
                                                  {"FooterDistance", 12.7575f}};
  for (const auto& [nom, points] : marges) Ecrit(P, nom, TVariant(points));
  // Read back in a second loop, after all the writes, so that a margin disturbed by setting a
  // later one is noticed.
  for (const auto& [nom, points] : marges) EXPECT_NEAR(Lit(P, nom).Reel(), points, 1e-3) << nom;
  Ecrit(Vue(), "SeekView", N(10));
  Ecrit(Vue(), "SeekView", N(0));
  Sur([&] {
    Reference<XPropertySet> page = Writer().StyleDePage();
    EXPECT_TRUE(ProprieteDe<bool>(page, "IsLandscape"));
    EXPECT_TRUE(ProprieteDe<bool>(page, "FooterIsOn"));
    EXPECT_EQ(ProprieteDe<int32_t>(page, "TopMargin"), 420);
    EXPECT_NEAR(ProprieteDe<int32_t>(page, "LeftMargin"), 1500, 1);
    EXPECT_EQ(ProprieteDe<int32_t>(page, "RightMargin"), 400);
    // The footer's distance is Writer's margin; the footer fills the rest.
    EXPECT_EQ(ProprieteDe<int32_t>(page, "BottomMargin"), 450);
    // The bottom margin asked for, 1000, less the footer's distance, 450, leaves 550 for the
    // footer.
    EXPECT_EQ(ProprieteDe<int32_t>(page, "FooterHeight"), 550);
  });
}

TEST_F(Word97Test, PutsTwoColumnsWithALineFromPageTwoToTheEnd) {
  // The break gives the document a second page, so that the columns can start there and page 1 can
  // be checked to stay as it was.
  Appelle(Sel(), "InsertBreak", {N(7)});
  Appelle(Sel(), "GoTo", {}, {{"What", N(1)}, {"Which", N(1)}, {"Count", N(2)}});
  Appelle(Sel(), "EndKey", {}, {{"Unit", N(6)}, {"Extend", N(1)}});
  // The content's end also counts the last paragraph's end, so the range S to E reaches the very
  // end of the document.
  TVariant E = Lit(Lit(Doc(), "Content"), "End");
  TVariant S = Lit(Sel(), "Start");
  TVariant C = Lit(Lit(Appelle(Doc(), "Range", {S, E}), "PageSetup"), "TextColumns");
  Appelle(C, "SetCount", {N(2)});
  Ecrit(C, "EvenlySpaced", kVrai);
  Ecrit(C, "LineBetween", kVrai);
  // Leaves the caret in the two-column part, so the first section of the selection read below is
  // that part and not page 1.
  Appelle(Sel(), "Collapse", {}, {{"Direction", N(0)}});
  EXPECT_EQ(Lit(C, "Count").Entier(), 2);

  const float texte = Sur([&] { return float(Writer().LargeurTexte()); });
  const float colonne = Lit(Appelle(Lit(Lit(Lit(Lit(Sel(), "Sections"), "First"), "PageSetup"), "TextColumns"), "Item",
                                    {N(1)}),
                            "Width")
                            .Reel();
  // Two equal columns share what the gap leaves; 1.27 cm is 36 points.
  EXPECT_NEAR(colonne, (texte - 36) / 2, 0.5) << "the word processor's 1.27 cm between columns";
  TVariant premiere = Lit(Lit(Lit(Doc(), "Sections"), "First"), "PageSetup");
  EXPECT_EQ(Lit(Lit(premiere, "TextColumns"), "Count").Entier(), 1) << "page 1 keeps one column";
  Sur([&] {
    Reference<css::text::XTextCursor> fin = Writer().Corps()->createTextCursor();
    fin->gotoEnd(false);
    // The page style is asked for at the end of the text, because the columns belong to the style
    // of the pages from 2 on and not to that of page 1.
    Reference<XPropertySet> page = Writer().StyleDePageEn(fin);
    Reference<css::text::XTextColumns> colonnes(page->getPropertyValue("TextColumns"), UNO_QUERY_THROW);
    EXPECT_EQ(colonnes->getColumnCount(), 2);
    Reference<XPropertySet> ligne(colonnes, UNO_QUERY_THROW);
    EXPECT_TRUE(ProprieteDe<bool>(ligne, "SeparatorLineIsOn"));
    EXPECT_GT(ProprieteDe<int32_t>(ligne, "SeparatorLineWidth"), 0) << "a line that is drawn";
  });
}

// Covers three ways to give a style: by its object, by a built-in number and, for alignment, on a
// paragraph. The checks on the Writer side tell a character style from a paragraph style.
TEST_F(Word97Test, MakesStylesHeadingsAndCentredParagraphs) {
  TVariant style = Appelle(Lit(Doc(), "Styles"), "Add", {}, {{"Name", "Pascal code"}, {"Type", N(2)}});
  Ecrit(Lit(style, "Font"), "Name", "Courier New");
  Ecrit(Lit(style, "Font"), "Size", N(7));
  // A second style of the same name is refused instead of returning the first.
  EXPECT_THROW(Appelle(Lit(Doc(), "Styles"), "Add", {}, {{"Name", "Pascal code"}, {"Type", N(2)}}), AutomationError);
  Appelle(Sel(), "TypeText", {"\r\r"});
  // Two paragraph ends leave the caret at 2, and two lines up bring it to 0, the paragraph that
  // becomes the heading.
  Appelle(Sel(), "MoveUp", {}, {{"Unit", N(5)}, {"Count", N(2)}, {"Extend", N(0)}});
  TVariant R = Lit(Sel(), "Range");
  Ecrit(R, "Style", N(-2));
  Appelle(R, "InsertAfter", {"Alpha"});
  // R was empty at 0 and now spans 0 to 5, which is why it can go on to align the paragraph it
  // filled.
  EXPECT_EQ(Texte(R), "Alpha") << "the range grows over what it inserts";
  Ecrit(Appelle(Lit(R, "Paragraphs"), "Item", {N(1)}), "Alignment", N(1));
  Appelle(Sel(), "EndKey", {}, {{"Unit", N(6)}});
  // "Alpha" and two paragraph ends come before, so S is 7, and the 12 characters typed next are
  // selected as 7 to 19.
  const int32_t S = Lit(Sel(), "Start").Entier();
  Appelle(Sel(), "TypeText", {"unit A;\rend."});
  Appelle(Appelle(Doc(), "Range", {N(S), Lit(Sel(), "Start")}), "Select");
  Ecrit(Sel(), "Style", style);
  Sur([&] {
    Reference<css::text::XTextCursor> c = Writer().Corps()->createTextCursor();
    EXPECT_EQ(Utf8(ProprieteDe<OUString>(c, "ParaStyleName")), "Heading 1");
    EXPECT_EQ(ProprieteDe<int16_t>(c, "ParaAdjust"), int16_t(css::style::ParagraphAdjust_CENTER));
    c->gotoEnd(false);
    // Steps back over the last character, so that the properties are read within the styled text
    // and not at its edge.
    c->goLeft(1, false);
    EXPECT_EQ(Utf8(ProprieteDe<OUString>(c, "CharStyleName")), "Pascal code");
    // The source has a character style, so its paragraphs keep the default style while the size of
    // 7 comes from the character style.
    EXPECT_EQ(Utf8(ProprieteDe<OUString>(c, "ParaStyleName")), "Standard");
    EXPECT_FLOAT_EQ(ProprieteDe<float>(c, "CharHeight"), 7);
  });
  EXPECT_THROW(Ecrit(Sel(), "Style", N(-42)), AutomationError) << "a built-in style it does not serve";
}

// Types the footer piece by piece, in the order in which the text is compared at the end: spaces,
// year, page count, page number.
TEST_F(Word97Test, WritesTheFooterWithTextFieldsAndThePageNumberAtTheRight) {
  EXPECT_THROW(Lit(Sel(), "HeaderFooter"), AutomationError) << "the selection is in the main text";
  EXPECT_EQ(Lit(Vue(), "Type").Entier(), 1);
  Ecrit(Vue(), "Type", N(3));
  Ecrit(Vue(), "SeekView", N(10));
  Appelle(Sel(), "TypeText", {"   "});
  Appelle(Sel(), "InsertDateTime", {}, {{"DateTimeFormat", "aaaa"}, {"InsertAsField", false}});
  Appelle(Sel(), "TypeText", {". "});
  // This field is the page count, which is the "1" of "1 pages" in the expected text.
  Appelle(Lit(Sel(), "Fields"), "Add", {}, {{"Range", Lit(Sel(), "Range")}, {"Type", N(26)}});
  Appelle(Sel(), "TypeText", {" pages. "});
  Appelle(Lit(Lit(Sel(), "HeaderFooter"), "PageNumbers"), "Add", {},
          {{"PageNumberAlignment", N(2)}, {"FirstPage", kVrai}});
  EXPECT_THROW(Appelle(Sel(), "InsertDateTime", {}, {{"DateTimeFormat", "HH"}, {"InsertAsField", kVrai}}),
               AutomationError)
      << "dates only as text";
  // Leaving the footer puts the selection back in the main text; otherwise "body" would be typed
  // into the footer.
  Ecrit(Vue(), "SeekView", N(0));
  EXPECT_EQ(Lit(Vue(), "SeekView").Entier(), 0);
  Appelle(Sel(), "TypeText", {"body"});
  EXPECT_EQ(Corps(), "body") << "the main text again";
  // The expected year comes from the local clock, and tm_year counts from 1900.
  const std::string annee = std::to_string(1900 + [] {
                              std::time_t t = std::time(nullptr);
                              return localtime(&t)->tm_year;
                            }());
  Sur([&] {
    Reference<css::text::XText> pied(Propriete(Writer().StyleDePage(), "FooterText"), UNO_QUERY_THROW);
    // The fields as Writer's model shows them: 1 page, then the page number
    // after a tab (its digit is the layout's, drawn per page: the book's
    // test reads it from the PDF).
    const std::string texte = Utf8(pied->getString());
    // The last character, the page number itself, is cut off before comparing.
    EXPECT_EQ(texte.substr(0, texte.size() - 1), "   " + annee + ". 1 pages. \t");
  });
}

TEST_F(Word97Test, AddsPicturesThatKeepTheirProportionsWhenLocked) {
  const std::string bmp = DossierDeTest().Write("w97/pic.bmp", Bitmap(40, 20));
  Appelle(Sel(), "TypeText", {"\r"});
  const int32_t S = Lit(Sel(), "Start").Entier();
  // Two spaces are typed and selected to serve as the picture's anchor.
  Appelle(Sel(), "TypeText", {"  "});
  Appelle(Appelle(Doc(), "Range", {}, {{"Start", N(S)}, {"End", Lit(Sel(), "Start")}}), "Select");
  TVariant G = Appelle(Lit(Doc(), "Shapes"), "AddPicture", {}, {{"Anchor", Lit(Sel(), "Range")}, {"FileName", bmp}});
  // At 96 DPI a pixel is 0.75 point, so 40 by 20 pixels make 30 by 15 points.
  EXPECT_NEAR(Lit(G, "Width").Reel(), 30, 0.1) << "40 pixels at 96 DPI";
  EXPECT_NEAR(Lit(G, "Height").Reel(), 15, 0.1);
  Ecrit(G, "LockAspectRatio", kVrai);
  Ecrit(G, "LockAnchor", kVrai);
  // With the ratio locked, ten times the width takes the height from 15 to 150. The height of 100
  // set next brings the width to 200, so the lock works from either side.
  Ecrit(G, "Width", TVariant(300.0f));
  EXPECT_NEAR(Lit(G, "Height").Reel(), 150, 0.1);
  Ecrit(G, "Height", TVariant(100.0f));
  EXPECT_NEAR(Lit(G, "Width").Reel(), 200, 0.1);
  Ecrit(G, "LockAspectRatio", N(0));
  Ecrit(G, "Width", TVariant(50.0f));
  EXPECT_NEAR(Lit(G, "Height").Reel(), 100, 0.1) << "unlocked, the height stays";
  Ecrit(G, "Left", TVariant(0.0f));
  Ecrit(G, "Top", TVariant(12.0f));
  EXPECT_NEAR(Lit(G, "Top").Reel(), 12, 0.1);
  EXPECT_EQ(Lit(Sel(), "Start").Entier(), S) << "a shape takes no place in the text";
  Sur([&] {
    Reference<css::text::XTextGraphicObjectsSupplier> images(Writer().Modele(), UNO_QUERY_THROW);
    EXPECT_EQ(images->getGraphicObjects()->getElementNames().getLength(), 1);
  });
}

// Tries a missing text file, a missing picture and a file that exists but holds no picture.
TEST_F(Word97Test, FilesThatCannotBeReadFailNamingThem) {
  const std::string absent = DossierDeTest().path() + "/w97/absent.pas";
  const std::string texte = DossierDeTest().Write("w97/not-a-picture.bmp", "unit NotAPicture;");
  const struct {
    std::function<void()> appel;
    std::string fichier;
  } cas[] = {
      {[&] { Appelle(Sel(), "InsertFile", {}, {{"FileName", absent}}); }, absent},
      {[&] { Appelle(Lit(Doc(), "Shapes"), "AddPicture", {absent}); }, absent},
      {[&] { Appelle(Lit(Doc(), "Shapes"), "AddPicture", {texte}); }, texte},
  };
  for (const auto& c : cas) {
    // Caught by hand and not with EXPECT_THROW, because the message is checked too: it must hold
    // the file's path.
    try {
      c.appel();
      ADD_FAILURE() << "no error for " << c.fichier;
    } catch (const AutomationError& e) {
      EXPECT_NE(std::string(e.what()).find(c.fichier), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(Corps(), "") << "nothing was inserted";
}

TEST_F(Word97Test, MakesATableOfContentsOfTheHeadings) {
  // Each pass types a title, goes up one line to style it and returns to the end before typing the
  // text; without the return the text would land in the heading.
  for (const char* titre : {"Alpha", "Beta"}) {
    Appelle(Sel(), "TypeText", {std::string(titre) + "\r"});
    Appelle(Sel(), "MoveUp", {}, {{"Unit", N(5)}, {"Count", N(1)}});
    Ecrit(Sel(), "Style", N(-2));
    Appelle(Sel(), "EndKey", {}, {{"Unit", N(6)}});
    Appelle(Sel(), "TypeText", {"text\r"});
  }
  // A table built from fields is refused, while the call below passes the same argument as false
  // and is accepted.
  EXPECT_THROW(Appelle(Lit(Doc(), "TablesOfContents"), "Add", {}, {{"Range", Lit(Sel(), "Range")}, {"UseFields", kVrai}}),
               AutomationError);
  Appelle(Lit(Doc(), "TablesOfContents"), "Add", {},
          {{"Range", Lit(Sel(), "Range")},
           {"UseHeadingStyles", kVrai},
           {"UpperHeadingLevel", N(1)},
           {"LowerHeadingLevel", N(3)},
           {"UseFields", false},
           {"RightAlignPageNumbers", kVrai},
           {"IncludePageNumbers", kVrai}});
  Sur([&] {
    Reference<css::text::XDocumentIndexesSupplier> tables(Writer().Modele(), UNO_QUERY_THROW);
    // ASSERT leaves only the lambda and not the test, so the check of the text below still runs
    // after a failure here.
    ASSERT_EQ(tables->getDocumentIndexes()->getCount(), 1);
    Reference<XPropertySet> table(tables->getDocumentIndexes()->getByIndex(0), UNO_QUERY_THROW);
    EXPECT_TRUE(ProprieteDe<bool>(table, "CreateFromOutline"));
    EXPECT_EQ(ProprieteDe<int16_t>(table, "Level"), 3);
  });
  const std::string corps = Corps();
  // Each entry is the title, a tab and the page number; both headings are on page 1.
  EXPECT_NE(corps.find("Alpha\t1\nBeta\t1"), std::string::npos) << corps;
}

TEST_F(Word97Test, SavesAWord97DocumentAnOpenDocumentOrAPdfByTheName) {
  Appelle(Sel(), "TypeText", {"saved"});
  // FileFormat is the same for the three files, so only the extension chooses the format. The
  // first bytes of each file tell which one was written.
  const struct {
    const char* nom;
    std::string debut;
  } cas[] = {
      {"book.doc", "\xD0\xCF\x11\xE0"},  // the compound file of Word 97
      {"book.odt", "PK"},
      {"book.pdf", "%PDF"},
  };
  for (const auto& c : cas) {
    const std::string chemin = DossierDeTest().path() + "/w97/" + c.nom;
    // The folder is made first, since saving does not create missing folders, as the next test
    // shows.
    std::filesystem::create_directories(DossierDeTest().path() + "/w97");
    Appelle(Doc(), "SaveAs", {},
            {{"FileName", chemin},
             {"FileFormat", N(0)},
             {"LockComments", false},
             {"Password", ""},
             {"AddToRecentFiles", kVrai},
             {"WritePassword", ""},
             {"ReadOnlyRecommended", false},
             {"EmbedTrueTypeFonts", false},
             {"SaveNativePictureFormat", false},
             {"SaveFormsData", false},
             {"SaveAsAOCELetter", false}});
    EXPECT_EQ(ReadFile(chemin).substr(0, c.debut.size()), c.debut) << c.nom;
  }
  EXPECT_NE(TextePdf(DossierDeTest().path() + "/w97/book.pdf").find("saved"), std::string::npos);
  // A .doc cannot be searched as plain text, so it is opened again and exported as PDF, which also
  // shows that it loads.
  EXPECT_NE(TextePdf(RouvreEnPdf(DossierDeTest().path() + "/w97/book.doc")).find("saved"), std::string::npos);
  EXPECT_THROW(Appelle(Doc(), "SaveAs", {}, {{"FileName", DossierDeTest().path() + "/w97/x.doc"}, {"FileFormat", N(1)}}),
               AutomationError)
      << "another format of the word processor";
}

TEST_F(Word97Test, ASaveThatCannotWriteFailsNamingTheFile) {
  // A folder nobody may write to: even the superuser cannot create a file
  // in /proc.
  const std::string dossier = getuid() == 0 ? "/proc" : DossierDeTest().MakeDir("w97/read-only");
  // Leaves read and enter rights only, so creating a file in the folder fails for an ordinary
  // user.
  if (getuid() != 0) std::filesystem::permissions(dossier, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // Two formats meet the folder that refuses writing, and the third name lies in a folder that
  // does not exist.
  for (const char* nom : {"/book.doc", "/book.pdf", "/missing-folder/book.odt"}) {
    const std::string chemin = dossier + nom;
    try {
      Appelle(Doc(), "SaveAs", {}, {{"FileName", chemin}, {"FileFormat", N(0)}});
      ADD_FAILURE() << "saved " << chemin;
    } catch (const AutomationError& e) {
      EXPECT_NE(std::string(e.what()).find(chemin), std::string::npos) << e.what();
    }
  }
  // Typing after three failed saves shows that the document and its session still answer.
  Appelle(Sel(), "TypeText", {"still there"});
  EXPECT_EQ(Corps(), "still there") << "the document lives on";
}

TEST_F(Word97Test, RefusesNamesItDoesNotKnowAsTheWordProcessorDoes) {
  // In each case the object is reached without trouble and only the last name is unknown, so the
  // error comes from that name.
  const struct {
    const char* quoi;
    std::function<void()> appel;
  } cas[] = {
      {"a method of the application", [&] { Appelle(w_.application, "Quit"); }},
      {"a property of the selection", [&] { Lit(Sel(), "Font"); }},
      {"a property write", [&] { Ecrit(Doc(), "Saved", kVrai); }},
      {"a method of a range", [&] { Appelle(Lit(Sel(), "Range"), "Delete"); }},
      {"a method of the window", [&] { Appelle(Lit(w_.application, "ActiveWindow"), "Close"); }},
  };
  for (const auto& c : cas) {
    try {
      c.appel();
      ADD_FAILURE() << c.quoi;
    } catch (const AutomationError& e) {
      // Compared as a whole, so an error with another cause does not pass for an unknown name.
      EXPECT_STREQ(e.what(), kNomInconnu) << c.quoi;
    }
  }
  // "Units" differs from the accepted "Unit" by one letter: a misspelt argument must fail and not
  // be ignored.
  EXPECT_THROW(Appelle(Sel(), "EndKey", {}, {{"Units", N(6)}}), AutomationError) << "a named argument it has not";
  EXPECT_THROW(Appelle(Sel(), "Collapse", {N(0), N(1)}), AutomationError) << "too many arguments";
  EXPECT_THROW(Ecrit(Lit(Sel(), "Range"), "Start", N(3)), AutomationError) << "a property it only reads";
}

}  // namespace
}  // namespace quillmap::test
