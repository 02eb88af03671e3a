#pragma once
// One panel of the diagram window's status bar: a framed, centred line of
// text that the window's width may narrow. A text wider than the panel is
// shown cut with "…" rather than drawn over the neighbouring panel; text()
// keeps the whole of it.

#include <QLabel>
#include <QSize>
#include <QStringList>

namespace quillmap {

class TPanneauEtat : public QLabel {
 public:
  // largeur: the width the panel asks for when there is room. textes: those
  // it must show whole whenever the window leaves it that much (the stages
  // of the work, for the first panel); none for a panel that may narrow to
  // a few characters.
  TPanneauEtat(int largeur, const QStringList& textes, QWidget* parent = nullptr);

  // The text as drawn at the panel's present width.
  QString TexteVisible() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  int LargeurPour(const QString& texte) const;

  int largeur_;
  int minimum_;
};

}  // namespace quillmap
