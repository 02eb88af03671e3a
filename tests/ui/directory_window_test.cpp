// The directory selection window: the answer is the highlighted line, Cancel
// changes nothing, a missing folder fails before anything shows, and the
// path and mount point shown.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "ui/directory_window.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

// Runs the folder selection window through its Execute call, with a scripted callback standing for
// the user while the dialog is up, and checks two path helpers by tables. The caller's string R is
// both the starting folder and the answer: it is replaced on acceptance and keeps its value on
// cancel or failure. A small tree in a temporary folder supplies names of mixed case, a nested
// folder and a hidden one.
class DirectoryWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    for (const char* d : {"base/Gamma/deep", "base/Alpha", "base/beta", "base/.cache"}) dir_.MakeDir(d);
    base_ = dir_.path() + "/base";
  }

  // The lines from the highlighted one down.
  static QStringList Suite(const TfRepertoire& f) {
    // Without a highlighted line currentRow is -1, the loop does not start and the list is empty.
    // Parent folders stand above the highlighted line and are left out.
    QStringList noms;
    for (int i = f.Rep->currentRow(); i >= 0 && i < f.Rep->count(); ++i) noms << f.Rep->item(i)->text();
    return noms;
  }
  static void Surligne(TfRepertoire& f, const QString& texte) {
    const auto items = f.Rep->findItems(texte, Qt::MatchExactly);
    // A failed ASSERT returns from this helper alone, not from the test that called it, and it
    // needs a function returning void.
    ASSERT_EQ(items.size(), 1);
    f.Rep->setCurrentItem(items[0]);
  }

  test::ScopedConfigDir config_;
  test::ScopedTempDir dir_;
  std::string base_;
  test::ScriptedDialogs dialogs_;
};

TEST_F(DirectoryWindowTest, CancelKeepsTheFolderAndOkAnswersTheHighlightedLineUnopened) {
  TfRepertoire f;
  std::string R = base_;
  dialogs_.SurExecute = [&](QDialog&) {
    // Ordering by character code would put Gamma before beta.
    EXPECT_EQ(Suite(f), QStringList({QStringLiteral("base"), QStringLiteral("Alpha"), QStringLiteral("beta"),
                                     QStringLiteral("Gamma")}))
        << "sorted without regard to case, hidden folders left out";
    // Moves the highlight before cancelling; otherwise an unchanged R would prove nothing.
    Surligne(f, QStringLiteral("beta"));
    return int(QDialog::Rejected);
  };
  EXPECT_FALSE(f.Execute(QStringLiteral("Pick"), R));
  EXPECT_EQ(R, base_);
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Pick"));

  dialogs_.SurExecute = [&](QDialog&) {
    Surligne(f, QStringLiteral("Gamma"));
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(f.Execute(QStringLiteral("Pick"), R));
  EXPECT_EQ(R, base_ + "/Gamma");
  EXPECT_EQ(f.Rep->findItems(QStringLiteral("deep"), Qt::MatchExactly).size(), 0) << "highlighted, not opened";
}

TEST_F(DirectoryWindowTest, SpaceOpensTheHighlightedFolderAndTheAnswerFollows) {
  TfRepertoire f;
  std::string R = base_;
  dialogs_.SurExecute = [&](QDialog&) {
    Surligne(f, QStringLiteral("Gamma"));
    // Space makes Gamma the open folder, so its child deep now follows it in the list.
    QTest::keyClick(f.Rep, Qt::Key_Space);
    EXPECT_EQ(Suite(f), QStringList({QStringLiteral("Gamma"), QStringLiteral("deep")}));
    EXPECT_TRUE(f.Repert->text().endsWith(QStringLiteral("Gamma")));
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(f.Execute(QStringLiteral("Pick"), R));
  EXPECT_EQ(R, base_ + "/Gamma");
}

TEST_F(DirectoryWindowTest, AMissingFolderFailsBeforeTheWindowShows) {
  TfRepertoire f;
  std::string R = base_ + "/missing";
  try {
    f.Execute(QStringLiteral("Pick"), R);
    // Does not end the test, so the state after the call is still checked.
    ADD_FAILURE() << "no IoError";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(base_ + "/missing"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(dialogs_.FenetresVues.empty());
  EXPECT_EQ(R, base_ + "/missing");
  // The exception leaves Execute early and must not leave this flag set.
  EXPECT_FALSE(f.Occupe);
}

TEST_F(DirectoryWindowTest, TypingInDriveMovesToAnExistingFolderOrPutsEverythingBack) {
  TfRepertoire f;
  std::string R = base_;
  dialogs_.SurExecute = [&](QDialog&) {
    const QString drive = f.Drive->text();
    // Selected first, so that the typed path replaces the old text instead of joining it.
    f.Drive->selectAll();
    QTest::keyClicks(f.Drive, QStringLiteral("/no/such/folder"));
    QTest::keyClick(f.Drive, Qt::Key_Return);
    EXPECT_EQ(f.DossierSurligne(), QString::fromStdString(base_));
    EXPECT_EQ(f.Drive->text(), drive);
    // The restored text is selected again, and the next keys rely on it: "/" is typed without
    // another selectAll and must replace the whole text.
    EXPECT_EQ(f.Drive->selectedText(), drive);

    QTest::keyClicks(f.Drive, QStringLiteral("/"));
    QTest::keyClick(f.Drive, Qt::Key_Return);
    EXPECT_EQ(f.DossierSurligne(), QStringLiteral("/"));
    EXPECT_EQ(f.Drive->text(), QStringLiteral("/"));
    return int(QDialog::Accepted);
  };
  EXPECT_TRUE(f.Execute(QStringLiteral("Pick"), R));
  EXPECT_EQ(R, "/");
}

TEST(RaccourcitChemin, KeepsTheRootThenDotsThenTheEndWithTwoCharactersToSpare) {
  // Stands in for font metrics at 7 pixels a character. "/home/user" has 10 characters, exactly 70
  // pixels. In 100 pixels 14 characters fit; two fewer makes 12, the length of "/...quillmap".
  // "/abc" needs 28 pixels and has 21, so it falls to "/...", which is kept even though it is no
  // narrower.
  const auto sept = [](const QString& t) { return 7 * int(t.size()); };
  struct Cas {
    const char* chemin;
    int largeur;
    const char* attendu;
  } cas[] = {
      {"/home/user", 70, "/home/user"},                     // fits exactly
      {"/home/user/projects/quillmap", 100, "/...quillmap"},  // 14 fit, then two more go
      {"/home/user/projects/quillmap", 0, "/..."},           // nothing of the end fits
      {"/abc", 21, "/..."},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(RaccourcitChemin(QString::fromUtf8(c.chemin), sept, c.largeur), QString::fromUtf8(c.attendu))
        << c.chemin << " in " << c.largeur;
  }
}

TEST(PointDeMontage, IsTheLongestMountPointHoldingTheFolder) {
  // "/ho" is a plain text prefix of "/home" and "/homework" but holds neither. A mount point must
  // match up to a separator, so "/homework" belongs to "/".
  const QStringList montages = {QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/user/usb key"),
                                QStringLiteral("/ho")};
  struct Cas {
    const char* dossier;
    const char* attendu;
  } cas[] = {
      {"/", "/"},
      {"/etc", "/"},
      {"/home", "/home"},
      {"/home/user", "/home"},
      {"/homework", "/"},
      {"/home/user/usb key/docs", "/home/user/usb key"},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(PointDeMontage(QString::fromUtf8(c.dossier), montages), QString::fromUtf8(c.attendu)) << c.dossier;
  }
  // With no mount points at all the root is still the answer.
  EXPECT_EQ(PointDeMontage(QStringLiteral("/etc"), {}), QStringLiteral("/"));
}

}  // namespace
}  // namespace quillmap
