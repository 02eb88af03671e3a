// The files list: every location once, under the right top node, with the
// used and unused pictures of its files; the note only when opened by itself.

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "model/project_fixture.h"
#include "ui/files_list_window.h"
#include "settings/locations.h"
#include "support/gui_test_support.h"

namespace quillmap {
namespace {

// Loads small projects from disk, fills the files list window from them and compares its tree as
// text, then runs the window to check its note and its expanded nodes. The project base class
// supplies the files and the load; CompteTousOrphelins runs after the load and before the window
// is filled. The tree is rebuilt from the global project state at each fill.
class FilesListTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ProjectTest::SetUp();
  }

  // One line per node, indented by depth: the picture's index, then the text.
  static std::string Arbre(const TfListeFichiers& f) {
    // Starts a preorder walk, so a parent's line comes before those of its children.
    std::string out;
    // A std::function, because the lambda has to call itself for the children.
    std::function<void(const QTreeWidgetItem*, int)> noeud = [&](const QTreeWidgetItem* item, int niveau) {
      int image = -1;
      for (int i = 0; i < 3; ++i) {
        // Copies of one icon share their cache key, which identifies the picture. An icon matching
        // none of the three stays at -1.
        if (item->icon(0).cacheKey() == f.ImageList[i].cacheKey()) image = i;
      }
      out += std::string(2 * niveau, ' ') + std::to_string(image) + ' ' + item->text(0).toStdString() + '\n';
      for (int i = 0; i < item->childCount(); ++i) noeud(item->child(i), niveau + 1);
    };
    for (int i = 0; i < f.TreeView->topLevelItemCount(); ++i) noeud(f.TreeView->topLevelItem(i), 0);
    return out;
  }

  test::ScriptedDialogs dialogs_;
};

TEST_F(FilesListTest, LocationsStandUnderTheirTopNodeWithUsedAndUnusedFiles) {
  Ecris("P.dpr", "program P;\nuses A;\nbegin end.\n");
  Ecris("a.pas", "unit A;\ninterface\nimplementation\nend.\n");
  Ecris("spare.pas", "unit Spare;\ninterface\nimplementation\nend.\n");
  Ecris("lib/old.pas", "unit Old;\ninterface\nimplementation\nend.\n");
  Ecris("empty/notes.txt", "not Pascal\n");
  Charge("P.dpr", [&] {
    AjouteLocalisation(-1, Chemin("lib"), false);
    AjouteLocalisation(-1, Chemin("empty"), false);
  });
  CompteTousOrphelins();

  TfListeFichiers f;
  f.RemplitArbre();
  // Picture 2 marks nodes, 0 a used file and 1 an unused one. lib holds just an unused unit and
  // empty has no Pascal file, so both count as unused, and notes.txt gets no line. The project
  // folder mixes used and unused files.
  const std::string attendu = "2 Unused locations\n"
                              "  2 " + Chemin("lib") + "\n"
                              "    1 old.pas\n"
                              "  2 " + Chemin("empty") + "\n"
                              "2 Locations containing unused files\n"
                              "  2 " + dir_.path() + "\n"
                              "    0 a.pas\n"
                              "    1 spare.pas\n"
                              "    0 P.dpr\n";
  EXPECT_EQ(Arbre(f), attendu);
  f.RemplitArbre();
  EXPECT_EQ(Arbre(f), attendu) << "rebuilt, not added to";
}

TEST_F(FilesListTest, ExecuteShowsTheNoteOnlyWhenAutomaticAndExpandsEverything) {
  Ecris("P.dpr", "program P;\nuses A;\nbegin end.\n");
  Ecris("a.pas", "unit A;\ninterface\nimplementation\nend.\n");
  Charge("P.dpr");
  CompteTousOrphelins();

  TfListeFichiers f;
  // The same window serves both runs, so the note shown by the first must be hidden again by the
  // second.
  for (bool automatique : {true, false}) {
    SCOPED_TRACE(automatique);
    bool tout_ouvert = true;
    dialogs_.SurExecute = [&](QDialog&) {
      for (QTreeWidgetItemIterator it(f.TreeView); *it; ++it) {
        // Looked at while the dialog is up. A node without children counts as open, since it has
        // nothing to expand.
        tout_ouvert = tout_ouvert && ((*it)->childCount() == 0 || (*it)->isExpanded());
      }
      return int(QDialog::Accepted);
    };
    f.Execute(automatique);
    // isHidden reads the widget's own flag, so it holds after the dialog has ended, when isVisible
    // would be false either way.
    EXPECT_EQ(f.Memo->isHidden(), !automatique);
    EXPECT_TRUE(tout_ouvert);
  }
  EXPECT_EQ(dialogs_.FenetresVues, std::vector<QString>(2, QStringLiteral("Files list")));
  // value(1) is the second line, and an empty string if there is none.
  EXPECT_EQ(f.Memo->toPlainText().split(QLatin1Char('\n')).value(1),
            QStringLiteral("To disable this behavior, click on \"Display files list\" in Options menu"));
}

}  // namespace
}  // namespace quillmap
