#pragma once
// The locations editor: the list of folders searched for units, one row per
// location (the current-directory location last), with its colour and its
// "Active" and "Basic" flags. Changes go to the list in memory at once.

#include <QDialog>

class QPushButton;
class QTableWidget;
class QToolButton;

namespace quillmap {

class TfLocalisations : public QDialog {
  Q_OBJECT
 public:
  explicit TfLocalisations(QWidget* parent = nullptr);

  // Lays the grid out again from the list: column widths, one row per
  // location under the header; focus to the grid.
  void MiseEnPage();
  // Index of the location on the selected row (the header row cannot be
  // selected, so never negative).
  int LigneCourante() const;

  void bInsererClick();
  void bSupprimerClick();
  void bEditerClick();
  void HautClick();
  void BasClick();

  QPushButton* Button1 = nullptr;  // "&Close": accepts
  QPushButton* bInserer = nullptr;
  QPushButton* bSupprimer = nullptr;
  QPushButton* bEditer = nullptr;
  QToolButton* Haut = nullptr;
  QToolButton* Bas = nullptr;
  QTableWidget* DrawGrid = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
};

}  // namespace quillmap
