#pragma once
// "Files list": for every location, its Pascal files and whether the loaded
// project uses each, so unused files stand out.

#include <QDialog>
#include <QIcon>
#include <array>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace quillmap {

class TfListeFichiers : public QDialog {
  Q_OBJECT
 public:
  explicit TfListeFichiers(QWidget* parent = nullptr);
  ~TfListeFichiers() override;

  // Shows the explanatory note only when opened automatically after a load,
  // fills and expands the tree, shows the window modally (Dialogs().Execute).
  void Execute(bool Automatique);
  // Rebuilds the tree from the locations and the attachments of the last load.
  void RemplitArbre();

  QTreeWidget* TreeView = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QPushButton* BitBtn1 = nullptr;
  // The pictures of the tree and of its legend: 0 used file, 1 unused file,
  // 2 location (and the two top nodes).
  std::array<QIcon, 3> ImageList;
};

}  // namespace quillmap
