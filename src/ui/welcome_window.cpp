#include "ui/welcome_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/app_state.h"
#include "ui/diagram_window.h"
#include "ui/logo.h"

namespace quillmap {

namespace {

constexpr int kDureeMs = 5000;

// The association's emblem for the bottom panel: its name in a rounded frame.
QPixmap EmblemePlenum() {
  const QSize taille(150, 52);
  QPixmap pixmap(taille);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF cadre = QRectF(QPointF(0, 0), QSizeF(taille)).adjusted(2, 2, -2, -2);
  p.setPen(QPen(QColor(40, 70, 120), 2.5));
  p.setBrush(QColor(236, 242, 250));
  p.drawRoundedRect(cadre, 14, 14);
  QFont police(QStringLiteral("Arial"));
  police.setPixelSize(26);
  police.setBold(true);
  police.setLetterSpacing(QFont::PercentageSpacing, 110);
  p.setFont(police);
  p.setPen(QColor(40, 70, 120));
  p.drawText(cadre, Qt::AlignCenter, QStringLiteral("Plenum"));
  return pixmap;
}

}  // namespace

TfAccueil::TfAccueil(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Welcome"));
  setFixedSize(373, 229);

  auto* panneau = new QFrame(this);
  panneau->setFrameStyle(QFrame::Panel | QFrame::Raised);
  panneau->setLineWidth(7);
  auto* cadre = new QVBoxLayout(this);
  cadre->setContentsMargins(0, 0, 0, 0);
  cadre->addWidget(panneau);

  auto* image = new QLabel(panneau);
  image->setFixedSize(140, 140);
  image->setPixmap(LogoQuillmap(140));

  RichEdit = NouveauTextePresentation(panneau);

  auto* Panel2 = new QLabel(panneau);
  Panel2->setFixedHeight(70);
  Panel2->setAlignment(Qt::AlignCenter);
  Panel2->setPixmap(EmblemePlenum());

  auto* haut = new QHBoxLayout;
  haut->setContentsMargins(0, 0, 0, 0);
  haut->addWidget(image, 0, Qt::AlignTop);
  haut->addWidget(RichEdit, 1);
  auto* colonne = new QVBoxLayout(panneau);
  colonne->setContentsMargins(7, 7, 7, 7);
  colonne->setSpacing(0);
  colonne->addLayout(haut, 1);
  colonne->addWidget(Panel2);

  Timer = new QTimer(this);
  Timer->setInterval(kDureeMs);
  Timer->setSingleShot(true);
  connect(Timer, &QTimer::timeout, this, &TfAccueil::TimerTimer);
}

void TfAccueil::Montre() {
  if (PremierRemplissage) {
    PresenteQuillmap(*RichEdit);
    PremierRemplissage = false;
  }
  if (QScreen* ecran = screen()) move(ecran->availableGeometry().center() - rect().center());
  Timer->start();
  show();
  raise();
  // Painted now: the caller goes on with a load or a close without
  // returning to the event loop first.
  repaint();
}

void TfAccueil::TimerTimer() {
  Timer->stop();
  hide();
  if (!FermetureEnCours) return;
  // The diagram window grants every close once FermetureEnCours is set;
  // closing it standalone too lets it save its options before the end.
  // A close refused there (a source window kept open with unsaved text)
  // keeps the program running.
  if (fQuillmap != nullptr && !fQuillmap->close()) return;
  if (!ModeExpert) QCoreApplication::quit();
}

void TfAccueil::closeEvent(QCloseEvent* e) {
  if (Timer->isActive()) {
    e->ignore();
  } else {
    e->accept();
  }
}

}  // namespace quillmap
