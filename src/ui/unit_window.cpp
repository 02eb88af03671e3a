#include "ui/unit_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "model/file.h"
#include "model/file_array.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

constexpr int kHauteurLigne = 14;

QListWidget* ListeDeNoms(QWidget* parent) {
  auto* l = new QListWidget(parent);
  QFont police(QStringLiteral("Courier New"));
  police.setStyleHint(QFont::Monospace);
  police.setPixelSize(11);
  l->setFont(police);
  l->setUniformItemSizes(true);
  l->setSelectionMode(QAbstractItemView::SingleSelection);
  return l;
}

void Remplit(QListWidget& liste, const TFileArray* fichiers) {
  if (!fichiers) return;
  for (uint16_t i = 0; i < fichiers->Nombre; ++i) {
    auto* item = new QListWidgetItem(DeModele(fichiers->Elements[i]->Nom), &liste);
    item->setSizeHint(QSize(0, kHauteurLigne));
  }
}

}  // namespace

TfUnite::TfUnite(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Unit"));
  resize(273, 388);

  lbInterface = ListeDeNoms(this);
  lbImplementation = ListeDeNoms(this);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  auto* grille = new QGridLayout(this);
  grille->addWidget(new QLabel(QStringLiteral("Interface"), this), 0, 0);
  grille->addWidget(new QLabel(QStringLiteral("Implementation"), this), 0, 1);
  grille->addWidget(lbInterface, 1, 0);
  grille->addWidget(lbImplementation, 1, 1);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(BitBtn1);
  bas->addStretch();
  grille->addLayout(bas, 2, 0, 1, 2);
}

void TfUnite::Inspecte(const TFile& unite) {
  lbInterface->clear();
  lbImplementation->clear();
  setWindowTitle(QStringLiteral("Inspect - ") + DeModele(unite.Nom));
  Remplit(*lbInterface, unite.ListeInterface.get());
  Remplit(*lbImplementation, unite.ListeImplementation.get());
  Dialogs().Execute(*this);
}

}  // namespace quillmap
