// The welcome, about and inspection windows, and the logo they show.

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "model/project_fixture.h"
#include "support/gui_test_support.h"
#include "ui/about_window.h"
#include "ui/app_state.h"
#include "ui/dialog_service.h"
#include "ui/logo.h"
#include "ui/unit_window.h"
#include "ui/welcome_window.h"

namespace quillmap {
namespace {

// Gives the row texts from top to bottom, so comparing the result checks order as well as content.
// An empty list gives an empty result.
QStringList Lignes(const QListWidget& l) {
  QStringList noms;
  for (int i = 0; i < l.count(); ++i) noms << l.item(i)->text();
  return noms;
}

// "Quillmap" centred and bold, as both windows present the product.
void AttendPresentation(const QTextEdit& texte) {
  const QTextBlock premier = texte.document()->begin();
  EXPECT_EQ(premier.text(), QStringLiteral("Quillmap"));
  EXPECT_TRUE(premier.blockFormat().alignment() & Qt::AlignHCenter);
  QTextCursor c(premier);
  // charFormat() speaks of the character before the cursor, so one step right makes it describe
  // the "Q".
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
  EXPECT_FALSE(texte.textCursor().hasSelection());
}

// Tests here write globals such as ModeExpert, FermetureEnCours and fQuillmap, which outlive a
// test, so the application state is reset before and after each one.
class SmallWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ReinitialiseEtatApplication();
  }
  void TearDown() override { ReinitialiseEtatApplication(); }

  test::ScopedConfigDir config_;
};

TEST_F(SmallWindowsTest, WelcomeCannotBeClosedDuringItsFiveSecondsAndFillsItsTextOnce) {
  TfAccueil accueil;
  accueil.Montre();
  EXPECT_TRUE(accueil.isVisible());
  EXPECT_TRUE(accueil.Timer->isActive());
  EXPECT_EQ(accueil.Timer->interval(), 5000);
  AttendPresentation(*accueil.RichEdit);
  EXPECT_FALSE(accueil.PremierRemplissage);

  EXPECT_FALSE(accueil.close()) << "refused while the timer runs";
  EXPECT_TRUE(accueil.isVisible());

  // Called by hand in place of the timer's signal, so the test does not wait the 5000 ms.
  accueil.TimerTimer();
  EXPECT_FALSE(accueil.isVisible());
  EXPECT_FALSE(accueil.Timer->isActive());

  // Shown again at the close request: the text is not made again.
  accueil.RichEdit->setPlainText(QStringLiteral("kept"));
  accueil.Montre();
  EXPECT_EQ(accueil.RichEdit->toPlainText(), QStringLiteral("kept"));
  accueil.TimerTimer();
  EXPECT_TRUE(accueil.close()) << "granted once the timer stopped";
}

TEST_F(SmallWindowsTest, WelcomeEndsAClosingWithoutDiagramWindowInBothModes) {
  for (bool expert : {false, true}) {
    SCOPED_TRACE(expert ? "expert" : "standalone");
    ModeExpert = expert;
    FermetureEnCours = true;
    // With no diagram window to turn to, TimerTimer must still hide the welcome window and stop
    // its timer.
    fQuillmap = nullptr;
    TfAccueil accueil;
    accueil.Montre();
    accueil.TimerTimer();
    EXPECT_FALSE(accueil.isVisible());
    EXPECT_FALSE(accueil.Timer->isActive());
  }
}

// A message or a dialog that comes up during the welcome window's five
// seconds opens above it, in its top-most layer, and leaves that layer when
// it goes; with no such window, nothing is changed.
TEST_F(SmallWindowsTest, DialogsOpenAboveTheWelcomeWindow) {
  QtDialogService service_qt;
  DialogService& qt = service_qt;
  // vu tells a dialog that never came up from one that came up in the ordinary layer; dessus alone
  // would be false for both.
  struct Vu {
    bool dessus = false;
    bool vu = false;
  };
  // Answers the dialog that the next exec shows, noting its layer.
  auto repond = [](Vu& vu) {
    // A zero timer fires only once an event loop runs, here the one inside the blocking call. It
    // must therefore be set before each such call, which would otherwise wait for an answer for
    // ever. The Vu is held by reference and must outlive the call.
    QTimer::singleShot(0, [&vu] {
      QWidget* d = QApplication::activeModalWidget();
      ASSERT_NE(d, nullptr);
      vu.vu = true;
      // Read before reject(), because the dialog leaves the top-most layer when it goes.
      vu.dessus = d->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
      static_cast<QDialog*>(d)->reject();
    });
  };
  TfAccueil accueil;
  // The shown case comes first: TimerTimer at the end of that pass hides the window, so the second
  // pass runs with a welcome window that exists but is hidden.
  for (bool accueil_visible : {true, false}) {
    SCOPED_TRACE(accueil_visible ? "welcome shown" : "welcome hidden");
    if (accueil_visible) accueil.Montre();
    Vu message, saisie, fenetre;
    repond(message);
    qt.Message(nullptr, QMessageBox::Warning, QStringLiteral("Quillmap"), QStringLiteral("Careful"), QMessageBox::Ok);
    repond(saisie);
    EXPECT_FALSE(qt.Saisie(nullptr, QStringLiteral("Quillmap"), QStringLiteral("Graph width in cm"),
                           QStringLiteral("10")));
    // Owned by the test, so its flags can still be read after Execute returns.
    QDialog notre;
    repond(fenetre);
    qt.Execute(notre);
    for (const Vu* v : {&message, &saisie, &fenetre}) {
      EXPECT_TRUE(v->vu);
      EXPECT_EQ(v->dessus, accueil_visible);
    }
    EXPECT_FALSE(notre.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << "back in its own layer";
    accueil.TimerTimer();
  }
}

TEST_F(SmallWindowsTest, AboutMakesItsTextAnewAtEveryShowAndOkCloses) {
  TfAProposDe apropos;
  // The same window is shown twice, since only a second show can reveal text added to the old.
  for (int fois = 0; fois < 2; ++fois) {
    apropos.show();
    AttendPresentation(*apropos.RichEdit);
    // One block for the name and one for the version; a second filling on top of the first would
    // leave more.
    EXPECT_EQ(apropos.RichEdit->document()->blockCount(), 2) << "never doubled";
    EXPECT_TRUE(apropos.RichEdit->toPlainText().startsWith(QStringLiteral("Quillmap\nVersion ")));
    apropos.BitBtn1->click();
    EXPECT_FALSE(apropos.isVisible());
    EXPECT_EQ(apropos.result(), QDialog::Accepted);
  }
}

TEST(LogoQuillmap, IsDrawnAtTheAskedSizeWithTransparentCorners) {
  test::AssureApplication();
  for (int taille : {16, 32, 140}) {
    SCOPED_TRACE(taille);
    const QImage image = LogoQuillmap(taille).toImage();
    // The image is measured in device pixels: at a ratio of 2, a logo asked at 32 is 64 pixels
    // wide, and 64 / 2 gives 32 again.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(taille, taille));
    int peints = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) peints += qAlpha(image.pixel(x, y)) > 0;
    }
    // More than a fifth must be painted, which rules out an empty pixmap: at 16 by 16, 256 / 5 is
    // 51, so at least 52 pixels.
    EXPECT_GT(peints, image.width() * image.height() / 5);
    EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
  }
}

class InspectionTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    // Comes first because widgets need the application object to exist.
    test::AssureApplication();
    ProjectTest::SetUp();
  }
  // Takes the place of the real dialogs, so Inspecte returns without a user and each window's
  // title is kept in FenetresVues.
  test::ScriptedDialogs dialogs_;
};

TEST_F(InspectionTest, InspecteListsBothUsesClausesAndTheUsersInOrderAndEmptiesThemFirst) {
  Ecris("P.dpr", "program P;\nuses A;\nbegin end.\n");
  Ecris("a.pas", "unit A;\ninterface\nuses C, B;\nimplementation\nend.\n");
  Ecris("b.pas", "unit B;\ninterface\nimplementation\nuses C;\nend.\n");
  Ecris("c.pas", "unit C;\ninterface\nimplementation\nend.\n");
  Charge("P.dpr");

  // One window serves all four inspections, so rows left from the unit before would show up in the
  // next lists.
  TfUnite unite;
  unite.Inspecte(*Unite("A"));
  // C before B is the order of the uses clause, not the alphabet's.
  EXPECT_EQ(Lignes(*unite.lbInterface), QStringList({QStringLiteral("C"), QStringLiteral("B")}));
  EXPECT_EQ(unite.lbImplementation->count(), 0);
  EXPECT_EQ(Lignes(*unite.lbUtilisateurs), QStringList({QStringLiteral("P")}));

  unite.Inspecte(*Unite("B"));
  EXPECT_EQ(unite.lbInterface->count(), 0);
  EXPECT_EQ(Lignes(*unite.lbImplementation), QStringList({QStringLiteral("C")}));
  EXPECT_EQ(Lignes(*unite.lbUtilisateurs), QStringList({QStringLiteral("A")}));

  // Named by two units, one of them in both lists: each user once, in
  // table order.
  unite.Inspecte(*Unite("C"));
  EXPECT_EQ(Lignes(*unite.lbUtilisateurs), QStringList({QStringLiteral("B"), QStringLiteral("A")}));
  // No unit uses P, so this list must go from two rows to none.
  unite.Inspecte(*Unite("P"));
  EXPECT_EQ(unite.lbUtilisateurs->count(), 0);
  EXPECT_EQ(dialogs_.FenetresVues,
            std::vector<QString>({QStringLiteral("Inspect - A"), QStringLiteral("Inspect - B"),
                                  QStringLiteral("Inspect - C"), QStringLiteral("Inspect - P")}));
}

}  // namespace
}  // namespace quillmap
