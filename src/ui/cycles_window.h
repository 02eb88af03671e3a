#pragma once
// "Cycles": the unit cycles of the loaded project, those made of interface
// uses alone first (the compiler refuses them), then every group of units
// tied by uses of any kind, each with one shortest cycle through its first
// unit, as `quillmap-cli cycles` prints them. Choosing a line hands that
// cycle's links to SurChoix, for the diagram to draw them in red; closing
// the window hands it none. The window is not modal: the diagram stays in
// reach while it is open.

#include <QDialog>
#include <functional>
#include <vector>

#include "model/diagram.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace quillmap {

class CyclesWindow : public QDialog {
  Q_OBJECT
 public:
  explicit CyclesWindow(QWidget* parent = nullptr);

  // Lists the cycles of the loaded table (none without one). The line that
  // was chosen stays chosen when the same cycle is still there, and
  // SurChoix hears of it again (its units are new objects after a reload);
  // otherwise nothing is chosen and SurChoix hears of none when a line was.
  void Actualise();
  // Forgets every line and link without a word to SurChoix: the units they
  // point at are about to go (a load starts). The chosen line's text is
  // kept for the next Actualise.
  void Oublie();

  std::function<void(const std::vector<DiagramLink>&)> SurChoix;

  QListWidget* lbCycles = nullptr;
  QLabel* Resume = nullptr;
  QPushButton* BitBtn1 = nullptr;

 protected:
  void hideEvent(QHideEvent* e) override;

 private:
  void Choisit();
  void Annonce(const std::vector<DiagramLink>& liens);

  // The links of each line's cycle, by line.
  std::vector<std::vector<DiagramLink>> liens_;
  // The line chosen when Oublie emptied the list.
  QString choix_oublie_;
};

}  // namespace quillmap
