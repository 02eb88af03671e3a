/*
 * Fills a modal window with three name lists for one unit: what its interface uses, what its
 * implementation uses, and which units of the project use it. The first two come straight from the
 * unit's own dependency lists, while the third is worked out from the project's graph, built anew
 * for each inspection. The constructor only lays out empty lists, and Inspecte clears and refills
 * them before showing the window, so one window can serve for several units in turn.
 */
#include "ui/unit_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "model/file.h"
#include "model/file_array.h"
#include "model/unit_graph.h"
#include "ui/app_state.h"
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

void Ajoute(QListWidget& liste, const std::string& nom) {
  auto* item = new QListWidgetItem(DeModele(nom), &liste);
  // The fixed height overrides the font's own line height. The width of 0 asks for no room.
  item->setSizeHint(QSize(0, kHauteurLigne));
}

void Remplit(QListWidget& liste, const TFileArray* fichiers) {
  // A unit without this list simply leaves the box empty.
  if (!fichiers) return;
  for (uint16_t i = 0; i < fichiers->Nombre; ++i) Ajoute(liste, fichiers->Elements[i]->Nom);
}

// The units that name unite in either list, each once.
void RemplitUtilisateurs(QListWidget& liste, const TFile& unite) {
  if (!Fichiers) return;
  const int n = Fichiers->GetIndex(&unite);
  // 0xFFFF is GetIndex's answer for a unit outside the table, which then gets no users.
  if (n == 0xFFFF) return;
  const UnitGraph graphe = GrapheDuProjet(*Fichiers);
  int precedent = -1;
  for (const Utilisation& u : UtilisateursDirects(graphe, n)) {
    // Only neighbours are compared, so the uses must come grouped by De: 3, 3, 5 gives two lines,
    // but 3, 5, 3 would give three.
    if (u.De != precedent) Ajoute(liste, graphe.Unites[size_t(u.De)].Nom);
    precedent = u.De;
  }
}

}  // namespace

TfUnite::TfUnite(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Unit"));
  resize(400, 388);

  lbInterface = ListeDeNoms(this);
  lbImplementation = ListeDeNoms(this);
  lbUtilisateurs = ListeDeNoms(this);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  auto* grille = new QGridLayout(this);
  grille->addWidget(new QLabel(QStringLiteral("Interface"), this), 0, 0);
  grille->addWidget(new QLabel(QStringLiteral("Implementation"), this), 0, 1);
  grille->addWidget(new QLabel(QStringLiteral("Used by"), this), 0, 2);
  grille->addWidget(lbInterface, 1, 0);
  grille->addWidget(lbImplementation, 1, 1);
  grille->addWidget(lbUtilisateurs, 1, 2);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(BitBtn1);
  bas->addStretch();
  grille->addLayout(bas, 2, 0, 1, 3);
}

TfUnite::~TfUnite() {
  // Clears the shared pointer only if it still designates this window, so destroying another
  // instance leaves it alone.
  if (fUnite == this) fUnite = nullptr;
}

void TfUnite::Inspecte(const TFile& unite) {
  lbInterface->clear();
  lbImplementation->clear();
  lbUtilisateurs->clear();
  setWindowTitle(QStringLiteral("Inspect - ") + DeModele(unite.Nom));
  Remplit(*lbInterface, unite.ListeInterface.get());
  Remplit(*lbImplementation, unite.ListeImplementation.get());
  RemplitUtilisateurs(*lbUtilisateurs, unite);
  Dialogs().Execute(*this);
}

}  // namespace quillmap
