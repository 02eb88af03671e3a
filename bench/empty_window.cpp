// The reference of the desktop program's start: an empty Qt Widgets main
// window with a status bar. Once its first paint is done and the events
// after it processed, it shows "Ready" in the status bar, as the diagram
// window does at the end of the load its first paint starts, then quits.
// Under bench_shim with QUILLMAP_BENCH_READY set, that "Ready" ends it and
// reports the libraries it maps, as it does for the desktop program.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

namespace {

class TFenetreVide : public QMainWindow {
 public:
  TFenetreVide() : etat_(new QLabel(this)) {
    setWindowTitle(QStringLiteral("Empty window"));
    statusBar()->addWidget(etat_, 1);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QMainWindow::paintEvent(e);
    if (peinte_) return;
    peinte_ = true;
    QTimer::singleShot(0, this, [this] {
      etat_->setText(QStringLiteral("Ready"));
      QCoreApplication::quit();
    });
  }

 private:
  QLabel* etat_;
  bool peinte_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TFenetreVide fenetre;
  fenetre.show();
  return app.exec();
}
