// The documentation driver against a word processor that records every
// call: both forms' sequences, call by call with their arguments, the
// connection's ways in and out, and each failure reported once.

#include "word/msword.h"

#include <gtest/gtest.h>

#include "model/project_fixture.h"
#include "settings/settings.h"
#include "support/test_support.h"
#include "word/clipboard.h"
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
  void BasculeWord() override {
    vus.push_back("switch");
    Parametres().MSWord95 = !Parametres().MSWord95;
  }
  std::string NomDiagramme() override { return diagramme; }
  std::string NomDocument() override { return document; }
  void EcritDiagramme(const std::string& chemin) override { vus.push_back("diagram written to " + chemin); }

  std::vector<std::string> vus;
  bool reponse = false;
  std::string diagramme = "/p/Demo.EMF";
  std::string document = "/p/Demo.DOC";
};

class MSWordTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    test::ProjectTest::SetUp();
    word97_.Alias = {{"WordApplication.Selection", "Selection"},
                     {"WordApplication.ActiveWindow", "ActiveWindow"},
                     {"WordApplication.Documents", "Documents"},
                     {"Documents.Add()", "Document"},
                     {"Document.Styles.Add()", "StylePascal"},
                     {"Document.Shapes.AddPicture()", "G"}};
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
    word95_.Valeurs = {{"WordBasic.LitPosDébSél()", TVariant(int32_t(7))},
                       {"WordBasic.CurValues.FormatColonnes.LargeurColonne", TVariant("12,4 cm")},
                       {"WordBasic.CurValues.FormatImage.EchelleX", TVariant(int32_t(64))}};
    Ecris("Pic.BMP", "BM");
    Ecris("A.pas", "unit A;\ninterface\nimplementation\nend.\n");
    image_ = Chemin("Pic.BMP");
    source_ = Chemin("A.pas");
  }

  // The journal of server s from line debut, the test's file names shown as
  // <picture> and <source>.
  std::string Journal(const test::RecordingServer& s, size_t debut = 0) const {
    std::string j = s.Lignes(debut);
    for (auto [chemin, nom] : {std::pair{image_, "<picture>"}, std::pair{source_, "<source>"}}) {
      for (size_t p; (p = j.find(chemin)) != std::string::npos;) j.replace(p, chemin.size(), nom);
    }
    return j;
  }

  // Opens the connection in the form asked and forgets the calls it took.
  void Ouvre(bool word95) {
    Parametres().MSWord95 = word95;
    ASSERT_TRUE(word_.Charger());
    word97_.Journal.clear();
    word95_.Journal.clear();
  }

  test::RecordingServer word97_{"Word.Application", "WordApplication"};
  test::RecordingServer word95_{"Word.Basic", "WordBasic"};
  InterfaceScriptee interface_;
  TMSWord word_{interface_};
  std::string image_, source_;
};

TEST_F(MSWordTest, Word97NewDocumentLaysThePagesOutAndWritesTheFooter) {
  Ouvre(false);
  word_.NouvelleDocumentation();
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
  EXPECT_EQ(hooks_.etats, (std::vector<std::string>{"Creating new document", "Tuning page setup",
                                                     "Defining page footer"}));
}

TEST_F(MSWordTest, Word97ChapterHasTitlePictureAndSourceInPascalCode) {
  Ouvre(false);
  word_.NouvelleDocumentation();
  const size_t debut = word97_.Journal.size();
  hooks_.etats.clear();
  word_.AjouteUnite("A", image_, source_);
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
  const size_t sans = word97_.Journal.size();
  word_.AjouteUnite("B", Chemin("Missing.BMP"), source_);
  EXPECT_EQ(Journal(word97_, sans).find("AddPicture"), std::string::npos);
  EXPECT_EQ(hooks_.etats, (std::vector<std::string>{"Inserting title", "Inserting pascal file"}));
}

TEST_F(MSWordTest, Word97EndPutsTheDiagramOnPageOneTheContentsAtTheEndAndSaves) {
  Ouvre(false);
  word_.NouvelleDocumentation();
  const size_t debut = word97_.Journal.size();
  hooks_.etats.clear();
  word_.TermineDocumentation();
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
  EXPECT_NE(j.find("put WordApplication.Visible = -1\n"), std::string::npos) << j;
  EXPECT_TRUE(interface_.vus.empty());
  EXPECT_EQ(hooks_.etats, (std::vector<std::string>{"Inserting table of contents", "Saving document"}));
}

}  // namespace
}  // namespace quillmap
