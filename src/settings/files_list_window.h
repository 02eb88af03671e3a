#pragma once
// "Files list": for every location, its Pascal files and whether the loaded
// project uses each, so unused files stand out.

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace quillmap {

class TfListeFichiers : public QDialog {
  Q_OBJECT
 public:
  explicit TfListeFichiers(QWidget* parent = nullptr);

  // Shows the explanatory note only when opened automatically after a load,
  // fills and expands the tree, shows the window modally (Dialogs().Execute).
  void Execute(bool Automatique);
  // Rebuilds the tree from the locations and the attachments of the last load.
  void RemplitArbre();

  QTreeWidget* TreeView = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

}  // namespace quillmap
