/*
 * Measures status texts in the label's own font to set how narrow the panel may get, then paints
 * as much of the current text as fits. The constructor works out the minimum once, the two size
 * hints hand it to the layout, and each paint cuts the text again for the present width.
 */
#include "ui/status_panel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace quillmap {

namespace {

// Room for a few characters and the "…", whatever the window's width.
constexpr int kCaracteresMinimum = 4;

}  // namespace

TPanneauEtat::TPanneauEtat(int largeur, const QStringList& textes, QWidget* parent)
    : QLabel(parent), largeur_(largeur) {
  setFrameShape(QFrame::StyledPanel);
  setAlignment(Qt::AlignCenter);
  minimum_ = LargeurPour(QString(kCaracteresMinimum, QLatin1Char('M')));
  for (const QString& t : textes) minimum_ = std::max(minimum_, LargeurPour(t));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TPanneauEtat::LargeurPour(const QString& texte) const {
  const QMargins marges = contentsMargins();
  return fontMetrics().horizontalAdvance(texte) + 2 * frameWidth() + marges.left() + marges.right() + 2 * margin() +
         fontMetrics().averageCharWidth();
}

QString TPanneauEtat::TexteVisible() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin());
}

// The minimum wins over a smaller largeur: 50 asked with a minimum of 80 gives 80.
QSize TPanneauEtat::sizeHint() const { return {std::max(largeur_, minimum_), QLabel::sizeHint().height()}; }

QSize TPanneauEtat::minimumSizeHint() const { return {minimum_, QLabel::minimumSizeHint().height()}; }

void TPanneauEtat::paintEvent(QPaintEvent* e) {
  // QLabel's own painting is bypassed, as it would draw the whole text under the cut one.
  QFrame::paintEvent(e);
  QPainter p(this);
  p.setPen(palette().color(foregroundRole()));
  p.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), int(alignment()), TexteVisible());
}

}  // namespace quillmap
