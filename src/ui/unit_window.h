#pragma once
// The inspection window: which units one unit uses, in its interface and in
// its implementation, and which units use it.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace quillmap {

class TFile;

class TfUnite : public QDialog {
  Q_OBJECT
 public:
  explicit TfUnite(QWidget* parent = nullptr);
  ~TfUnite() override;

  // Fills the first two lists from unite's dependency lists and the third
  // with the units of the loaded table whose lists name it (in table
  // order, each once), captions the window "Inspect - <name>" and shows it
  // modally through Dialogs().Execute.
  void Inspecte(const TFile& unite);

  QListWidget* lbInterface = nullptr;
  QListWidget* lbImplementation = nullptr;
  QListWidget* lbUtilisateurs = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

}  // namespace quillmap
