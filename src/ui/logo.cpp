#include "ui/logo.h"

#include <algorithm>

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextEdit>

namespace quillmap {

namespace {

// Pale fills of the kind the diagram gives its locations, darker outlines.
struct Marche {
  QColor fond;
  QColor trait;
};
constexpr int kNbMarches = 4;
const Marche kMarches[kNbMarches] = {
    {QColor(255, 236, 153), QColor(176, 138, 20)},
    {QColor(170, 222, 170), QColor(46, 125, 50)},
    {QColor(164, 202, 240), QColor(33, 90, 160)},
    {QColor(240, 176, 196), QColor(160, 40, 80)},
};

}  // namespace

QPixmap LogoQuillmap(int taille) {
  const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
  QPixmap pixmap(QSize(taille, taille) * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  if (taille <= 0) return pixmap;

  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Everything is laid out on a 100 x 100 grid, so the logo keeps its shape
  // from a 16-pixel icon to the welcome window's picture.
  p.scale(taille / 100.0, taille / 100.0);

  // A staircase: each box one step lower and further right, as the diagram
  // stacks units by dependency level.
  const qreal largeur = 44, hauteur = 17, pas_x = 16, pas_y = 24;
  auto boite = [&](int i) { return QRectF(4 + i * pas_x, 4 + i * pas_y, largeur, hauteur); };
  // Thin enough to stay light at 140 pixels, never below one pixel at 16.
  const qreal trait = std::max(2.0, 100.0 / taille);

  // Dependency lines first, from the bottom of one box down to the next,
  // so that the boxes cover their ends.
  p.setPen(QPen(QColor(60, 60, 60), trait * 0.8, Qt::SolidLine, Qt::RoundCap));
  for (int i = 0; i + 1 < kNbMarches; ++i) {
    const QRectF a = boite(i), b = boite(i + 1);
    const qreal x = a.left() + 8;
    p.drawLine(QPointF(x, a.bottom()), QPointF(x, b.center().y()));
    p.drawLine(QPointF(x, b.center().y()), QPointF(b.left(), b.center().y()));
  }
  for (int i = 0; i < kNbMarches; ++i) {
    p.setPen(QPen(kMarches[i].trait, trait));
    p.setBrush(kMarches[i].fond);
    p.drawRoundedRect(boite(i), 4, 4);
  }

  // A quill in the empty corner above the staircase: the "quill" of the name.
  QPainterPath plume;
  plume.moveTo(70, 44);
  plume.cubicTo(74, 28, 84, 13, 97, 3);
  plume.cubicTo(93, 18, 84, 33, 70, 44);
  p.setPen(QPen(QColor(40, 40, 40), trait * 0.6));
  p.setBrush(QColor(90, 90, 90));
  p.drawPath(plume);
  return pixmap;
}

QTextEdit* NouveauTextePresentation(QWidget* parent) {
  auto* texte = new QTextEdit(parent);
  texte->setReadOnly(true);
  texte->setFrameShape(QFrame::NoFrame);
  texte->setFocusPolicy(Qt::NoFocus);
  texte->setTextInteractionFlags(Qt::NoTextInteraction);
  QFont police(QStringLiteral("Arial"));
  police.setPixelSize(13);
  texte->setFont(police);
  QPalette couleurs = texte->palette();
  couleurs.setColor(QPalette::Base, couleurs.color(QPalette::Button));
  texte->setPalette(couleurs);
  return texte;
}

void PresenteQuillmap(QTextEdit& texte, const QStringList& suite) {
  texte.clear();
  QTextCursor curseur(texte.document());
  QTextBlockFormat centre;
  centre.setAlignment(Qt::AlignHCenter);
  curseur.setBlockFormat(centre);

  QTextCharFormat normal;
  normal.setFont(texte.font());
  QTextCharFormat gras = normal;
  gras.setFontWeight(QFont::Bold);
  curseur.insertText(QStringLiteral("Quillmap"), gras);
  for (const QString& ligne : suite) {
    curseur.insertBlock(centre, normal);
    curseur.insertText(ligne, normal);
  }
  // Nothing selected and the caret at the start, out of sight of a
  // read-only box.
  QTextCursor debut(texte.document());
  texte.setTextCursor(debut);
  texte.setCursorWidth(0);
}

}  // namespace quillmap
