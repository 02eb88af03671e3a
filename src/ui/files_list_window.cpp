#include "ui/files_list_window.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "settings/locations.h"
#include "settings/settings.h"
#include "ui/app_state.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

constexpr int kTailleImage = 16;

QPixmap Toile() {
  QPixmap pixmap(kTailleImage, kTailleImage);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A sheet with a folded corner, as file managers show a text file.
void Page(QPainter& p, const QColor& fond, const QColor& bord) {
  QPainterPath feuille;
  feuille.moveTo(3.5, 1.5);
  feuille.lineTo(9.5, 1.5);
  feuille.lineTo(12.5, 4.5);
  feuille.lineTo(12.5, 14.5);
  feuille.lineTo(3.5, 14.5);
  feuille.closeSubpath();
  p.setPen(QPen(bord, 1));
  p.setBrush(fond);
  p.drawPath(feuille);
  p.drawPolyline(QPolygonF({QPointF(9.5, 1.5), QPointF(9.5, 4.5), QPointF(12.5, 4.5)}));
}

QPixmap ImageUtilise() {
  QPixmap pixmap = Toile();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  Page(p, Qt::white, QColor(90, 90, 90));
  p.setPen(QPen(QColor(30, 150, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(5.5, 9.5), QPointF(8, 12), QPointF(14.5, 5)}));
  return pixmap;
}

QPixmap ImageInutilise() {
  QPixmap pixmap = Toile();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  Page(p, QColor(222, 222, 222), QColor(150, 150, 150));
  p.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(9, 9), QPointF(14, 14));
  p.drawLine(QPointF(14, 9), QPointF(9, 14));
  return pixmap;
}

QPixmap ImageLocalisation() {
  QPixmap pixmap = Toile();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath dossier;
  dossier.moveTo(1.5, 3.5);
  dossier.lineTo(6, 3.5);
  dossier.lineTo(7.5, 5);
  dossier.lineTo(14.5, 5);
  dossier.lineTo(14.5, 13.5);
  dossier.lineTo(1.5, 13.5);
  dossier.closeSubpath();
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(QColor(245, 200, 80));
  p.drawPath(dossier);
  p.setBrush(QColor(252, 222, 120));
  p.drawRect(QRectF(1.5, 7, 13, 6.5));
  return pixmap;
}

QString NomSansChemin(const std::string& chemin) {
  const size_t fin = chemin.find_last_of("/\\:");
  return DeModele(fin == std::string::npos ? chemin : chemin.substr(fin + 1));
}

QLabel* Image(const QIcon& icone, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setPixmap(icone.pixmap(kTailleImage, kTailleImage));
  return l;
}

}  // namespace

TfListeFichiers::TfListeFichiers(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Files list"));
  resize(550, 336);
  ImageList = {QIcon(ImageUtilise()), QIcon(ImageInutilise()), QIcon(ImageLocalisation())};

  auto* Panel2 = new QFrame(this);
  Panel2->setFixedHeight(33);
  auto* legende = new QHBoxLayout(Panel2);
  legende->addWidget(new QLabel(QStringLiteral("Legend: "), Panel2));
  const std::pair<int, const char*> entrees[] = {{2, "Location"}, {0, "Used file"}, {1, "Unused file"}};
  for (const auto& [index, texte] : entrees) {
    legende->addSpacing(12);
    legende->addWidget(Image(ImageList[index], Panel2));
    legende->addWidget(new QLabel(QString::fromLatin1(texte), Panel2));
  }
  legende->addStretch();

  TreeView = new QTreeWidget(this);
  TreeView->setHeaderHidden(true);
  TreeView->setColumnCount(1);
  TreeView->setIndentation(19);
  TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView->setIconSize(QSize(kTailleImage, kTailleImage));

  auto* Panel1 = new QFrame(this);
  Panel1->setFixedHeight(53);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel1);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  Memo = new QPlainTextEdit(Panel1);
  Memo->setReadOnly(true);
  Memo->setFrameShape(QFrame::NoFrame);
  Memo->setFocusPolicy(Qt::NoFocus);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo->document()->setDocumentMargin(0);
  QPalette couleurs = Memo->palette();
  couleurs.setColor(QPalette::Base, couleurs.color(QPalette::Window));
  Memo->setPalette(couleurs);
  Memo->setPlainText(
      QStringLiteral("This form is automatically displayed when there are unused files in used locations.\n"
                     "To disable this behavior, click on \"Display files list\" in Options menu"));
  // The note runs over three lines in the 53-pixel panel: small margins, the
  // small print of a note.
  QFont petite = Memo->font();
  petite.setPointSizeF(petite.pointSizeF() - 1);
  Memo->setFont(petite);
  auto* bas = new QHBoxLayout(Panel1);
  bas->setContentsMargins(8, 3, 8, 3);
  bas->addWidget(BitBtn1);
  bas->addWidget(Memo, 1);

  auto* colonne = new QVBoxLayout(this);
  colonne->setContentsMargins(0, 0, 0, 0);
  colonne->setSpacing(0);
  colonne->addWidget(Panel2);
  colonne->addWidget(TreeView, 1);
  colonne->addWidget(Panel1);
}

TfListeFichiers::~TfListeFichiers() {
  if (fListeFichiers == this) fListeFichiers = nullptr;
}

void TfListeFichiers::Execute(bool Automatique) {
  Memo->setVisible(Automatique);
  RemplitArbre();
  TreeView->expandAll();
  Dialogs().Execute(*this);
}

void TfListeFichiers::RemplitArbre() {
  TreeView->clear();
  auto noeud = [&](QTreeWidgetItem* parent, const QString& texte, int image) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView);
    item->setText(0, texte);
    item->setIcon(0, ImageList[image]);
    return item;
  };
  QTreeWidgetItem* inutilisees = noeud(nullptr, QStringLiteral("Unused locations"), 2);
  QTreeWidgetItem* partielles = noeud(nullptr, QStringLiteral("Locations containing unused files"), 2);

  const TParametres& p = Parametres();
  for (int i = 0; i < p.NbLocalisations; ++i) {
    const TLocation* L = p.ListeLocalisations[i].get();
    if (!L) continue;
    QTreeWidgetItem* loc = noeud(L->Orpheline ? inutilisees : partielles, DeModele(L->Chemin), 2);
    for (const TEntreeDir& e : L->Dir) noeud(loc, NomSansChemin(e.Nom), e.Unite ? 0 : 1);
  }
}

}  // namespace quillmap
