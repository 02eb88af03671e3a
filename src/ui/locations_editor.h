#pragma once
// The locations editor: the list of folders searched for units, one row per
// location (the current-directory location last), with its colour and its
// "Active" and "Basic" flags. Changes go to the list in memory at once;
// closing with "&Close" accepts, so the diagram window reloads the project.
//
// The grid's cells hold what they show: the path and the "Yes"/"No" texts as
// their display text, the location's colour as a QColor under Qt::UserRole
// in the "Color" column. The header row is the table's header, so it cannot
// be selected; row r of the table is location r.
//
// Before the first load the locations are not loaded yet: the grid is then
// empty and every command does nothing.
//
// Below the buttons, the limits of a load: how many units the table takes
// and how many locations the list takes. They change the settings record at
// once, within the settings' bounds, and take effect at the reload.

#include <QDialog>

class QPushButton;
class QSpinBox;
class QTableWidget;
class QToolButton;

namespace quillmap {

class TfLocalisations : public QDialog {
  Q_OBJECT
 public:
  explicit TfLocalisations(QWidget* parent = nullptr);
  ~TfLocalisations() override;

  // Lays the grid out again from the list: column widths, one row per
  // location, the selection kept on the same row number; focus to the grid.
  void MiseEnPage();
  // Index of the location on the selected row; -1 only while no location is
  // loaded.
  int LigneCourante() const;

  // Each command acts on the selected row (Edit on the selected cell). A
  // folder that cannot be opened in the directory window is reported in a
  // message box and the command stops.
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
  QPushButton* BitBtn2 = nullptr;  // "&Help": the manual
  QTableWidget* DrawGrid = nullptr;
  QSpinBox* seMaxUnites = nullptr;         // "Maximum units"
  QSpinBox* seMaxLocalisations = nullptr;  // "Maximum locations"

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  // The grid's keys (Enter, Insert, Delete), and its client area's size.
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  // Writes cell (ligne, colonne) from location ligne.
  void RemplitCellule(int ligne, int colonne);
  // The Basic column as wide as the Active one, and the path column.
  void AjusteColonnes();
  // Gives the path column what the client width leaves to it.
  void AjusteColonneChemin();
};

}  // namespace quillmap
