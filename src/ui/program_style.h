#pragma once
// The desktop program's style: the application's own style, unchanged but for
// when one picture is made.
//
// Every menu bar and tool bar makes, with itself, the button that shows the
// items it has no room for, and asks the style for that button's icon at
// once; the button shows only when the bar is too narrow. The common styles
// read that icon from image files, and reading one makes Qt load every
// image reader plugin it has (GIF, ICO, JPEG and the libraries under them),
// at each start, for a picture most runs never show. Here the style answers
// with an icon that asks the application's style for the real one the first
// time it is measured or drawn: the same icon, made when it is needed.

#include <QIcon>
#include <QIconEngine>
#include <QProxyStyle>
#include <functional>
#include <optional>

namespace quillmap {

// An icon made by fabrique when it is first needed, and that icon in every
// respect from then on. A copy that Qt detaches to change it (clone) takes
// what is made so far, and makes the rest itself.
class TIconeDifferee : public QIconEngine {
 public:
  explicit TIconeDifferee(std::function<QIcon()> fabrique);

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
  void addPixmap(const QPixmap& pixmap, QIcon::Mode mode, QIcon::State state) override;
  void addFile(const QString& fileName, const QSize& size, QIcon::Mode mode, QIcon::State state) override;
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
  QString iconName() override;
  bool isNull() override;
  QString key() const override;
  QIconEngine* clone() const override;

  // Whether the icon has been made (tests).
  bool Faite() const { return icone_.has_value(); }

 private:
  QIcon& Icone();
  std::function<QIcon()> fabrique_;
  std::optional<QIcon> icone_;
};

class TStyleProgramme : public QProxyStyle {
 public:
  // base: the style it stands for, which it then owns (QProxyStyle's rule).
  explicit TStyleProgramme(QStyle* base);

  QIcon standardIcon(StandardPixmap icone, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

// Makes the program's style the application's, standing for the style the
// application has (chosen by the platform, -style or QT_STYLE_OVERRIDE).
void InstalleStyleProgramme();

}  // namespace quillmap
