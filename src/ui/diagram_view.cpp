/*
 * Shows a recorded diagram stretched to the image's size and turns mouse input into image
 * coordinates for the callbacks. Alignment, fixed size and viewport size set the scroll bars'
 * ranges; the bars alone hold the scroll position, which painting and hit points both read back.
 * Nothing is drawn until a first picture has been given.
 */
#include "ui/diagram_view.h"

#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "render/qt_canvas.h"

namespace quillmap {

TImageDiagramme::TImageDiagramme(TTextMeasurer& mesure, QWidget* parent)
    : QAbstractScrollArea(parent), mesure_(mesure) {
  // Without tracking, moves arrive only while a button is held, and SurMouvement would miss plain
  // hovering.
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(true);
  viewport()->setBackgroundRole(QPalette::Base);
  setFrameShape(QFrame::NoFrame);
  MetAJourBarres();
}

TImageDiagramme::~TImageDiagramme() = default;

void TImageDiagramme::MontreImage(const TMetafile& image) {
  if (!image_) image_ = std::make_unique<TMetafile>(mesure_);
  image_->CopieEnregistrement(image);
  viewport()->update();
}

// Read live while aligned, so a resize needs no stored size; largeur_ counts only after
// FixeTaille.
int64_t TImageDiagramme::Largeur() const { return aligne_ ? viewport()->width() : largeur_; }
int64_t TImageDiagramme::Hauteur() const { return aligne_ ? viewport()->height() : hauteur_; }

void TImageDiagramme::Aligner() {
  aligne_ = true;
  MetAJourBarres();
  viewport()->update();
}

void TImageDiagramme::FixeTaille(int64_t largeur, int64_t hauteur) {
  aligne_ = false;
  largeur_ = std::clamp<int64_t>(largeur, 0, kTailleMax);
  hauteur_ = std::clamp<int64_t>(hauteur, 0, kTailleMax);
  MetAJourBarres();
  viewport()->update();
}

int TImageDiagramme::PositionH() const { return horizontalScrollBar()->value(); }
int TImageDiagramme::PositionV() const { return verticalScrollBar()->value(); }

void TImageDiagramme::FixePositions(int64_t h, int64_t v) {
  // Clamped in 64 bits before the cast: a far position stops at the bar's end instead of wrapping.
  auto borne = [](QScrollBar* b, int64_t p) {
    b->setValue(int(std::clamp<int64_t>(p, b->minimum(), b->maximum())));
  };
  borne(horizontalScrollBar(), h);
  borne(verticalScrollBar(), v);
}

void TImageDiagramme::MetAJourBarres() {
  if (aligne_) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An empty range also brings the position back to 0, so view and image coordinates coincide
    // while aligned.
    horizontalScrollBar()->setRange(0, 0);
    verticalScrollBar()->setRange(0, 0);
    return;
  }
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QSize vue = viewport()->size();
  // The range is what the view cannot show: 1000 pixels in a 640 view give 0 to 360, a smaller
  // image gives 0.
  horizontalScrollBar()->setRange(0, int(std::max<int64_t>(0, largeur_ - vue.width())));
  verticalScrollBar()->setRange(0, int(std::max<int64_t>(0, hauteur_ - vue.height())));
  horizontalScrollBar()->setPageStep(std::max(1, vue.width()));
  verticalScrollBar()->setPageStep(std::max(1, vue.height()));
  horizontalScrollBar()->setSingleStep(16);
  verticalScrollBar()->setSingleStep(16);
}

QPoint TImageDiagramme::VersImage(const QPoint& p) const { return p + QPoint(PositionH(), PositionV()); }

void TImageDiagramme::paintEvent(QPaintEvent*) {
  if (!image_ || image_->Width <= 0 || image_->Height <= 0) return;
  int64_t w = Largeur();
  int64_t h = Hauteur();
  if (w <= 0 || h <= 0) return;
  QPainter painter(viewport());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.fillRect(QRectF(-PositionH(), -PositionV(), double(w), double(h)), Qt::white);
  // The target is the whole image shifted by the scroll position; the painter clips it to the
  // viewport.
  ReplayInto(painter, *image_, mesure_, QRectF(-PositionH(), -PositionV(), double(w), double(h)));
}

void TImageDiagramme::resizeEvent(QResizeEvent* e) {
  QAbstractScrollArea::resizeEvent(e);
  MetAJourBarres();
}

void TImageDiagramme::mouseMoveEvent(QMouseEvent* e) {
  if (SurMouvement) {
    QPoint p = VersImage(e->position().toPoint());
    SurMouvement(p.x(), p.y());
  }
}

void TImageDiagramme::mousePressEvent(QMouseEvent* e) {
  if (SurEnfoncement) {
    QPoint p = VersImage(e->position().toPoint());
    SurEnfoncement(e->button(), p.x(), p.y());
  }
}

void TImageDiagramme::wheelEvent(QWheelEvent* e) {
  if (!e->modifiers().testFlag(Qt::ControlModifier) || !SurMolette) {
    QAbstractScrollArea::wheelEvent(e);
    return;
  }
  e->accept();
  // A notch is 120: events of 50, 50 and 50 give one notch and leave 30. Division truncates toward
  // zero, so -150 gives -1 and leaves -30.
  reste_molette_ += e->angleDelta().y();
  const int crans = reste_molette_ / QWheelEvent::DefaultDeltasPerStep;
  reste_molette_ %= QWheelEvent::DefaultDeltasPerStep;
  if (crans == 0) return;
  const QPoint vue = e->position().toPoint();
  SurMolette(crans, VersImage(vue), vue);
}

// The deltas are not needed, since paintEvent reads the bars.
void TImageDiagramme::scrollContentsBy(int, int) { viewport()->update(); }

}  // namespace quillmap
