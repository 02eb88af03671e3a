// The window set of both hosts: what it makes at once, what it makes at the
// first use, and that a window made late behaves as one made at the start.

#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <string>

#include "bugreport/bug_report_window.h"
#include "model/file_array.h"
#include "platform/files.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "settings/simplification.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "ui/about_window.h"
#include "ui/app_state.h"
#include "ui/app_windows.h"
#include "ui/basic_units_window.h"
#include "ui/diagram_window.h"
#include "ui/directives_window.h"
#include "ui/directory_window.h"
#include "ui/files_list_window.h"
#include "ui/gui_hooks.h"
#include "ui/locations_editor.h"
#include "ui/simplification_window.h"
#include "ui/unit_window.h"
#include "ui/welcome_window.h"

namespace quillmap {
namespace {

class AppWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ReinitialiseParametres();
    ReinitialiseEtatApplication();
    ChargeParametres();
    LocalisationsImplicites = false;
    OptionsAeration() = TOptionsAeration{};
  }

  void TearDown() override {
    DetruitFenetresFilles();
    LibereProjet();
    DetruitFenetrePrincipale();
    ReinitialiseParametres();
    ChangeRepertoireCourant(cwd_);
  }

  test::ScopedConfigDir config_;
  test::ScopedTempDir depart_;
  test::ScopedTempDir projet_;
  test::ScriptedDialogs dialogs_;
  GuiHooks hooks_;
  std::string cwd_ = RepertoireCourant();
};

TEST_F(AppWindowsTest, TheSetMakesTheWindowsOfTheStartAndEveryOtherOnceAtItsFirstUse) {
  CreeFenetres({});
  ASSERT_NE(fQuillmap, nullptr);
  EXPECT_NE(fAeration, nullptr) << "its options are the first drawing's";
  EXPECT_NE(fAccueil, nullptr) << "shown at the first show";
  EXPECT_EQ(fUnitsdebase, nullptr);
  EXPECT_EQ(fLocalisations, nullptr);
  EXPECT_EQ(fAProposDe, nullptr);
  EXPECT_EQ(fUnite, nullptr);
  EXPECT_EQ(fDirectives, nullptr);
  EXPECT_EQ(fListeFichiers, nullptr);
  EXPECT_EQ(fRepertoire, nullptr);
  EXPECT_EQ(fBugReport, nullptr);

  struct Cas {
    const char* nom;
    QWidget* (*acces)();
    QWidget* (*reference)();
  };
  const Cas cas[] = {
      {"basic units", []() -> QWidget* { return FenetreUnitsdebase(); }, []() -> QWidget* { return fUnitsdebase; }},
      {"locations", []() -> QWidget* { return FenetreLocalisations(); }, []() -> QWidget* { return fLocalisations; }},
      {"about", []() -> QWidget* { return FenetreAProposDe(); }, []() -> QWidget* { return fAProposDe; }},
      {"unit", []() -> QWidget* { return FenetreUnite(); }, []() -> QWidget* { return fUnite; }},
      {"directives", []() -> QWidget* { return FenetreDirectives(); }, []() -> QWidget* { return fDirectives; }},
      {"files list", []() -> QWidget* { return FenetreListeFichiers(); }, []() -> QWidget* { return fListeFichiers; }},
      {"directory", []() -> QWidget* { return FenetreRepertoire(); }, []() -> QWidget* { return fRepertoire; }},
      {"bug report", []() -> QWidget* { return FenetreBugReport(); }, []() -> QWidget* { return fBugReport; }},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    QWidget* fenetre = c.acces();
    ASSERT_NE(fenetre, nullptr);
    EXPECT_EQ(fenetre, c.reference());
    EXPECT_EQ(fenetre->parentWidget(), fQuillmap);
    EXPECT_EQ(c.acces(), fenetre) << "made once";
  }

  // Ended with the set, or with the diagram window that holds them: either
  // way no reference is left to a window that is gone.
  DetruitFenetresFilles();
  for (const Cas& c : cas) EXPECT_EQ(c.reference(), nullptr) << c.nom;
  for (const Cas& c : cas) c.acces();
  delete fQuillmap;
  EXPECT_EQ(fQuillmap, nullptr);
  for (const Cas& c : cas) EXPECT_EQ(c.reference(), nullptr) << c.nom;
  for (const Cas& c : cas) EXPECT_EQ(c.acces(), nullptr) << c.nom << ": no diagram window to hold it";
}

// The directory window lists the folder that was current when it was made;
// made at its first use, it must still open there, not in the folder a load
// has made current since.
TEST_F(AppWindowsTest, TheDirectoryWindowMadeAfterALoadOpensOnTheFolderOfTheStart) {
  projet_.Write("P.dpr", "program P;\nbegin\nend.\n");
  ASSERT_TRUE(ChangeRepertoireCourant(depart_.path()));
  CreeFenetres({QString::fromStdString(projet_.path() + "/P.dpr")});
  fQuillmap->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(fQuillmap));
  ASSERT_TRUE(QTest::qWaitFor([] { return Fichiers != nullptr && !Chargement; }, 5000));
  fAccueil->TimerTimer();
  ASSERT_EQ(QDir(QDir::currentPath()).canonicalPath(), QDir(QString::fromStdString(projet_.path())).canonicalPath())
      << "the load makes the project's folder current";
  ASSERT_EQ(fRepertoire, nullptr);

  // "Add..." of the directives' window with no folder yet: the directory
  // window opens where it stands.
  QString liste;
  dialogs_.SurExecute = [&](QDialog& d) {
    if (auto* r = dynamic_cast<TfRepertoire*>(&d)) liste = r->DossierSurligne();
    if (auto* directives = dynamic_cast<TfDirectives*>(&d)) directives->bAjouterClick();
    return int(QDialog::Rejected);
  };
  fQuillmap->Compilationconditionnelle1->trigger();
  EXPECT_EQ(dialogs_.FenetresVues,
            (std::vector<QString>{QStringLiteral("Conditional compilation"), QStringLiteral("Include folder")}));
  EXPECT_EQ(QDir(liste).canonicalPath(), QDir(QString::fromStdString(depart_.path())).canonicalPath());
}

}  // namespace
}  // namespace quillmap
