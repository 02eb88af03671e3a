// The conditional compilation window: what it reads and stores, and the
// diagram window's load with the options it sets.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <set>

#include "model/file.h"
#include "model/file_array.h"
#include "platform/files.h"
#include "settings/directive_options.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "ui/app_state.h"
#include "ui/diagram_window.h"
#include "ui/directives_window.h"
#include "ui/directory_window.h"
#include "ui/files_list_window.h"
#include "ui/gui_hooks.h"
#include "ui/unit_window.h"
#include "ui/welcome_window.h"

namespace quillmap {
namespace {

// Checks the conditional compilation dialog first alone, against the options held in memory and in
// the settings store, then through the diagram window's menu command with a small project on disk.
// Values go from the dialog's fields to OptionsDirectives() and the store, and from there into the
// load, whose result is read back from the global Fichiers. Parameters, application state and
// window pointers are globals shared between tests, so SetUp resets the first two and TearDown
// clears the pointers and frees the project.
class DirectivesWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ReinitialiseParametres();
    ReinitialiseEtatApplication();
    ChargeParametres();
    // Set after ChargeParametres, so that nothing loaded there can decide this flag.
    LocalisationsImplicites = false;
  }
  void TearDown() override {
    fenetre_.reset();
    // The third test points these at windows on its own stack. They are gone by the time TearDown
    // runs, so the pointers must not reach the next test.
    fDirectives = nullptr;
    fRepertoire = nullptr;
    fAccueil = nullptr;
    fListeFichiers = nullptr;
    fUnite = nullptr;
    LibereProjet();
    ReinitialiseParametres();
    // Leaves the temporary folder before dir_ is destroyed, whatever directory a load moved to.
    ChangeRepertoireCourant(cwd_);
  }

  // Selects by the item's data, the target's key, not by its label. An unknown key makes findData
  // give -1, which leaves the combo box without a selection.
  static void Choisit(TfDirectives& f, const char* cible) {
    f.Cible->setCurrentIndex(f.Cible->findData(QString::fromLatin1(cible)));
  }

  test::ScopedConfigDir config_;
  test::ScopedTempDir dir_;
  test::ScriptedDialogs dialogs_;
  GuiHooks hooks_;
  // Taken while the fixture is constructed, before SetUp or a load can change the directory.
  std::string cwd_ = RepertoireCourant();
  std::unique_ptr<TfQuillmap> fenetre_;
};

TEST_F(DirectivesWindowTest, TheFieldsShowTheStoredOptionsAndTheSymbolsTheyGive) {
  OptionsDirectives() = {"delphi-win64", {"DEBUG", "TRACE"}, {"UNICODE"}, {"/src/inc"}};
  SauveOptionsDirectives();
  // Emptied after the save, so the values found below can only have come back from the store.
  OptionsDirectives() = {};
  TfDirectives f;
  f.Relit();
  EXPECT_EQ(f.Cible->currentData().toString(), QStringLiteral("delphi-win64"));
  EXPECT_EQ(f.Definis->text(), QStringLiteral("DEBUG;TRACE"));
  EXPECT_EQ(f.Indefinis->text(), QStringLiteral("UNICODE"));
  ASSERT_EQ(f.Inclusions->count(), 1);
  EXPECT_EQ(f.Inclusions->item(0)->text(), QStringLiteral("/src/inc"));
  const QString symboles = f.Symboles->toPlainText();
  // DEBUG and TRACE were given; the other three come from the delphi-win64 target. Splitting on
  // spaces compares whole symbols, so a longer name containing one of them does not count.
  for (const char* s : {"DEBUG", "TRACE", "WIN64", "CPUX64", "MSWINDOWS"}) {
    EXPECT_TRUE(symboles.split(QLatin1Char(' ')).contains(QString::fromLatin1(s))) << s;
  }
  EXPECT_FALSE(symboles.split(QLatin1Char(' ')).contains(QStringLiteral("UNICODE")));

  // The list follows the fields as they are typed.
  Choisit(f, "fpc-linux-x64");
  // No call to MontreSymboles follows: the change signals alone must refresh the list.
  f.Definis->clear();
  EXPECT_TRUE(f.Symboles->toPlainText().split(QLatin1Char(' ')).contains(QStringLiteral("LINUX")));
  EXPECT_FALSE(f.Symboles->toPlainText().split(QLatin1Char(' ')).contains(QStringLiteral("DEBUG")));

  // With nothing given, nothing is evaluated, and the window says so.
  f.Cible->setCurrentIndex(0);
  f.Indefinis->clear();
  f.Inclusions->clear();
  // Called by hand because emptying the list of folders is not relied on to refresh the text.
  f.MontreSymboles();
  EXPECT_TRUE(f.Symboles->toPlainText().isEmpty());
  EXPECT_TRUE(f.Etat->text().contains(QStringLiteral("every branch")));
}

TEST_F(DirectivesWindowTest, OkRefusesASymbolThatCannotBeOneAndStoresTheRest) {
  TfDirectives f;
  f.Relit();
  Choisit(f, "fpc-win64");
  // The text is cut at the semicolon and trimmed, hence '1BAD' without its space in the message.
  // One bad symbol holds back GOOD and the target too.
  f.Definis->setText(QStringLiteral("GOOD; 1BAD"));
  f.OKClick();
  // A fresh QDialog already has the result Rejected, so this shows that OKClick did not accept it.
  EXPECT_EQ(f.result(), QDialog::Rejected) << "stays open";
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Texte, QStringLiteral("'1BAD' is not a symbol name"));
  EXPECT_FALSE(OptionsDirectives().Active()) << "nothing taken";

  // R+ passes in spite of its sign, so the check is wider than a plain identifier rule.
  f.Definis->setText(QStringLiteral("GOOD;R+"));
  f.OKClick();
  EXPECT_EQ(f.result(), QDialog::Accepted);
  EXPECT_EQ(OptionsDirectives().Cible, "fpc-win64");
  EXPECT_EQ(OptionsDirectives().Definis, (std::vector<std::string>{"GOOD", "R+"}));
  // Stored at once, under the options' own key.
  EXPECT_EQ(Registre()->ReadString("Directives", "Definis", ""), "GOOD;R+");
  EXPECT_EQ(Registre()->ReadString("Directives", "Cible", ""), "fpc-win64");
}

TEST_F(DirectivesWindowTest, TheDiagramWindowReloadsWithTheOptionsAndTellsTheProblemsOnce) {
  // The two include directives stand on the third line of the program, which gives the (3) in the
  // warning expected below.
  dir_.Write("P.dpr",
             "program P;\nuses {$IFDEF MSWINDOWS} WinOnly, {$ENDIF} {$IFDEF UNIX} UnixOnly, {$ENDIF}\n"
             "  {$I parts.inc} {$I gone.inc} Common;\nbegin end.\n");
  // Written with a capital although the program asks for parts.inc, so the search must ignore
  // case. The trailing comma lets the text continue the uses list up to Common.
  dir_.Write("inc/Parts.inc", "FromInc,");
  for (const char* u : {"WinOnly", "UnixOnly", "Common", "FromInc"}) {
    dir_.Write(std::string(u) + ".pas", std::string("unit ") + u + ";\ninterface\nimplementation\nend.\n");
  }
  TfUnite unite;
  fUnite = &unite;
  TfListeFichiers liste;
  fListeFichiers = &liste;
  TfAccueil accueil;
  fAccueil = &accueil;
  TfRepertoire repertoire;
  fRepertoire = &repertoire;
  TfDirectives directives;
  fDirectives = &directives;
  fenetre_ = std::make_unique<TfQuillmap>(QStringList{QString::fromStdString(dir_.path() + "/P.dpr")});
  fQuillmap = fenetre_.get();
  TfQuillmap& f = *fenetre_;
  f.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
  // The load finishes after the window shows, so wait up to five seconds for a project to exist
  // and the loading flag to drop.
  ASSERT_TRUE(QTest::qWaitFor([] { return Fichiers != nullptr && !Chargement; }, 5000));
  // The units the program uses, in alphabetical order.
  auto noms = [] {
    std::set<std::string> tries;
    const TFileArray& l = *Fichiers->Racine->ListeImplementation;
    for (uint16_t i = 0; i < l.Nombre; ++i) tries.insert(l.Elements[i]->Nom);
    std::string s;
    for (const std::string& n : tries) s += (s.empty() ? "" : " ") + n;
    return s;
  };
  // Without options both conditional units are kept, and the includes are neither followed nor
  // reported.
  EXPECT_EQ(noms(), "Common UnixOnly WinOnly");
  EXPECT_TRUE(dialogs_.Messages.empty());

  const QString inc = QString::fromStdString(dir_.path() + "/inc");
  // Answers several dialogs from one trigger: the options window, the folder window that
  // bAjouterClick opens from inside this same callback, and the files list after the load. The
  // returns are cast to int so that the lambda has a single return type.
  dialogs_.SurExecute = [&](QDialog& d) {
    if (auto* r = dynamic_cast<TfRepertoire*>(&d)) {
      EXPECT_TRUE(r->OuvreDossier(inc));
      return int(QDialog::Accepted);
    }
    auto* directives = dynamic_cast<TfDirectives*>(&d);
    if (directives == nullptr) return int(QDialog::Accepted);  // the files list, after the load
    TfDirectives& fenetre = *directives;
    Choisit(fenetre, "fpc-linux-x64");
    fenetre.bAjouterClick();
    fenetre.OKClick();
    // Hands back the dialog's own result, so an OK that was refused would count as a cancel.
    return fenetre.result();
  };
  f.Compilationconditionnelle1->trigger();
  // The Linux target drops WinOnly and keeps UnixOnly, and the added folder lets parts.inc bring
  // in FromInc.
  EXPECT_EQ(noms(), "Common FromInc UnixOnly");
  EXPECT_EQ(OptionsDirectives().Inclusions, std::vector<std::string>{dir_.path() + "/inc"});
  ASSERT_EQ(dialogs_.Messages.size(), 1u) << dialogs_.Messages.back().Texte.toStdString();
  EXPECT_EQ(dialogs_.Messages[0].Icone, QMessageBox::Warning);
  EXPECT_EQ(dialogs_.Messages[0].Texte,
            QString::fromStdString(dir_.path() + "/P.dpr(3): include file 'gone.inc' not found"));

  // Cancel leaves the options and the diagram as they were.
  dialogs_.SurExecute = [](QDialog& d) {
    auto* fenetre = dynamic_cast<TfDirectives*>(&d);
    EXPECT_NE(fenetre, nullptr) << "no load, so no files list";
    // Changes a field before cancelling, so that a value written too early would show in the
    // options.
    if (fenetre) fenetre->Cible->setCurrentIndex(0);
    return int(QDialog::Rejected);
  };
  f.Compilationconditionnelle1->trigger();
  EXPECT_EQ(OptionsDirectives().Cible, "fpc-linux-x64");
  EXPECT_EQ(noms(), "Common FromInc UnixOnly");
}

}  // namespace
}  // namespace quillmap
