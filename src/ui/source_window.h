#pragma once
// The source window: one unit's source file as plain text, to read, edit,
// save, save under another name and print. Each unit has at most one open at
// a time; several units' windows can be open together. The bytes of the file
// are kept as they are: Windows-1252 or UTF-8, CR LF or LF, so opening and
// saving without an edit leaves the file byte for byte unchanged.

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>

#include "model/file.h"
#include "ui/print_module.h"

class QAction;
class QMenu;
class QPlainTextEdit;

namespace quillmap {

class TfEditeur : public QMainWindow, public TFenetreSource {
  Q_OBJECT
 public:
  // A window of proprietaire (the diagram window), deleted when closed.
  explicit TfEditeur(QWidget* proprietaire = nullptr);
  // Forgets its unit (clears the unit's Editeur) and, unless the program is
  // ending, brings the diagram window back into view.
  ~TfEditeur() override;

  // Shows nomFichier (a model name): caption, text, caret at the start, not
  // modified. Throws IoError naming the file when it cannot be read.
  void ChargeFichier(const std::string& nomFichier);

  // TFenetreSource
  void Montre() override;
  void OublieUnite() override;

  void Close1Click();
  // Writes the text to NomFichier, atomically; throws IoError on failure
  // (the file on disk is then as it was, the text stays modified).
  void Save1Click();
  void Saveas1Click();
  void Print1Click();
  void Printersetup1Click();
  void Edit1Click();  // updates the Edit menu before it opens
  void Retour1Click();

  // Closes every source window of proprietaire, each asking about its
  // modifications; false as soon as one stays open. For the owner's own
  // close, which would otherwise free them without a question.
  static bool FermeTous(QWidget* proprietaire);

  std::string NomFichier;    // model name of the file shown and written by Save
  // The caption: the file's name, followed by "*" while the text differs
  // from the file.
  QString Legende;
  TFile* Fichier = nullptr;  // the unit this window belongs to; none after Save as
  // Whether the diagram window comes back into view when this one goes.
  bool RetourAuDiagramme = true;

  QPlainTextEdit* Source = nullptr;
  QAction* Close1 = nullptr;
  QAction* Save1 = nullptr;
  QAction* Saveas1 = nullptr;
  QAction* Print1 = nullptr;
  QAction* Printersetup1 = nullptr;
  QMenu* Edit1 = nullptr;
  QAction* Cut1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* Paste1 = nullptr;
  QAction* Delete1 = nullptr;
  QAction* Selectall1 = nullptr;
  QAction* Reveniraudiagramme1 = nullptr;
  TImprimante Imprimante;

 protected:
  // Asks "Save modifications in <file>?" (Yes, No, Cancel) when modified.
  void closeEvent(QCloseEvent* e) override;

 private:
  // Runs a command; a failure is shown, and false returned.
  bool Execute(const std::function<void()>& commande);
  // The Edit menu's states: Cut, Copy and Delete follow the selection,
  // Paste the clipboard.
  void SuitSelection(bool selection);
  void SuitPressePapiers();
  void MontreLegende();

  // How the file's bytes were read, so that Save writes them back alike.
  bool EncodageUtf8 = true;  // else Windows-1252
  bool FinsCrLf = false;     // else LF
};

// Makes TFile::Edite open TfEditeur windows owned by proprietaire.
void InstalleEditeurs(QWidget* proprietaire);

}  // namespace quillmap
