// The source window: one per unit, bytes written back as they were read,
// the questions and failures of save and close, the unit freed under it.

#include "ui/source_window.h"

#include <QApplication>
#include <QClipboard>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "model/file_array.h"
#include "model/project_fixture.h"
#include "platform/errors.h"
#include "support/gui_test_support.h"
#include "ui/app_state.h"
#include "ui/diagram_window.h"

namespace quillmap {
namespace {

// Windows-1252, CR LF: "é" is the single byte E9.
constexpr const char* kUniteA = "unit A;\r\n{ caf\xE9 }\r\ninterface\r\nimplementation\r\nend.\r\n";

// Gives each test a loaded project in which A has a source file and Missing has none. Editor
// windows become children of proprietaire_, which lets Fenetres() count them and lets TearDown
// choose when they die.
class SourceWindowTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ProjectTest::SetUp();
    ReinitialiseEtatApplication();
    proprietaire_ = std::make_unique<QWidget>();
    // The owner must exist before it is handed over, and the editors must be installed before a
    // test calls Edite().
    InstalleEditeurs(proprietaire_.get());
    Ecris("P.dpr", "program P;\nuses A, Missing;\nbegin end.\n");
    Ecris("A.pas", kUniteA);
    Charge("P.dpr");
    A = Unite("A");
    ASSERT_NE(A, nullptr);
  }
  void TearDown() override {
    // Order matters from here on: the hooks go first, then the project, and the owner with its
    // windows last. Windows left open thus outlive their units, and their destruction must not
    // reach back into them.
    CreateurEditeur = nullptr;
    OuvreDansIDE = nullptr;
    ProjectTest::TearDown();
    proprietaire_.reset();  // with the windows still open
  }

  // Opens A's window through the unit, as the diagram's "Edit" does.
  TfEditeur* Ouvre(TFile& unite) {
    unite.Edite();
    // Null when the unit has no editor, which is how tests see that no window was opened.
    return dynamic_cast<TfEditeur*>(unite.Editeur);
  }
  QList<TfEditeur*> Fenetres() const {
    return proprietaire_->findChildren<TfEditeur*>(Qt::FindDirectChildrenOnly);
  }
  // A closed window is freed at the event loop's next turn.
  static void Libere() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
  static QString Qs(const std::string& s) { return QString::fromStdString(s); }

  std::unique_ptr<QWidget> proprietaire_;
  test::ScriptedDialogs dialogs_;
  // Belongs to the loaded project, so it dangles after LibereProjet().
  TFile* A = nullptr;
};

TEST_F(SourceWindowTest, EditeOpensOneWindowPerUnitAndBringsItBack) {
  TfEditeur* w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->isWindow());
  EXPECT_EQ(w->windowTitle(), Qs(Chemin("A.pas")));
  EXPECT_EQ(w->Fichier, A);
  // The editor holds plain LF and decoded text: each CR LF has become one line end and the byte E9
  // an "é".
  EXPECT_EQ(w->Source->toPlainText(), QStringLiteral("unit A;\n{ café }\ninterface\nimplementation\nend.\n"));
  EXPECT_EQ(w->Source->textCursor().position(), 0);
  EXPECT_FALSE(w->Source->document()->isModified());

  // Hidden but not closed, the window is still the unit's editor, so Edite must show this one
  // again rather than make a second.
  w->hide();
  EXPECT_EQ(Ouvre(*A), w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(Fenetres().size(), 1);

  TFile* manquant = Unite("Missing");
  ASSERT_NE(manquant, nullptr);
  manquant->Edite();
  EXPECT_EQ(manquant->Editeur, nullptr);
  EXPECT_EQ(Fenetres().size(), 1);
}

TEST_F(SourceWindowTest, HostedInAnIdeEditeAsksTheIdesEditorFirst) {
  std::vector<std::string> demandes;
  bool accepte = true;
  // The lambda refers to locals of this test, so the hook has to be cleared before they go out of
  // scope; TearDown would come too late.
  OuvreDansIDE = [&](const std::string& nom) {
    demandes.push_back(nom);
    return accepte;
  };
  EXPECT_EQ(Ouvre(*A), nullptr) << "the IDE opened it: no window of ours";
  EXPECT_EQ(demandes, std::vector<std::string>{A->NomComplet});
  accepte = false;
  TfEditeur* w = Ouvre(*A);
  EXPECT_NE(w, nullptr) << "the IDE refused: our window";
  // Two, because the refused request was noted as well: the IDE is asked at every Edite, before
  // any window is made.
  EXPECT_EQ(demandes.size(), 2u);
  Unite("Missing")->Edite();
  EXPECT_EQ(demandes.size(), 2u) << "a unit not found is not asked for";
  OuvreDansIDE = nullptr;
}

TEST_F(SourceWindowTest, OpenAndSaveWithoutAnEditKeepsEveryByte) {
  struct Cas {
    const char* nom;
    std::string octets;
    std::string ecrits;  // empty: the same bytes
  };
  // Bytes 81 and 8D have no character in Windows-1252, yet must come back as they were. The "b"
  // after A0 is written \x62 because a plain b would be read as one more hex digit of the escape.
  const Cas cas[] = {
      {"Windows-1252, CR LF", kUniteA, ""},
      {"UTF-8, LF", "unit B;\n{ café, € }\nend.\n", ""},
      {"UTF-8 with its byte order mark", "\xEF\xBB\xBFunit B;\nend.\n", ""},
      {"no final line end, last byte E9 (a cut UTF-8 lead)", "{ caf\xE9", ""},
      {"no-break space and unassigned bytes", "a\xA0\x62\x81\x8D\r\nc\r\n", ""},
      {"empty", "", ""},
      // One style per file: the first CR LF makes every line end CR LF, and a
      // lone CR, which the editor takes for a line end, becomes the file's.
      {"mixed CR LF and LF", "a\r\nb\nc\r\n", "a\r\nb\r\nc\r\n"},
      {"lone CR", "a\rb\n", "a\nb\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    Ecris("F.pas", c.octets);
    const std::string chemin = Chemin("F.pas");
    // A window without a unit: ChargeFichier and Save1Click need only a file name.
    TfEditeur w;
    w.ChargeFichier(chemin);
    EXPECT_EQ(w.NomFichier, chemin);
    // The save writes even though nothing was edited, which is why the mixed file changes: its
    // lone LF after "b" becomes CR LF.
    w.Save1Click();
    EXPECT_EQ(test::ReadFile(chemin), c.ecrits.empty() ? c.octets : c.ecrits);
  }
}

TEST_F(SourceWindowTest, EditSaveAndCloseWriteTheTextInTheFilesEncodingAndLineEnds) {
  struct Cas {
    const char* nom;
    std::string octets;
    std::string attendus;
  };
  // The inserted "é" and "à" show the encoding kept from loading: one byte each, E9 and E0, in
  // Windows-1252, but two bytes each in UTF-8. The inserted line end likewise becomes CR LF or
  // stays LF.
  const Cas cas[] = {
      {"Windows-1252, CR LF", kUniteA, std::string("// d\xE9j\xE0\r\n") + kUniteA},
      {"UTF-8, LF", "unit B;\n{ café }\nend.\n", "// déjà\nunit B;\n{ café }\nend.\n"},
      // Pure ASCII without a byte order mark: a Delphi source, Windows-1252.
      {"ASCII, LF", "unit B;\nend.\n", "// d\xE9j\xE0\nunit B;\nend.\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // Written before the window opens, since the encoding and line ends come from what is loaded.
    Ecris("A.pas", c.octets);
    QPointer<TfEditeur> w = Ouvre(*A);
    ASSERT_NE(w, nullptr);
    // A fresh window has its cursor at position 0, so the text lands ahead of the first line.
    w->Source->insertPlainText(QStringLiteral("// déjà\n"));
    w->Save1->trigger();
    EXPECT_EQ(test::ReadFile(Chemin("A.pas")), c.attendus);
    EXPECT_FALSE(w->Source->document()->isModified());
    w->Close1->trigger();
    Libere();
    EXPECT_TRUE(w.isNull());
    // The link must be cleared for the next round too: with a stale one, Edite would go to the
    // freed window instead of reading the new file.
    EXPECT_EQ(A->Editeur, nullptr);
  }
  EXPECT_TRUE(dialogs_.Messages.empty()) << "nothing asked, nothing failed";
}

TEST_F(SourceWindowTest, ACharacterWindows1252CannotHoldRefusesTheSave) {
  TfEditeur* w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  w->Source->moveCursor(QTextCursor::Down);
  w->Source->insertPlainText(QStringLiteral("中"));
  try {
    // Called directly so that the IoError reaches the test; through the menu action, a failed save
    // ends in a message box instead.
    w->Save1Click();
    ADD_FAILURE() << "saved";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find("\"中\" (U+4E2D) on line 2"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(Chemin("A.pas")), std::string::npos) << e.what();
  }
  // The refusal must come before the file is touched: neither a part of the text nor a substitute
  // character may reach it.
  EXPECT_EQ(test::ReadFile(Chemin("A.pas")), kUniteA);
  EXPECT_TRUE(w->Source->document()->isModified());
}

TEST_F(SourceWindowTest, CloseAsksAboutModificationsNamingTheFullPath) {
  QPointer<TfEditeur> w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  w->Source->insertPlainText(QStringLiteral("x"));

  dialogs_.Reponses = {QMessageBox::Cancel};
  EXPECT_FALSE(w->close());
  // Delivers pending deletions, so the check below proves that a cancelled close did not schedule
  // one.
  Libere();
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->Source->toPlainText().startsWith(QStringLiteral("xunit A;")));
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  const test::MessageVu& m = dialogs_.Messages[0];
  EXPECT_EQ(m.Icone, QMessageBox::Question);
  EXPECT_EQ(m.Titre, QStringLiteral("Quillmap"));
  EXPECT_EQ(m.Texte, QStringLiteral("Save modifications in %1?").arg(Qs(Chemin("A.pas"))));
  EXPECT_EQ(m.Boutons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

  // The owner's close goes through the same question.
  dialogs_.Reponses = {QMessageBox::Cancel};
  // False tells the owner that a window refused, so that it can stop its own closing.
  EXPECT_FALSE(TfEditeur::FermeTous(proprietaire_.get()));
  EXPECT_FALSE(w.isNull());

  // No drops the "x" and lets the window go; the file keeps its first bytes.
  dialogs_.Reponses = {QMessageBox::No};
  EXPECT_TRUE(TfEditeur::FermeTous(proprietaire_.get()));
  Libere();
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(A->Editeur, nullptr);
  EXPECT_EQ(test::ReadFile(Chemin("A.pas")), kUniteA);

  // Yes saves, then closes.
  w = Ouvre(*A);
  w->Source->insertPlainText(QStringLiteral("y"));
  dialogs_.Reponses = {QMessageBox::Yes};
  EXPECT_TRUE(w->close());
  Libere();
  EXPECT_TRUE(w.isNull());
  EXPECT_EQ(test::ReadFile(Chemin("A.pas")), std::string("y") + kUniteA);
}

TEST_F(SourceWindowTest, SaveAsDetachesTheWindowFromItsUnit) {
  QPointer<TfEditeur> w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  // No file name has been scripted yet, which the scripted dialogs take as a cancel; the window
  // must stay tied to its unit.
  w->Saveas1->trigger();  // cancelled
  EXPECT_EQ(w->Fichier, A);

  const std::string copie = Chemin("sub/Copy.pas");
  // The folder has to exist first, as a save does not create it.
  dir_.MakeDir("sub");
  dialogs_.Fichiers = {Qs(copie)};
  w->Saveas1->trigger();
  ASSERT_EQ(dialogs_.SpecsVues.size(), 2u);
  // Index 1, because the cancelled request was recorded at 0.
  const FileDialogSpec& spec = dialogs_.SpecsVues[1];
  EXPECT_EQ(spec.NomFichier, Qs(Chemin("A.pas")));
  EXPECT_TRUE(spec.Filtre.isEmpty());
  EXPECT_TRUE(spec.ExtensionParDefaut.isEmpty());
  EXPECT_TRUE(spec.ConfirmeEcrasement);
  // Both ends of the link are cut: the window forgets the unit and the unit forgets the window.
  EXPECT_EQ(w->Fichier, nullptr);
  EXPECT_EQ(A->Editeur, nullptr);
  EXPECT_EQ(w->NomFichier, copie);
  EXPECT_EQ(w->windowTitle(), QStringLiteral("Copy.pas"));
  EXPECT_EQ(test::ReadFile(copie), kUniteA);

  // With no editor left on the unit, Edite makes a new window on A.pas beside the one on the copy.
  TfEditeur* second = Ouvre(*A);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, w.data());
  EXPECT_EQ(second->NomFichier, Chemin("A.pas"));

  // The first window, now on the copy, no longer speaks for the unit.
  w->Source->insertPlainText(QStringLiteral("z"));
  dialogs_.Reponses = {QMessageBox::Yes};
  EXPECT_TRUE(w->close());
  Libere();
  // Closing the first window must not clear the unit's link, which now points to the second.
  EXPECT_EQ(A->Editeur, second);
  EXPECT_EQ(test::ReadFile(copie), std::string("z") + kUniteA);
  EXPECT_EQ(test::ReadFile(Chemin("A.pas")), kUniteA);
}

TEST_F(SourceWindowTest, FreeingTheUnitLeavesTheWindowOpenAndDetached) {
  QPointer<TfEditeur> w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  w->Source->insertPlainText(QStringLiteral("v"));
  // A reload frees the units, and a project elsewhere moves the current
  // directory: the unit's relative name must not follow it.
  LibereProjet();
  test::ScopedCurrentDir ailleurs(dir_.MakeDir("elsewhere"));
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->Fichier, nullptr);
  EXPECT_EQ(w->windowTitle(), Qs(Chemin("A.pas")) + QLatin1Char('*')) << "unsaved text";
  // Keyboard shortcuts go to the active window, so Ctrl+S is sent only once activation has
  // happened.
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QTest::keyClick(w->Source, Qt::Key_S, Qt::ControlModifier);
  // The save went to the full path even though the current directory is now "elsewhere".
  EXPECT_EQ(test::ReadFile(Chemin("A.pas")), std::string("v") + kUniteA);
  EXPECT_EQ(w->windowTitle(), Qs(Chemin("A.pas")));
  EXPECT_TRUE(w->close());
  Libere();
  EXPECT_TRUE(w.isNull());
}

TEST_F(SourceWindowTest, ASourceThatCannotBeReadLeavesNoWindow) {
  // Removed after the project was loaded, so the unit still counts as found and Edite really tries
  // to read it.
  std::remove(Chemin("A.pas").c_str());
  try {
    A->Edite();
    ADD_FAILURE() << "opened";
  } catch (const IoError& e) {
    // rfind with start 0 can match only at the beginning, so a result of 0 means "starts with";
    // the system's reason follows and is left unchecked.
    EXPECT_EQ(std::string(e.what()).rfind("Cannot read " + Chemin("A.pas") + ": ", 0), 0u) << e.what();
  }
  Libere();
  EXPECT_EQ(A->Editeur, nullptr);
  EXPECT_TRUE(Fenetres().isEmpty());
}

TEST_F(SourceWindowTest, AFailedSaveLeavesTheFileAndKeepsTheWindow) {
  QPointer<TfEditeur> w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  w->Source->insertPlainText(QStringLiteral("x"));

  // A folder the program may not write into (root writes anyway).
  chmod(dir_.path().c_str(), 0555);
  // Asks the system whether the folder really refuses writing. Root is let through despite mode
  // 0555, and the save would then succeed, so the block is skipped.
  if (access(dir_.path().c_str(), W_OK) != 0) {
    w->Save1->trigger();
    ASSERT_EQ(dialogs_.Messages.size(), 1u);
    EXPECT_EQ(dialogs_.Messages[0].Icone, QMessageBox::Critical);
    EXPECT_TRUE(dialogs_.Messages[0].Texte.startsWith(QStringLiteral("Cannot write %1: ").arg(Qs(Chemin("A.pas")))));
    EXPECT_EQ(test::ReadFile(Chemin("A.pas")), kUniteA);
    EXPECT_TRUE(w->Source->document()->isModified());
    // Emptied so that the count of three below holds whether or not this block ran.
    dialogs_.Messages.clear();
  }
  // Writing must be possible again for the rest of the test and for removing the folder.
  chmod(dir_.path().c_str(), 0755);

  // A folder that does not exist; Yes at the close then fails again.
  const std::string ailleurs = Chemin("missing/A.pas");
  dialogs_.Fichiers = {Qs(ailleurs)};
  w->Saveas1->trigger();
  dialogs_.Reponses = {QMessageBox::Yes};
  // The failed "save as" already moved the window to the new name, so Yes tries the missing folder
  // again, and a failed save must stop the close or the text would be lost.
  EXPECT_FALSE(w->close());
  Libere();
  ASSERT_FALSE(w.isNull());
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->Source->document()->isModified());
  ASSERT_EQ(dialogs_.Messages.size(), 3u);  // the save as, the question, the save
  // Messages 0 and 2 are the failures; 1 is the question between them.
  for (size_t i : {0u, 2u}) {
    EXPECT_TRUE(dialogs_.Messages[i].Texte.startsWith(QStringLiteral("Cannot write %1: ").arg(Qs(ailleurs))))
        << dialogs_.Messages[i].Texte.toStdString();
  }
  EXPECT_EQ(test::ReadFile(Chemin("A.pas")), kUniteA);
}

TEST_F(SourceWindowTest, TheEditMenuFollowsTheSelectionAndTheClipboard) {
  TfEditeur* w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  QApplication::clipboard()->clear();
  // Emitted by hand, since the menu itself is not opened. Cut, copy and delete depend on the
  // selection, paste on the clipboard.
  Q_EMIT w->Edit1->aboutToShow();
  for (QAction* a : {w->Cut1, w->Copy1, w->Delete1, w->Paste1}) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  EXPECT_TRUE(w->Selectall1->isEnabled());

  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  w->Selectall1->trigger();
  Q_EMIT w->Edit1->aboutToShow();
  for (QAction* a : {w->Cut1, w->Copy1, w->Delete1, w->Paste1}) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();

  w->Delete1->trigger();
  EXPECT_TRUE(w->Source->toPlainText().isEmpty());
  EXPECT_FALSE(w->Delete1->isEnabled()) << "follows the selection with the menu closed";
  // The clipboard is shared by the whole process, so it is not left filled for later tests.
  QApplication::clipboard()->clear();
}

TEST_F(SourceWindowTest, TheEditMenuFollowsChangesWithTheMenuClosed) {
  TfEditeur* w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  QApplication::clipboard()->clear();
  // The only such signal in this test: every later change of an action must come from the
  // clipboard or the selection itself.
  Q_EMIT w->Edit1->aboutToShow();
  ASSERT_FALSE(w->Paste1->isEnabled());

  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  EXPECT_TRUE(w->Paste1->isEnabled());
  QApplication::clipboard()->clear();
  EXPECT_FALSE(w->Paste1->isEnabled());

  // textCursor() returns a copy, so moving it or clearing its selection does nothing in the editor
  // until setTextCursor. Three steps from position 0 select "uni".
  QTextCursor curseur = w->Source->textCursor();
  curseur.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3);
  w->Source->setTextCursor(curseur);
  for (QAction* a : {w->Cut1, w->Copy1, w->Delete1}) EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  curseur.clearSelection();
  w->Source->setTextCursor(curseur);
  for (QAction* a : {w->Cut1, w->Copy1, w->Delete1}) EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(SourceWindowTest, PrintsTheTextUnderTheFilesNameAndReportsAPrinterThatCannotStart) {
  TfEditeur* w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  const std::string pdf = Chemin("A.pdf");
  // Sends the output to a file just before printing starts, so no real printer is needed.
  dialogs_.AvantImpression = [&](QPrinter& p) { p.setOutputFileName(Qs(pdf)); };
  w->Print1->trigger();
  EXPECT_TRUE(dialogs_.Messages.empty());
  EXPECT_EQ(w->Imprimante->docName(), Qs(Chemin("A.pas")));
  EXPECT_EQ(test::ReadFile(pdf).substr(0, 5), "%PDF-");

  // The folder does not exist, so the printer cannot start and one message must say so.
  dialogs_.AvantImpression = [&](QPrinter& p) { p.setOutputFileName(Qs(Chemin("missing/A.pdf"))); };
  w->Print1->trigger();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_TRUE(dialogs_.Messages[0].Texte.startsWith(QStringLiteral("Cannot print to ")))
      << dialogs_.Messages[0].Texte.toStdString();

  // The user refuses the print dialog: the request is counted, the third, but no message is added.
  dialogs_.Impressions = {false};
  w->Print1->trigger();
  EXPECT_EQ(dialogs_.NbImpressions, 3);
  EXPECT_EQ(dialogs_.Messages.size(), 1u);
}

TEST_F(SourceWindowTest, ClosingBringsTheDiagramWindowBack) {
  // Its constructor replaces the maker that the fixture installed, so the window's parent below is
  // the diagram and not proprietaire_.
  TfQuillmap diagramme(QStringList{});
  fQuillmap = &diagramme;  // it installs its own windows' maker
  QPointer<TfEditeur> w = Ouvre(*A);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->parent(), &diagramme);
  // Never shown so far, so being visible later can only come from the editor's closing.
  EXPECT_FALSE(diagramme.isVisible());
  w->close();
  Libere();
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(diagramme.isVisible());
  // diagramme dies at the end of this scope, before TearDown, and the global must not go on
  // pointing to it.
  fQuillmap = nullptr;
}

}  // namespace
}  // namespace quillmap
