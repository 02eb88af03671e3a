#include "ui/locations_editor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <string>

#include "render/qt_canvas.h"
#include "ui/directory_window.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "ui/app_state.h"
#include "ui/app_windows.h"
#include "ui/dialog_service.h"
#include "ui/manual.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

constexpr int kColonneChemin = 0;
constexpr int kColonneCouleur = 1;
constexpr int kColonneActive = 2;
constexpr int kColonneBase = 3;
constexpr int kNbColonnes = 4;
constexpr int kRoleCouleur = Qt::UserRole;
// The grid draws one-pixel lines between its cells.
constexpr int kLargeurTrait = 1;

TLocation& Loc(int i) { return *Parametres().ListeLocalisations[i]; }

QString OuiNon(bool b) { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }

// The cells as the grid draws them: the path one pixel from the left edge,
// the flags centred, the colour as a swatch inside the cell, so that the
// selection still shows around it.
class CelluleLocalisation : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem fond = option;
    initStyleOption(&fond, index);
    const QString texte = fond.text;
    fond.text.clear();
    const QWidget* grille = option.widget;
    QStyle* style = grille != nullptr ? grille->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &fond, p, grille);

    if (index.column() == kColonneCouleur) {
      const int marge = 2 * kLargeurTrait;
      p->fillRect(option.rect.adjusted(marge, marge, -marge, -marge), index.data(kRoleCouleur).value<QColor>());
      return;
    }
    const bool choisie = option.state & QStyle::State_Selected;
    p->save();
    p->setFont(fond.font);
    p->setPen(option.palette.color(choisie ? QPalette::HighlightedText : QPalette::Text));
    if (index.column() == kColonneChemin) {
      p->drawText(option.rect.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, texte);
    } else {
      p->drawText(option.rect, Qt::AlignCenter, texte);
    }
    p->restore();
  }
};

// A folder the directory window cannot open ends the command with the error,
// as every command of the program does.
void MontreErreur(QWidget* parent, const std::exception& e) {
  Dialogs().Message(parent, QMessageBox::Critical, QStringLiteral("Quillmap"), QString::fromUtf8(e.what()),
                    QMessageBox::Ok);
}

// The directory window on dossier, captioned titre; false when cancelled, or
// when it could not open (the user has been told).
bool ChoisitDossier(QWidget* parent, const QString& titre, std::string& dossier) {
  TfRepertoire* repertoire = FenetreRepertoire();
  if (repertoire == nullptr) return false;
  try {
    return repertoire->Execute(titre, dossier);
  } catch (const std::exception& e) {
    MontreErreur(parent, e);
    return false;
  }
}

}  // namespace

TfLocalisations::TfLocalisations(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Locations"));
  resize(640, 480);

  DrawGrid = new QTableWidget(0, kNbColonnes, this);
  DrawGrid->setHorizontalHeaderLabels(
      {QStringLiteral("Path"), QStringLiteral("Color"), QStringLiteral("Active"), QStringLiteral("Basic")});
  QHeaderView* entete = DrawGrid->horizontalHeader();
  entete->setDefaultAlignment(Qt::AlignCenter);
  // A click on the header would select a whole column: the header is only
  // the titles.
  entete->setSectionsClickable(false);
  entete->setHighlightSections(false);
  DrawGrid->verticalHeader()->hide();
  DrawGrid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 10);
  DrawGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  DrawGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
  DrawGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  DrawGrid->setWordWrap(false);
  DrawGrid->setItemDelegate(new CelluleLocalisation(DrawGrid));
  const int largeurs[kNbColonnes] = {64, 64, 64, 236};
  for (int c = 0; c < kNbColonnes; ++c) DrawGrid->setColumnWidth(c, largeurs[c]);
  DrawGrid->installEventFilter(this);
  DrawGrid->viewport()->installEventFilter(this);
  connect(DrawGrid, &QTableWidget::doubleClicked, this, &TfLocalisations::bEditerClick);

  auto* Panel1 = new QWidget(this);
  Panel1->setFixedWidth(105);
  Button1 = new QPushButton(QStringLiteral("&Close"), Panel1);
  bInserer = new QPushButton(QStringLiteral("Insert"), Panel1);
  bSupprimer = new QPushButton(QStringLiteral("Delete"), Panel1);
  bEditer = new QPushButton(QStringLiteral("Edit"), Panel1);
  BitBtn2 = new QPushButton(QStringLiteral("&Help"), Panel1);
  // Enter belongs to the grid (it edits the cell), never to a default button.
  for (QPushButton* b : {Button1, bInserer, bSupprimer, bEditer, BitBtn2}) b->setAutoDefault(false);
  Haut = new QToolButton(Panel1);
  Haut->setArrowType(Qt::UpArrow);
  Bas = new QToolButton(Panel1);
  Bas->setArrowType(Qt::DownArrow);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  connect(bInserer, &QPushButton::clicked, this, &TfLocalisations::bInsererClick);
  connect(bSupprimer, &QPushButton::clicked, this, &TfLocalisations::bSupprimerClick);
  connect(bEditer, &QPushButton::clicked, this, &TfLocalisations::bEditerClick);
  connect(Haut, &QToolButton::clicked, this, &TfLocalisations::HautClick);
  connect(Bas, &QToolButton::clicked, this, &TfLocalisations::BasClick);
  connect(BitBtn2, &QPushButton::clicked, this, [this] { OuvreManuel(this, QStringLiteral("menus")); });

  // A limit's field, labelled above it, writing the record as it changes.
  auto limite = [Panel1](const QString& titre, const TBornes& bornes, uint16_t TParametres::*champ) {
    auto* champ_saisie = new QSpinBox(Panel1);
    champ_saisie->setRange(bornes.Min, bornes.Max);
    champ_saisie->setValue(Parametres().*champ);
    champ_saisie->setAccelerated(true);
    auto* etiquette = new QLabel(titre, Panel1);
    etiquette->setWordWrap(true);
    etiquette->setBuddy(champ_saisie);
    QObject::connect(champ_saisie, &QSpinBox::valueChanged, champ_saisie,
                     [champ](int v) { Parametres().*champ = uint16_t(v); });
    return std::pair{etiquette, champ_saisie};
  };
  auto [etiquette_unites, max_unites] =
      limite(QStringLiteral("Maximum &units"), kBornesUnites, &TParametres::MaxUnites);
  auto [etiquette_localisations, max_localisations] =
      limite(QStringLiteral("Maximum l&ocations"), kBornesLocalisations, &TParametres::MaxLocalisations);
  seMaxUnites = max_unites;
  seMaxLocalisations = max_localisations;

  auto* fleches = new QHBoxLayout;
  fleches->addWidget(Haut);
  fleches->addWidget(Bas);
  fleches->addStretch();
  auto* boutons = new QVBoxLayout(Panel1);
  for (QPushButton* b : {Button1, bInserer, bSupprimer, bEditer}) boutons->addWidget(b);
  boutons->addLayout(fleches);
  boutons->addStretch();
  for (QWidget* w : std::initializer_list<QWidget*>{etiquette_unites, seMaxUnites, etiquette_localisations,
                                                    seMaxLocalisations}) {
    boutons->addWidget(w);
  }
  boutons->addWidget(BitBtn2);

  auto* cadre = new QHBoxLayout(this);
  cadre->addWidget(DrawGrid, 1);
  cadre->addWidget(Panel1);
}

TfLocalisations::~TfLocalisations() {
  if (fLocalisations == this) fLocalisations = nullptr;
}

void TfLocalisations::MiseEnPage() {
  // The record may have changed since the window was made (settings read
  // again, another run's values).
  seMaxUnites->setValue(Parametres().MaxUnites);
  seMaxLocalisations->setValue(Parametres().MaxLocalisations);
  const int n = Parametres().NbLocalisations;
  const int ligne = DrawGrid->currentRow();
  const int colonne = std::max(DrawGrid->currentColumn(), 0);
  DrawGrid->setRowCount(n);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c < kNbColonnes; ++c) RemplitCellule(r, c);
  }
  // The selection keeps its row number, whichever location now stands there.
  if (n > 0) DrawGrid->setCurrentCell(std::clamp(ligne, 0, n - 1), colonne);
  AjusteColonnes();
  DrawGrid->viewport()->update();
  DrawGrid->setFocus();
}

void TfLocalisations::AjusteColonnes() {
  DrawGrid->setColumnWidth(kColonneBase, DrawGrid->columnWidth(kColonneActive));
  AjusteColonneChemin();
}

void TfLocalisations::AjusteColonneChemin() {
  const int autres = DrawGrid->columnWidth(kColonneCouleur) + DrawGrid->columnWidth(kColonneActive) +
                     DrawGrid->columnWidth(kColonneBase);
  DrawGrid->setColumnWidth(kColonneChemin,
                           std::max(0, DrawGrid->viewport()->width() - autres - 5 * kLargeurTrait));
}

void TfLocalisations::RemplitCellule(int ligne, int colonne) {
  QTableWidgetItem* item = DrawGrid->item(ligne, colonne);
  if (item == nullptr) {
    item = new QTableWidgetItem;
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    DrawGrid->setItem(ligne, colonne, item);
  }
  const TLocation& loc = Loc(ligne);
  switch (colonne) {
    case kColonneChemin:
      item->setText(DeModele(loc.Chemin));
      break;
    case kColonneCouleur:
      item->setData(kRoleCouleur, CouleurQt(loc.Couleur));
      break;
    case kColonneActive:
      item->setText(OuiNon(loc.ActiveLocalisation));
      break;
    case kColonneBase:
      item->setText(OuiNon(loc.BaseLocalisation));
      break;
  }
}

int TfLocalisations::LigneCourante() const {
  const int ligne = DrawGrid->currentRow();
  return ligne < Parametres().NbLocalisations ? ligne : -1;
}

void TfLocalisations::bInsererClick() {
  const int L = LigneCourante();
  if (L < 0) return;
  std::string dossier = Loc(L).Chemin;
  if (!ChoisitDossier(this, QStringLiteral("New Location"), dossier)) return;
  if (AjouteLocalisation(L, dossier, false) >= 0) MiseEnPage();
}

void TfLocalisations::bSupprimerClick() {
  const int L = LigneCourante();
  if (L < 0) return;
  SupprimeLocalisation(L);
  MiseEnPage();
}

void TfLocalisations::bEditerClick() {
  const int L = LigneCourante();
  const int colonne = DrawGrid->currentColumn();
  if (L < 0 || colonne < 0) return;
  TLocation& loc = Loc(L);
  switch (colonne) {
    case kColonneChemin: {
      std::string dossier = loc.Chemin;
      if (!ChoisitDossier(this, QStringLiteral("Location n\u00b0 %1").arg(L), dossier)) return;
      // Rebuilt rather than renamed: its files and its lookup follow the
      // new folder at once.
      ChangeCheminLocalisation(L, dossier);
      break;
    }
    case kColonneCouleur: {
      const auto couleur = Dialogs().Couleur(this, CouleurQt(loc.Couleur));
      if (!couleur) return;
      loc.Couleur = CouleurDeQt(*couleur);
      break;
    }
    case kColonneActive:
      loc.ActiveLocalisation = !loc.ActiveLocalisation;
      break;
    case kColonneBase:
      loc.BaseLocalisation = !loc.BaseLocalisation;
      break;
  }
  RemplitCellule(L, colonne);
}

void TfLocalisations::HautClick() {
  const int L = LigneCourante();
  if (L > 0) {
    EchangeLocalisations(L, L - 1);
    MiseEnPage();
  }
}

void TfLocalisations::BasClick() {
  const int L = LigneCourante();
  if (L >= 0 && L < Parametres().NbLocalisations - 2) {
    EchangeLocalisations(L, L + 1);
    MiseEnPage();
  }
}

void TfLocalisations::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  MiseEnPage();
}

void TfLocalisations::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // The cells and the focus stay as they are: only the widths follow.
  AjusteColonnes();
}

bool TfLocalisations::eventFilter(QObject* objet, QEvent* e) {
  if (objet == DrawGrid && e->type() == QEvent::KeyPress) {
    switch (static_cast<QKeyEvent*>(e)->key()) {
      case Qt::Key_Return:
      case Qt::Key_Enter:
        bEditerClick();
        return true;
      case Qt::Key_Insert:
        bInsererClick();
        return true;
      case Qt::Key_Delete:
        bSupprimerClick();
        return true;
      default:
        break;
    }
  }
  // A vertical scroll bar coming or going changes the client width.
  if (DrawGrid != nullptr && objet == DrawGrid->viewport() && e->type() == QEvent::Resize) AjusteColonneChemin();
  return QDialog::eventFilter(objet, e);
}

}  // namespace quillmap
