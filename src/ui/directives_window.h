#pragma once
// The window of the directive options (settings/directive_options.h): the
// compiler whose symbols the sources are read with, the symbols defined and
// undefined, the folders searched for include files. Below them, the
// symbols every unit starts with, as they stand in the fields. OK checks the
// fields, stores them in the settings and accepts, so the diagram window
// reloads the project; Cancel changes nothing.

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace quillmap {

struct TOptionsDirectives;

class TfDirectives : public QDialog {
  Q_OBJECT
 public:
  explicit TfDirectives(QWidget* parent = nullptr);
  ~TfDirectives() override;

  // The fields from the options stored in the settings; the diagram window
  // calls it before showing the window.
  void Relit();
  // The options the fields hold.
  TOptionsDirectives Options() const;
  // Shows the symbols the fields give.
  void MontreSymboles();

  // Checks the fields; when one cannot be used, says why and stays open.
  // Otherwise stores them and accepts.
  void OKClick();
  // Adds a folder chosen in the directory window to the include folders.
  void bAjouterClick();
  void bSupprimerClick();

  QComboBox* Cible = nullptr;  // "(none)", then each target
  QLineEdit* Definis = nullptr;
  QLineEdit* Indefinis = nullptr;
  QListWidget* Inclusions = nullptr;
  QPushButton* bAjouter = nullptr;
  QPushButton* bSupprimer = nullptr;
  QLabel* Etat = nullptr;  // whether the directives are evaluated
  QPlainTextEdit* Symboles = nullptr;
  QPushButton* bOK = nullptr;
  QPushButton* bAnnuler = nullptr;
};

}  // namespace quillmap
