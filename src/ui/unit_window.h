#pragma once
// The inspection window: which units one unit uses, in its interface and in
// its implementation.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace quillmap {

class TFile;

class TfUnite : public QDialog {
  Q_OBJECT
 public:
  explicit TfUnite(QWidget* parent = nullptr);

  // Fills both lists from unite's dependency lists, captions the window
  // "Inspect - <name>" and shows it modally through Dialogs().Execute.
  void Inspecte(const TFile& unite);

  QListWidget* lbInterface = nullptr;
  QListWidget* lbImplementation = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

}  // namespace quillmap
