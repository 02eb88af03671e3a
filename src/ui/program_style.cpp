#include "ui/program_style.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <utility>

namespace quillmap {

TIconeDifferee::TIconeDifferee(std::function<QIcon()> fabrique) : fabrique_(std::move(fabrique)) {}

QIcon& TIconeDifferee::Icone() {
  if (!icone_) icone_ = fabrique_();
  return *icone_;
}

// Each question goes to the made icon by the public road that asks its
// engine the same question: QIcon::paint and QIcon::pixmap align and scale
// nothing further for a rectangle and a size that already fit.
void TIconeDifferee::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
  Icone().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QSize TIconeDifferee::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return Icone().actualSize(size, mode, state);
}

QPixmap TIconeDifferee::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
  return Icone().pixmap(size, 1.0, mode, state);
}

// Asked for size device pixels at scale: QIcon::pixmap asks its engine for
// the logical size times the scale, which gives size back (rounding a
// product and a quotient by a scale above 1 loses nothing).
QPixmap TIconeDifferee::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
  if (scale <= 1.0) return pixmap(size, mode, state);
  return Icone().pixmap(size / scale, scale, mode, state);
}

void TIconeDifferee::addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) {
  Icone().addPixmap(pixmap, mode, state);
}

void TIconeDifferee::addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) {
  Icone().addFile(fileName, size, mode, state);
}

QList<QSize> TIconeDifferee::availableSizes(QIcon::Mode mode, QIcon::State state) {
  return Icone().availableSizes(mode, state);
}

QString TIconeDifferee::iconName() { return Icone().name(); }

bool TIconeDifferee::isNull() { return Icone().isNull(); }

QString TIconeDifferee::key() const { return QStringLiteral("TIconeDifferee"); }

QIconEngine* TIconeDifferee::clone() const {
  auto* copie = new TIconeDifferee(fabrique_);
  copie->icone_ = icone_;
  return copie;
}

TStyleProgramme::TStyleProgramme(QStyle* base) : QProxyStyle(base) {}

QIcon TStyleProgramme::standardIcon(StandardPixmap icone, const QStyleOption* option, const QWidget* widget) const {
  // Only what the bars ask without an option can wait: an option is the
  // caller's, gone once it returns.
  const bool extension = icone == SP_ToolBarHorizontalExtensionButton || icone == SP_ToolBarVerticalExtensionButton;
  if (!extension || option != nullptr) return QProxyStyle::standardIcon(icone, option, widget);
  QPointer<QStyle> base(baseStyle());
  QPointer<const QWidget> pour(widget);
  return QIcon(new TIconeDifferee([base, icone, pour] {
    return base ? base->standardIcon(icone, nullptr, pour.data()) : QIcon();
  }));
}

void InstalleStyleProgramme() { QApplication::setStyle(new TStyleProgramme(QApplication::style())); }

}  // namespace quillmap
