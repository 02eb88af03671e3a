#pragma once
// The window of the four diagram simplification options, with a preview of
// what a marked label keeps. Its boxes edit OptionsAeration() (simplification.h)
// directly, so the next drawing sees them.

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;

namespace quillmap {

class TfAeration : public QDialog {
  Q_OBJECT
 public:
  // Reads the four options from the settings and checks the boxes from them,
  // in the order Amont, Aval, Vignette, Doc; the preview follows.
  explicit TfAeration(QWidget* parent = nullptr);
  // Writes the four options back and forgets the global window reference.
  ~TfAeration() override;

  void cbAmontClick();
  void cbAvalClick();
  void cbVignetteClick();
  void cbDocClick();

  QCheckBox* cbAmont = nullptr;
  QCheckBox* cbAval = nullptr;
  QCheckBox* cbVignette = nullptr;
  QCheckBox* cbDoc = nullptr;
  // The preview: the label's frame and name, the link from a user, the three
  // links to used units, the document chapter.
  QFrame* Vi1 = nullptr;
  QLabel* Vi2 = nullptr;
  QFrame* H1 = nullptr;
  QFrame* V1 = nullptr;
  QFrame* V2 = nullptr;
  QFrame* V3 = nullptr;
  QLabel* doc = nullptr;
  QPushButton* BitBtn1 = nullptr;
};

}  // namespace quillmap
