#pragma once
// The welcome window: shown for five seconds when the diagram window first
// appears, and again at the first close request, after which it ends the
// program (or, inside the IDE, closes the diagram window).

#include <QWidget>

class QTimer;
class QTextEdit;

namespace quillmap {

class TfAccueil : public QWidget {
  Q_OBJECT
 public:
  explicit TfAccueil(QWidget* parent = nullptr);

  // Shows the window on top of the others: fills its text the first time,
  // starts Timer, repaints at once.
  void Montre();
  // End of the five seconds: stops Timer, hides; then, when a close of the
  // diagram window is under way, closes it (inside the IDE) or quits.
  void TimerTimer();

  QTimer* Timer = nullptr;  // single interval of 5000 ms, stopped at rest
  QTextEdit* RichEdit = nullptr;
  bool PremierRemplissage = true;

 protected:
  // Refused while Timer runs: nobody closes it during its five seconds.
  void closeEvent(QCloseEvent* e) override;
};

}  // namespace quillmap
