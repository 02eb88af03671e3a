#pragma once
// The basic units editor: the list of unit names gathered into the band at
// the bottom of the diagram, the band's colour, title and mark. Changes go
// to the settings record and to the loaded band (UBase) at once.

#include <QColor>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillmap {

class TfUnitsdebase : public QDialog {
  Q_OBJECT
 public:
  explicit TfUnitsdebase(QWidget* parent = nullptr);
  ~TfUnitsdebase() override;

  // Refills the list from the settings, the title and mark from UBase.
  void Rafraichit();

  void bAjouterClick();
  void bSupprimerClick();
  void bCouleurClick();
  void TitreChange();
  void CacherClick();

  QPushButton* Fermer = nullptr;  // "Close": accepts
  QPushButton* bAjouter = nullptr;
  QPushButton* bSupprimer = nullptr;
  QPushButton* bCouleur = nullptr;
  QLineEdit* Titre = nullptr;
  QCheckBox* Cacher = nullptr;
  QListWidget* ListBox = nullptr;
  bool PremierRemplissage = true;
  // What the colour dialog offers: the colour it returned last, not the
  // band's current colour.
  QColor CouleurProposee = Qt::white;

 protected:
  void showEvent(QShowEvent* e) override;  // Rafraichit
};

}  // namespace quillmap
