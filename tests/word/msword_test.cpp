// The documentation driver against a word processor that records every
// call: both forms' sequences, call by call with their arguments, the
// connection's ways in and out, and each failure reported once.

#include "word/msword.h"

#include <gtest/gtest.h>

#include "model/project_fixture.h"
#include "settings/settings.h"
#include "support/test_support.h"
#include "word/clipboard.h"
#include "platform/metafile.h"
#include "settings/basic_units.h"
#include "word/recording_server.h"

namespace quillmap {
namespace {

// The program around the driver, scripted: what it was asked, what it
// answers.
class InterfaceScriptee : public TInterfaceWord {
 public:
  void Message(const std::string& texte) override { vus.push_back("message: " + texte); }
  bool Question(const std::string& texte) override {
    vus.push_back("question: " + texte);
    return reponse;
  }
  void Information(const std::string& texte) override { vus.push_back("information: " + texte); }
  // Flips the shared setting itself, as the driver expects: after a Yes it goes on with whichever
  // form the setting then names.
  void BasculeWord() override {
    vus.push_back("switch");
    Parametres().MSWord95 = !Parametres().MSWord95;
  }
  std::string NomDiagramme() override { return diagramme; }
  std::string NomDocument() override { return document; }
  void EcritDiagramme(const std::string& chemin) override { vus.push_back("diagram written to " + chemin); }

  std::vector<std::string> vus;
  // Question gives this same answer each time; No is the default, so a test that wants the switch
  // has to set it.
  bool reponse = false;
  std::string diagramme = "/p/Demo.EMF";
  std::string document = "/p/Demo.DOC";
};

class MSWordTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    test::ProjectTest::SetUp();
    // Aliases shorten the paths in the journal and build on each other: WordApplication.Documents
    // becomes Documents, what its Add call returns becomes Document, and later keys start from
    // that short name. Changing one alias changes the expected lines and the keys of the scripted
    // values below.
    word97_.Alias = {{"WordApplication.Selection", "Selection"},
                     {"WordApplication.ActiveWindow", "ActiveWindow"},
                     {"WordApplication.Documents", "Documents"},
                     {"Documents.Add()", "Document"},
                     {"Document.Styles.Add()", "StylePascal"},
                     {"Document.Shapes.AddPicture()", "G"}};
    // The answers are fixed and do not follow the calls: Selection.Start is 40 however much text
    // is typed. Keys leave out call arguments, so one entry serves Item() whatever its index. The
    // page sizes and margins are chosen so that the diagram's computed width and height can be
    // recognized in the journal.
    word97_.Valeurs = {{"ActiveWindow.View.SplitSpecial", TVariant(int32_t(0))},
                       {"ActiveWindow.ActivePane.View.Type", TVariant(int32_t(1))},
                       {"Document.Content.End", TVariant(int32_t(90))},
                       {"Selection.Start", TVariant(int32_t(40))},
                       {"Selection.Sections.First.PageSetup.TextColumns.Item().Width", TVariant(380.5f)},
                       {"Document.Sections.First.PageSetup.PageWidth", TVariant(841.9f)},
                       {"Document.Sections.First.PageSetup.PageHeight", TVariant(595.3f)},
                       {"Document.Sections.First.PageSetup.LeftMargin", TVariant(42.5f)},
                       {"Document.Sections.First.PageSetup.RightMargin", TVariant(11.3f)},
                       {"Document.Sections.First.PageSetup.TopMargin", TVariant(11.9f)},
                       {"Document.Sections.First.PageSetup.BottomMargin", TVariant(28.35f)}};
    // The column width is text with a decimal comma and its unit, which the driver must pass back
    // as it came; the scale of 64 must come back as the vertical scale.
    word95_.Valeurs = {{"WordBasic.LitPosDébSél()", TVariant(int32_t(7))},
                       {"WordBasic.CurValues.FormatColonnes.LargeurColonne", TVariant("12,4 cm")},
                       {"WordBasic.CurValues.FormatImage.EchelleX", TVariant(int32_t(64))}};
    // The picture has to exist on disk, since the driver leaves the picture step out for a path
    // with no file behind it.
    Ecris("Pic.BMP", "BM");
    Ecris("A.pas", "unit A;\ninterface\nimplementation\nend.\n");
    image_ = Chemin("Pic.BMP");
    source_ = Chemin("A.pas");
  }

  // The journal of server s from line debut, the test's file names shown as
  // <picture> and <source>.
  std::string Journal(const test::RecordingServer& s, size_t debut = 0) const {
    std::string j = s.Lignes(debut);
    // The fixture's paths are replaced by fixed names so that the expected text does not depend on
    // where the files are written.
    for (auto [chemin, nom] : {std::pair{image_, "<picture>"}, std::pair{source_, "<source>"}}) {
      // Each pass replaces one occurrence and searches again from the start; this ends because the
      // replacement does not contain the path.
      for (size_t p; (p = j.find(chemin)) != std::string::npos;) j.replace(p, chemin.size(), nom);
    }
    return j;
  }

  // Opens the connection in the form asked and forgets the calls it took.
  void Ouvre(bool word95) {
    // The setting comes before Charger, which reads it to choose between the two servers.
    Parametres().MSWord95 = word95;
    // A failed ASSERT leaves only this helper, not the test that called it, so the test would go
    // on with a closed driver.
    ASSERT_TRUE(word_.Charger());
    // Dropping the opening calls lets the expected journals begin with the first call of the stage
    // under test.
    word97_.Journal.clear();
    word95_.Journal.clear();
  }

  // The first string is the program identifier the driver asks for, the second the name its root
  // object has in the journal. Both servers are declared before the driver, so they are built
  // before it and destroyed after it.
  test::RecordingServer word97_{"Word.Application", "WordApplication"};
  test::RecordingServer word95_{"Word.Basic", "WordBasic"};
  InterfaceScriptee interface_;
  // Holds a reference to interface_, which therefore has to be declared above it.
  TMSWord word_{interface_};
  std::string image_, source_;
  test::FakeMeasurer mesure_;
};

TEST_F(MSWordTest, Word97NewDocumentLaysThePagesOutAndWritesTheFooter) {
  Ouvre(false);
  word_.NouvelleDocumentation();
  // The whole journal is compared, so an extra property read or a changed order fails too. Margins
  // are centimetres times 28.35: 0.42 gives 11.907, 1.5 gives 42.525 and 0.45 gives 12.7575. The
  // margins go to the whole content, but the two columns only to Document.Range(40, 90), whose
  // ends are the scripted Selection.Start and Content.End. For the footer the view type, read as
  // 1, goes to 3 and returns to 1 once SeekView is back at 0.
  EXPECT_EQ(word97_.Lignes(), R"(get Documents
call Documents.Add()
call Document.Activate()
get Document.AttachedTemplate
put Document.AttachedTemplate.LanguageID = 1024
get Selection
call Selection.WholeStory()
get Selection
put Selection.LanguageID = 1024
get Document.Styles
call Document.Styles.Add(Name:="Pascal code", Type:=2)
get StylePascal.Font
put StylePascal.Font.Name = "Courier New"
get StylePascal.Font
put StylePascal.Font.Size = 7
get Selection
call Selection.EndKey(Unit:=6)
get Selection
call Selection.InsertBreak(7)
get Selection
call Selection.Collapse(Direction:=0)
get Document.Content
get Document.Content.PageSetup
put Document.Content.PageSetup.Orientation = 1
put Document.Content.PageSetup.TopMargin = 11.907
put Document.Content.PageSetup.BottomMargin = 28.35
put Document.Content.PageSetup.LeftMargin = 42.525
put Document.Content.PageSetup.RightMargin = 11.34
put Document.Content.PageSetup.Gutter = 0
put Document.Content.PageSetup.HeaderDistance = 0
put Document.Content.PageSetup.FooterDistance = 12.7575
get Selection
call Selection.Collapse(Direction:=0)
get Selection
call Selection.GoTo(What:=1, Which:=1, Count:=2)
get Selection
call Selection.EndKey(Unit:=6, Extend:=1)
get Document.Content
get Document.Content.End
get Selection
get Selection.Start
call Document.Range(40, 90)
get Document.Range().PageSetup
get Document.Range().PageSetup.TextColumns
call Document.Range().PageSetup.TextColumns.SetCount(2)
put Document.Range().PageSetup.TextColumns.EvenlySpaced = -1
put Document.Range().PageSetup.TextColumns.LineBetween = -1
get Selection
call Selection.Collapse(Direction:=0)
call Document.Activate()
get ActiveWindow
get ActiveWindow.View
get ActiveWindow.View.SplitSpecial
get ActiveWindow
get ActiveWindow.ActivePane
get ActiveWindow.ActivePane.View
get ActiveWindow.ActivePane.View.Type
get ActiveWindow
get ActiveWindow.ActivePane
get ActiveWindow.ActivePane.View
put ActiveWindow.ActivePane.View.Type = 3
get ActiveWindow
get ActiveWindow.ActivePane
get ActiveWindow.ActivePane.View
put ActiveWindow.ActivePane.View.SeekView = 10
get Selection
call Selection.TypeText("   ")
get Selection
call Selection.InsertDateTime(DateTimeFormat:="jjjj MMMM j aaaa", InsertAsField:=False)
get Selection
call Selection.TypeText(" at ")
get Selection
call Selection.InsertDateTime(DateTimeFormat:="HH:mm", InsertAsField:=False)
get Selection
call Selection.TypeText(". ")
get Selection
get Selection.Range
get Selection
get Selection.Fields
call Selection.Fields.Add(Range:=Selection.Range, Type:=26)
get Selection
call Selection.TypeText(" pages. ")
get Selection
get Selection.HeaderFooter
get Selection.HeaderFooter.PageNumbers
call Selection.HeaderFooter.PageNumbers.Add(PageNumberAlignment:=2, FirstPage:=-1)
get ActiveWindow
get ActiveWindow.ActivePane
get ActiveWindow.ActivePane.View
put ActiveWindow.ActivePane.View.SeekView = 0
get ActiveWindow
get ActiveWindow.View
get ActiveWindow.View.SplitSpecial
get ActiveWindow
get ActiveWindow.ActivePane
get ActiveWindow.ActivePane.View
put ActiveWindow.ActivePane.View.Type = 1
)");
  // One status text per step, in the order of the steps.
  EXPECT_EQ(hooks_.etats, (std::vector<std::string>{"Creating new document", "Tuning page setup",
                                                     "Defining page footer"}));
}

TEST_F(MSWordTest, Word97ChapterHasTitlePictureAndSourceInPascalCode) {
  Ouvre(false);
  word_.NouvelleDocumentation();
  // Marks where the chapter's calls begin. The new document has to come first, because AjouteUnite
  // works on the Document it created.
  const size_t debut = word97_.Journal.size();
  hooks_.etats.clear();
  word_.AjouteUnite("A", image_, source_);
  // Title, picture, then source. Selection.Start is read before and after each insertion to get
  // the ends of a range; as the script answers 40 both times, the journal shows 40 to 40. The
  // picture's aspect ratio is locked before its width is set to the column's 380.5, so its height
  // can follow. The source is inserted first and styled afterwards over its range, and StylePascal
  // appears without quotes because the style object itself is passed, not its name.
  EXPECT_EQ(Journal(word97_, debut), R"(call Document.Activate()
get Selection
call Selection.EndKey(Unit:=6)
get Selection
call Selection.TypeText("\r\r")
get Selection
call Selection.MoveUp(Unit:=5, Count:=2, Extend:=0)
get Selection
get Selection.Range
put Selection.Range.Style = -2
call Selection.Range.InsertAfter("A")
get Selection.Range.Paragraphs
call Selection.Range.Paragraphs.Item(1)
put Selection.Range.Paragraphs.Item().Alignment = 1
get Selection
call Selection.EndKey(Unit:=6)
call Document.Activate()
get Selection
call Selection.TypeText("\r")
get Selection
get Selection.Start
get Selection
call Selection.TypeText("  ")
get Selection
get Selection.Start
call Document.Range(Start:=40, End:=40)
call Document.Range().Select()
get Selection
get Selection.Range
get Document.Shapes
call Document.Shapes.AddPicture(Anchor:=Selection.Range, FileName:="<picture>")
put G.LockAspectRatio = -1
put G.LockAnchor = -1
get Selection
get Selection.Sections
get Selection.Sections.First
get Selection.Sections.First.PageSetup
get Selection.Sections.First.PageSetup.TextColumns
call Selection.Sections.First.PageSetup.TextColumns.Item(1)
get Selection.Sections.First.PageSetup.TextColumns.Item().Width
put G.Width = 380.5
get Selection
call Selection.Collapse(Direction:=0)
get Selection
call Selection.TypeText("\r")
call Document.Activate()
get Selection
get Selection.Start
get Selection
call Selection.InsertFile(FileName:="<source>")
get Selection
call Selection.TypeText("\r")
get Selection
call Selection.EndKey(Unit:=6)
get Selection
call Selection.MoveLeft(Unit:=1, Count:=1, Extend:=0)
get Selection
get Selection.Start
call Document.Range(Start:=40, End:=40)
call Document.Range().Select()
get Selection
put Selection.Style = StylePascal
get Selection
call Selection.EndKey(Unit:=6)
get Selection
call Selection.InsertBreak(Type:=8)
get Selection
call Selection.Collapse(Direction:=0)
)");
  EXPECT_EQ(hooks_.etats,
            (std::vector<std::string>{"Inserting title", "Inserting associated picture", "Inserting pascal file"}));

  // Without a picture file: no picture step at all.
  hooks_.etats.clear();
  // A second chapter in the same document, read from its own mark so that the first chapter's
  // AddPicture cannot satisfy or spoil the search.
  const size_t sans = word97_.Journal.size();
  word_.AjouteUnite("B", Chemin("Missing.BMP"), source_);
  EXPECT_EQ(Journal(word97_, sans).find("AddPicture"), std::string::npos);
  // Only the picture step drops out; the title and the source are still written.
  EXPECT_EQ(hooks_.etats, (std::vector<std::string>{"Inserting title", "Inserting pascal file"}));
}

TEST_F(MSWordTest, Word97EndPutsTheDiagramOnPageOneTheContentsAtTheEndAndSaves) {
  Ouvre(false);
  word_.NouvelleDocumentation();
  const size_t debut = word97_.Journal.size();
  hooks_.etats.clear();
  word_.TermineDocumentation();
  // The diagram is fitted to the area inside the margins: 841.9 - 11.3 - 42.5 = 788.1 wide and
  // 595.3 - 28.35 - 11.9 = 555.05 high. The journal tells the argument types apart, -1 being an
  // integer and False a Boolean, so changing the type of an argument changes its line even where
  // both would mean the same.
  EXPECT_EQ(Journal(word97_, debut), R"(call Document.Activate()
get Document.AttachedTemplate
put Document.AttachedTemplate.LanguageID = 1024
get Selection
call Selection.WholeStory()
get Selection
put Selection.LanguageID = 1024
get Selection
call Selection.GoTo(What:=1, Which:=2, Name:="1")
call Document.Activate()
get Document.Shapes
call Document.Shapes.AddPicture("/p/Demo.EMF")
get Selection
call Selection.MoveLeft(Unit:=2, Count:=1, Extend:=0)
get Selection
get Selection.Words
call Selection.Words.Item(1)
call Selection.Words.Item().Select()
get Selection
get Selection.Paragraphs
call Selection.Paragraphs.Item(1)
put Selection.Paragraphs.Item().Alignment = 1
put G.LockAspectRatio = -1
put G.Left = 0
put G.Top = 0
get Document.Sections
get Document.Sections.First
get Document.Sections.First.PageSetup
get Document.Sections.First.PageSetup.PageWidth
get Document.Sections.First.PageSetup.RightMargin
get Document.Sections.First.PageSetup.LeftMargin
put G.Width = 788.1
get Document.Sections.First.PageSetup.PageHeight
get Document.Sections.First.PageSetup.BottomMargin
get Document.Sections.First.PageSetup.TopMargin
put G.Height = 555.05
get Selection
call Selection.Collapse(Direction:=0)
call Document.Activate()
get Selection
call Selection.Collapse(Direction:=0)
get Selection
call Selection.EndKey(6)
get Selection
get Selection.Range
get Document.TablesOfContents
call Document.TablesOfContents.Add(Range:=Selection.Range, UseHeadingStyles:=-1, UpperHeadingLevel:=1, LowerHeadingLevel:=3, UseFields:=False, RightAlignPageNumbers:=-1, IncludePageNumbers:=-1)
call Document.Activate()
call Document.SaveAs(FileName:="/p/Demo.DOC", FileFormat:=0, LockComments:=False, Password:="", AddToRecentFiles:=-1, WritePassword:="", ReadOnlyRecommended:=False, EmbedTrueTypeFonts:=False, SaveNativePictureFormat:=False, SaveFormsData:=False, SaveAsAOCELetter:=False)
)");
  // The driver asks for the name, has the program write the file there, and gives the same path to
  // AddPicture.
  EXPECT_EQ(interface_.vus, std::vector<std::string>{"diagram written to /p/Demo.EMF"});
  EXPECT_EQ(hooks_.etats, (std::vector<std::string>{"Inserting diagram", "Inserting table of contents",
                                                     "Saving document"}));

  // Both names cancelled: no diagram, and the unsaved document is shown.
  interface_.diagramme.clear();
  interface_.document.clear();
  interface_.vus.clear();
  hooks_.etats.clear();
  const size_t ensuite = word97_.Journal.size();
  word_.TermineDocumentation();
  const std::string j = Journal(word97_, ensuite);
  EXPECT_EQ(j.find("AddPicture"), std::string::npos);
  EXPECT_EQ(j.find("SaveAs"), std::string::npos);
  // An unsaved document would otherwise be left in a window the user may not see, so the
  // application is made visible in place of the save.
  EXPECT_NE(j.find("put WordApplication.Visible = -1\n"), std::string::npos) << j;
  EXPECT_TRUE(interface_.vus.empty());
  // The saving step still announces itself although nothing is saved; the diagram step does not.
  EXPECT_EQ(hooks_.etats, (std::vector<std::string>{"Inserting table of contents", "Saving document"}));
}

TEST_F(MSWordTest, Word95BuildsTheSameBookWithFrenchStatements) {
  Ouvre(true);
  word_.NouvelleDocumentation();
  // The sizes are text in centimetres with a decimal comma, where the other form passes points:
  // "0,42 cm" here is 11.907 there. Control characters are recorded as escapes, so the raw string
  // holds a backslash and a letter for them. The page is 29,7 by 21 cm, wider than it is high.
  EXPECT_EQ(Journal(word95_), R"(call WordBasic.FenAppAfficher()
call WordBasic.FichierNouveau()
call WordBasic.Insertion("\r\f")
call WordBasic.FormatColonnes(Colonnes:=2, AppliquerColsA:=1, ColLigne:=1)
call WordBasic.FichierMiseEnPage(Orientation:=1, AppliquerPropsA:=4, LargeurPage:="29,7 cm", HauteurPage:="21 cm", MargeHaut:="0,42 cm", MargeBas:="1 cm", MargeGauche:="1,5 cm", MargeDroite:="0,4 cm", MargeReliure:="0 cm", DistanceEnTête:="0 cm", DistancePiedPg:="0,45 cm", Onglet:=0)
call WordBasic.AffichagePiedPage()
call WordBasic.Insertion("   ")
call WordBasic.InsertionDateHeure(ImageDateHeure:="jjjj MMMM j aaaa at HH:mm")
call WordBasic.Insertion(". ")
call WordBasic.InsertionChamp(Champ:="NBPAGES")
call WordBasic.Insertion(" pages. ")
call WordBasic.InsertionNumPage(Type:=1, Position:=2, PremièrePage:=0)
call WordBasic.FermerAffichageEnTêtePiedPg()
call WordBasic.AffichageNormal()
)");

  word95_.Journal.clear();
  word_.AjouteUnite("A", image_, source_);
  // The picture is sized in two steps. Its width is set to the column's, then the horizontal scale
  // that results is read, 64 here, and given to the vertical scale so that the proportions hold;
  // reading it earlier would give the scale from before the resize. The source's range comes from
  // two reads of the selection's start, both answered 7. The normal style is applied before the 7
  // point Courier New, which is set directly, with no named style as in the other form.
  EXPECT_EQ(Journal(word95_), R"(call WordBasic.FenAppAfficher()
call WordBasic.Insertion("A\r")
call WordBasic.MotGauche()
call WordBasic.SélectionnerMotCour()
call WordBasic.Style("Titre 1")
call WordBasic.FormatParagraphes(Alignement:=1)
call WordBasic.LigneVersBas()
call WordBasic.DébutLigne()
call WordBasic.Insertion("\r")
call WordBasic.LigneVersBas()
call WordBasic.DébutLigne()
call WordBasic.InsertionImage(Nom:="<picture>")
call WordBasic.MotGauche()
call WordBasic.SélectionnerMotCour()
call WordBasic.FormatParagraphes(Alignement:=1)
get WordBasic.CurValues
get WordBasic.CurValues.FormatColonnes
get WordBasic.CurValues.FormatColonnes.LargeurColonne
call WordBasic.FormatImage(DéfinirTaille:=1, TailleX:="12,4 cm")
get WordBasic.CurValues
get WordBasic.CurValues.FormatImage
get WordBasic.CurValues.FormatImage.EchelleX
call WordBasic.FormatImage(DéfinirTaille:=0, EchelleY:=64)
call WordBasic.FinLigne()
call WordBasic.Insertion("\r  \r")
call WordBasic.LigneVersBas()
call WordBasic.DébutLigne()
call WordBasic.LitPosDébSél()
call WordBasic.InsertionFichier(Nom:="<source>")
call WordBasic.LitPosDébSél()
call WordBasic.DéfinirEtendueSél(7, 7)
call WordBasic.StyleNormal()
call WordBasic.FormatCaractères(Points:=7, Police:="Courier New")
call WordBasic.FinDocument()
call WordBasic.InsertionSautColonne()
)");

  word95_.Journal.clear();
  interface_.vus.clear();
  word_.TermineDocumentation();
  // The diagram comes from the clipboard by EditionColler, so it must have been put there before
  // this stage. It then goes through the same two sizing steps as a chapter's picture.
  // FenAppAfficher is called once more after the save.
  EXPECT_EQ(Journal(word95_), R"(call WordBasic.FenAppAfficher()
call WordBasic.EditionAtteindre(Destination:="p1")
call WordBasic.EditionColler()
call WordBasic.MotGauche()
call WordBasic.SélectionnerMotCour()
call WordBasic.FormatParagraphes(Alignement:=1)
get WordBasic.CurValues
get WordBasic.CurValues.FormatColonnes
get WordBasic.CurValues.FormatColonnes.LargeurColonne
call WordBasic.FormatImage(DéfinirTaille:=1, TailleX:="12,4 cm")
get WordBasic.CurValues
get WordBasic.CurValues.FormatImage
get WordBasic.CurValues.FormatImage.EchelleX
call WordBasic.FormatImage(DéfinirTaille:=0, EchelleY:=64)
call WordBasic.FinDocument()
call WordBasic.InsertionTableMatières(Plan:=1, De:=1, A:=3, Champs:=0, AlignerDroiteNumPages:=1, Remplacer:=1)
call WordBasic.FichierEnregistrerSous(Nom:="/p/Demo.DOC")
call WordBasic.FenAppAfficher()
)");
  EXPECT_TRUE(interface_.vus.empty()) << "this form writes no diagram file";
  // The two forms do not mix: a whole book in one makes no call to the other's server.
  EXPECT_TRUE(word97_.Journal.empty());

  // A cancelled document name leaves it unsaved, Word in front.
  word95_.Journal.clear();
  interface_.document.clear();
  word_.TermineDocumentation();
  const std::string j = Journal(word95_);
  EXPECT_EQ(j.find("FichierEnregistrerSous"), std::string::npos);
  // At the start of the stage FenAppAfficher is followed by EditionAtteindre, so two in a row can
  // only come from the end: one takes the place of the save, the other is the usual last call.
  EXPECT_NE(j.find("call WordBasic.FenAppAfficher()\ncall WordBasic.FenAppAfficher()\n"), std::string::npos) << j;
}

// Charger attaches to a running word processor before starting one, makes
// no call at all while open, and tells once when none can be reached.
TEST_F(MSWordTest, ChargerAttachesElseCreatesAndTellsWhenNothingAnswers) {
  Parametres().MSWord95 = false;
  // A server already running can be attached to, so Charger has no need to create one.
  word97_.EnCours = true;
  ASSERT_TRUE(word_.Charger());
  EXPECT_EQ(word97_.Creations, 0) << "attached to the running one";
  // An instance found running may be hidden, so it is made visible on attaching too.
  EXPECT_EQ(word97_.Lignes(), "put WordApplication.Visible = -1\n");
  word97_.Journal.clear();
  EXPECT_TRUE(word_.Charger());
  EXPECT_TRUE(word97_.Journal.empty()) << "open: nothing asked";

  // A second driver is needed because word_ is open and its Charger would return true without
  // looking for a server.
  TMSWord autre(interface_);
  // With neither a running instance nor the possibility of creating one, both ways in fail.
  word97_.EnCours = false;
  word97_.Creable = false;
  EXPECT_FALSE(autre.Charger());
  EXPECT_FALSE(autre.Ouvert);
  EXPECT_EQ(interface_.vus, std::vector<std::string>{"message: Unable to execute Microsoft Word(tm)."});
  // Closed, every stage does nothing.
  autre.NouvelleDocumentation();
  autre.AjouteUnite("A", image_, source_);
  autre.TermineDocumentation();
  // Nothing was recorded since the clearing above, neither by the failed opening nor by the three
  // stages after it.
  EXPECT_TRUE(word97_.Journal.empty());
}

// A Word 95 that refuses the French statement asks whether to try Word 97:
// No ends there; Yes switches the setting and opens Word 97, which may be
// missing too.
TEST_F(MSWordTest, AWord95ThatIsNotFrenchAsksToTryWord97) {
  const std::string question =
      "question: Apparently, french version of Microsoft Word 95 is not installed.\r\n"
      "Do you want to try with Microsoft Word 97 ?";
  // The key is a complete journal line, and the call that produces it throws the given text. This
  // is the first call made on opening, so Word 95 is reached but turns out not to understand
  // French.
  word95_.Echecs = {{"call WordBasic.FenAppAfficher()", "Unknown name."}};
  struct Cas {
    bool oui;
    bool word97_present;
    bool ouvert;
    std::vector<std::string> vus;
  };
  // In the first row Word 97 is there but is not tried, because the answer was No. In the last the
  // switch has been made and the second opening fails, so the message comes after it. A success
  // leaves no message.
  const Cas cas[] = {
      {false, true, false, {question, "message: Unable to execute Microsoft Word(tm)."}},
      {true, true, true, {question, "switch"}},
      {true, false, false, {question, "switch", "message: Unable to execute Microsoft Word(tm)."}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.oui ? "yes" : "no") + (c.word97_present ? ", Word 97 there" : ", no Word 97"));
    // Set again for each row, since a Yes in the row before has turned it off.
    Parametres().MSWord95 = true;
    interface_.vus.clear();
    interface_.reponse = c.oui;
    word97_.Creable = c.word97_present;
    word97_.EnCours = false;
    // A new driver for each row, so that one opened by an earlier row cannot hide the attempt.
    TMSWord word(interface_);
    EXPECT_EQ(word.Charger(), c.ouvert);
    EXPECT_EQ(interface_.vus, c.vus);
    EXPECT_EQ(Parametres().MSWord95, !c.oui) << "Yes switches the setting, whatever follows";
  }
}

// The first failure is reported once with its stage's context, the
// connection closes, and the rest of the generation asks nothing more; the
// next generation opens again.
TEST_F(MSWordTest, AFailureIsToldOnceWithItsContextAndTheRestIsSkipped) {
  struct Cas {
    bool word95;
    std::string echec;  // the failing line
    int etape;          // 0 new document, 1 unit, 2 end
    std::string contexte;
  };
  // Each line has to match the journal exactly, arguments included, with the real path of the
  // source and not its placeholder. Every stage is covered in both forms. The stage 2 context has
  // no colon at its end, unlike the others, and is compared as it is.
  const Cas cas[] = {
      {false, "call Documents.Add()", 0, "while initializing new document :"},
      {false, "call Selection.InsertFile(FileName:=\"" + source_ + "\")", 1, "while inserting A :"},
      {false, "call Document.TablesOfContents.Add(Range:=Selection.Range, UseHeadingStyles:=-1, "
               "UpperHeadingLevel:=1, LowerHeadingLevel:=3, UseFields:=False, RightAlignPageNumbers:=-1, "
               "IncludePageNumbers:=-1)",
       2, "while finishing document"},
      {true, "call WordBasic.FichierNouveau()", 0, "while initializing new document :"},
      {true, "call WordBasic.InsertionFichier(Nom:=\"" + source_ + "\")", 1, "while inserting A :"},
      {true, "call WordBasic.EditionColler()", 2, "while finishing document"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.echec);
    test::RecordingServer& serveur = c.word95 ? word95_ : word97_;
    // The server's text has to reach the user unchanged as the second line of the report.
    serveur.Echecs = {{c.echec, "The file is locked."}};
    TMSWord word(interface_);
    Parametres().MSWord95 = c.word95;
    ASSERT_TRUE(word.Charger());
    // What opening told the program is dropped, so that only the generation's own messages are
    // looked at.
    interface_.vus.clear();
    // The caller runs all the stages without testing for failure in between; it is the closed
    // connection that makes the later ones do nothing.
    word.NouvelleDocumentation();
    word.AjouteUnite("A", image_, source_);
    word.AjouteUnite("B", image_, source_);
    word.TermineDocumentation();
    std::vector<std::string> informations;
    for (const std::string& v : interface_.vus) {
      // The other entries are left aside: when the table of contents fails, the note that the
      // diagram was written is already there.
      if (v.rfind("information: ", 0) == 0) informations.push_back(v);
    }
    EXPECT_EQ(informations, std::vector<std::string>{"information: A problem has occurred while generating document " +
                                                      c.contexte + "\r\n     The file is locked."});
    EXPECT_FALSE(word.Ouvert);
    // Nothing after the failing line, but Word 95 brought to the front.
    const std::string dernier = serveur.Journal.back();
    // The failing call is itself recorded, so for Word 97 it is the last line.
    EXPECT_EQ(dernier, c.word95 ? "call WordBasic.FenAppAfficher()" : c.echec);
    // The title call tells that chapter B was begun; each form writes it in its own way.
    const char* chapitre_b = c.word95 ? "Insertion(\"B\\r\")" : "InsertAfter(\"B\")";
    // An equivalence: B must be absent when stage 0 or 1 fails, and present when the end fails,
    // since both chapters were written by then.
    EXPECT_EQ(serveur.Lignes().find(chapitre_b) == std::string::npos, c.etape < 2) << "no chapter after the failure";
    // The same driver object is opened again, so a failure must not leave it unusable; the
    // scripted error has to go first or it would strike again.
    serveur.Echecs.clear();
    serveur.Journal.clear();
    EXPECT_TRUE(word.Charger()) << "the next generation opens again";
  }
}

// The generation: progress around the stages, one chapter per found unit in
// the order the diagram draws their labels, the diagram handed over for
// pasting before the end, and the flags put back.
TEST_F(MSWordTest, AGenerationWritesAChapterPerFoundUnitInLabelOrder) {
  // B is named before A to tell label order from the order of the uses clause. Missing has no file
  // and SysUtils is only declared as a base unit, so neither gets a chapter. A.pas comes from
  // SetUp.
  Ecris("P.dpr", "program P;\nuses B, A, Missing, SysUtils;\nbegin end.\n");
  Ecris("b.pas", "unit B;\ninterface\nuses A;\nimplementation\nend.\n");
  ASSERT_FALSE(Charge("P.dpr", [] { AjouteUniteDeBase("SysUtils"); }));
  Parametres().MSWord95 = true;
  hooks_.etats.clear();
  std::vector<std::string> ordre;
  // No Charger here: GenereDocumentation opens the driver itself. It calls the function given
  // while GenerationWord is set, and that is where the diagram is composed and left for
  // EditionColler.
  GenereDocumentation(word_, [&] {
    EXPECT_TRUE(GenerationWord);
    for (uint16_t i = 0; i < Fichiers->Nombre; ++i) ordre.push_back(Fichiers->Elements[i]->Nom);
    TMetafile mf(mesure_);
    ComposeDiagramme(mf);
    DeposeDiagramme("EMF");
  });
  EXPECT_FALSE(GenerationWord);
  EXPECT_EQ(GenerateurWord, nullptr);
  std::vector<std::string> chapitres;
  for (const std::string& l : word95_.Journal) {
    // Chapter titles are the insertions that end in an escaped return but do not begin with one,
    // which leaves out the spacing around pictures. The prefix is tested first, so the line is
    // long enough for the subtraction.
    if (l.rfind("call WordBasic.Insertion(\"", 0) == 0 && l.find("\\r\")") == l.size() - 4 &&
        l.find("WordBasic.Insertion(\"\\r") == std::string::npos) {
      // The prefix takes 26 characters and the ending, a backslash, r, quote and parenthesis, 4
      // more, hence 30. The line for "A\r" has 31 characters, which leaves one, A.
      chapitres.push_back(l.substr(26, l.size() - 30));
    }
  }
  // The project's own file P has a chapter as well, in its place among the labels.
  EXPECT_EQ(chapitres, (std::vector<std::string>{"A", "B", "P"})) << word95_.Lignes();
  EXPECT_EQ(hooks_.etats.front(), "Loading MS Word(tm)");
  EXPECT_EQ(hooks_.etats[1], "Generating document");
  EXPECT_EQ(hooks_.etats.back(), "Ready");
  EXPECT_EQ(DiagrammeDepose(), "EMF");
}

}  // namespace
}  // namespace quillmap
