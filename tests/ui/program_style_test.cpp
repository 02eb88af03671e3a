// The program's style: the application's style, its bars' extension icon made
// when first needed and then the same icon as the style's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "support/gui_test_support.h"
#include "ui/program_style.h"

namespace quillmap {
namespace {

QImage Image(const QPixmap& p) { return p.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// A picture with pixmaps of three sizes, as the styles' own icons have.
QIcon IconeDeTrois() {
  QIcon icone;
  for (int cote : {8, 16, 32}) {
    QPixmap p(cote, cote * 2);
    p.fill(Qt::transparent);
    QPainter peintre(&p);
    peintre.fillRect(1, 1, cote - 2, cote, QColor(20 * cote % 255, 40, 200));
    icone.addPixmap(p);
  }
  return icone;
}

class ProgramStyleTest : public ::testing::Test {
 protected:
  void SetUp() override { test::AssureApplication(); }
};

TEST_F(ProgramStyleTest, TheDeferredIconIsMadeAtTheFirstQuestionOnceAndAnswersAsTheIconItMakes) {
  const QIcon modele = IconeDeTrois();
  int faites = 0;
  auto* moteur = new TIconeDifferee([&] {
    ++faites;
    return modele;
  });
  QIcon differee(moteur);
  EXPECT_FALSE(moteur->Faite());
  EXPECT_EQ(faites, 0) << "nothing made before a question";

  EXPECT_FALSE(differee.isNull());
  EXPECT_EQ(faites, 1);
  EXPECT_EQ(differee.availableSizes(), modele.availableSizes());
  for (const QSize taille : {QSize(8, 16), QSize(12, 12), QSize(16, 32), QSize(24, 40), QSize(64, 64)}) {
    SCOPED_TRACE(taille.width() * 1000 + taille.height());
    EXPECT_EQ(differee.actualSize(taille), modele.actualSize(taille));
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Selected}) {
      EXPECT_EQ(Image(differee.pixmap(taille, mode)), Image(modele.pixmap(taille, mode)));
    }
    for (qreal echelle : {1.25, 2.0}) {
      const QPixmap a = differee.pixmap(taille, echelle), b = modele.pixmap(taille, echelle);
      EXPECT_EQ(Image(a), Image(b)) << echelle;
      EXPECT_EQ(a.devicePixelRatio(), b.devicePixelRatio()) << echelle;
    }
    QImage peinte(64, 64, QImage::Format_ARGB32_Premultiplied), attendue = peinte;
    peinte.fill(Qt::white);
    attendue.fill(Qt::white);
    {
      QPainter p(&peinte);
      differee.paint(&p, QRect(QPoint(3, 5), taille), Qt::AlignLeft | Qt::AlignTop);
    }
    {
      QPainter p(&attendue);
      modele.paint(&p, QRect(QPoint(3, 5), taille), Qt::AlignLeft | Qt::AlignTop);
    }
    EXPECT_EQ(peinte, attendue);
  }
  EXPECT_EQ(faites, 1) << "made once";

  // A copy changed by its holder is its own icon; the first is untouched.
  QIcon changee = differee;
  QPixmap rouge(48, 48);
  rouge.fill(Qt::red);
  changee.addPixmap(rouge);
  EXPECT_EQ(changee.availableSizes().size(), modele.availableSizes().size() + 1);
  EXPECT_EQ(differee.availableSizes(), modele.availableSizes());
}

TEST_F(ProgramStyleTest, TheBarsExtensionIconsAreTheStylesOwnAndEveryOtherIconPassesStraight) {
  for (const QString& nom : QStyleFactory::keys()) {
    SCOPED_TRACE(nom.toStdString());
    TStyleProgramme style(QStyleFactory::create(nom));
    std::unique_ptr<QStyle> seul(QStyleFactory::create(nom));
    for (QStyle::StandardPixmap sp : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                      QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DirOpenIcon,
                                      QStyle::SP_MessageBoxWarning}) {
      SCOPED_TRACE(int(sp));
      const QIcon a = style.standardIcon(sp), b = seul->standardIcon(sp);
      EXPECT_EQ(a.isNull(), b.isNull());
      EXPECT_EQ(a.availableSizes(), b.availableSizes());
      for (int cote : {8, 16, 32}) {
        EXPECT_EQ(Image(a.pixmap(cote, cote)), Image(b.pixmap(cote, cote))) << cote;
      }
    }
  }
}

// A menu bar too narrow for its menus shows its extension button: under the
// program's style the bar looks exactly as under the application's own.
TEST_F(ProgramStyleTest, ANarrowMenuBarShowsTheSameExtensionButtonUnderTheProgramsStyle) {
  const QString nom = QApplication::style()->name();
  auto barre = [] {
    auto fenetre = std::make_unique<QMainWindow>();
    for (const char* titre : {"&File", "&Edit", "&Display", "&Options", "&Help"}) {
      fenetre->menuBar()->addMenu(QString::fromLatin1(titre))->addAction(QStringLiteral("x"));
    }
    fenetre->resize(90, 60);
    fenetre->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(fenetre.get()));
    auto* extension = fenetre->menuBar()->findChild<QToolButton*>();
    EXPECT_NE(extension, nullptr);
    EXPECT_TRUE(extension != nullptr && extension->isVisible()) << "the menus do not fit";
    return fenetre->menuBar()->grab().toImage();
  };
  const QImage sans = barre();
  InstalleStyleProgramme();
  ASSERT_NE(dynamic_cast<TStyleProgramme*>(QApplication::style()), nullptr);
  const QImage avec = barre();
  QApplication::setStyle(nom);
  EXPECT_FALSE(avec.isNull());
  EXPECT_EQ(avec, sans);
}

}  // namespace
}  // namespace quillmap
