// The least a Qt Widgets program does to show a window: a main window with
// a status bar, whose label says "Ready" once the window has painted (as
// the desktop program's does after its first load). What the desktop
// program maps and spends at its start is measured against it.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>

namespace {

class FenetreVide : public QMainWindow {
 public:
  FenetreVide() {
    etat_ = new QLabel(this);
    statusBar()->addWidget(etat_);
    resize(640, 480);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QMainWindow::paintEvent(e);
    if (peinte_) return;
    peinte_ = true;
    QTimer::singleShot(0, this, [this] { etat_->setText(QStringLiteral("Ready")); });
  }

 private:
  QLabel* etat_ = nullptr;
  bool peinte_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FenetreVide fenetre;
  fenetre.show();
  return app.exec();
}
