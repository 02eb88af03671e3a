#include "ui/cycles_window.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/file_array.h"
#include "model/unit_graph.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

QString Ligne(const UnitGraph& g, const UnitCycle& c, const char* genre) {
  QString texte = QString::fromLatin1(genre) + QStringLiteral(": ");
  for (size_t k = 0; k < c.Cycle.Unites.size(); ++k) {
    if (k > 0) texte += QStringLiteral(" -> ");
    texte += DeModele(g.Unites[size_t(c.Cycle.Unites[k])].Nom);
  }
  return texte;
}

std::vector<DiagramLink> Liens(const TFileArray& table, const UseChain& cycle) {
  std::vector<DiagramLink> liens;
  for (size_t k = 0; k < cycle.Genres.size(); ++k) {
    liens.push_back({table.Elements[cycle.Unites[k]], cycle.Genres[k], table.Elements[cycle.Unites[k + 1]]});
  }
  return liens;
}

}  // namespace

CyclesWindow::CyclesWindow(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Cycles"));
  setModal(false);
  resize(520, 320);

  Resume = new QLabel(this);
  Resume->setWordWrap(true);
  lbCycles = new QListWidget(this);
  lbCycles->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(lbCycles, &QListWidget::itemSelectionChanged, this, [this] { Choisit(); });
  BitBtn1 = new QPushButton(QStringLiteral("Close"), this);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);

  auto* colonne = new QVBoxLayout(this);
  colonne->addWidget(Resume);
  colonne->addWidget(lbCycles, 1);
  auto* bas = new QHBoxLayout;
  bas->addStretch();
  bas->addWidget(BitBtn1);
  colonne->addLayout(bas);
}

void CyclesWindow::Actualise() {
  Oublie();
  const QString choisie = choix_oublie_;
  choix_oublie_.clear();
  if (Fichiers != nullptr) {
    const UnitGraph graphe = GrapheDuProjet(*Fichiers);
    const GraphCycles cycles = TrouveCycles(graphe);
    for (const UnitCycle& c : cycles.Interface) {
      lbCycles->addItem(Ligne(graphe, c, "interface"));
      liens_.push_back(Liens(*Fichiers, c.Cycle));
    }
    for (const UnitCycle& c : cycles.Tous) {
      lbCycles->addItem(Ligne(graphe, c, "cycle"));
      liens_.push_back(Liens(*Fichiers, c.Cycle));
    }
    Resume->setText(cycles.Tous.empty()
                        ? QStringLiteral("No cycle: no unit comes back to itself through its uses.")
                        : QStringLiteral("%1 cycle(s) of interface uses, which the compiler refuses; %2 group(s) of "
                                         "units tied by uses of any kind. Choose one to draw its links in red.")
                              .arg(cycles.Interface.size())
                              .arg(cycles.Tous.size()));
  }
  if (!choisie.isEmpty()) {
    const QList<QListWidgetItem*> memes = lbCycles->findItems(choisie, Qt::MatchExactly);
    if (!memes.isEmpty()) {
      lbCycles->setCurrentItem(memes.first());
      return;  // Choisit announced it
    }
    Annonce({});
  }
}

void CyclesWindow::Oublie() {
  const QList<QListWidgetItem*> choisies = lbCycles->selectedItems();
  if (!choisies.isEmpty()) choix_oublie_ = choisies.first()->text();
  const QSignalBlocker bloque(lbCycles);
  lbCycles->clear();
  liens_.clear();
  Resume->clear();
}

void CyclesWindow::Choisit() {
  const int ligne = lbCycles->currentRow();
  const bool choisie = ligne >= 0 && size_t(ligne) < liens_.size() && lbCycles->item(ligne)->isSelected();
  Annonce(choisie ? liens_[size_t(ligne)] : std::vector<DiagramLink>{});
}

void CyclesWindow::Annonce(const std::vector<DiagramLink>& liens) {
  if (SurChoix) SurChoix(liens);
}

void CyclesWindow::hideEvent(QHideEvent* e) {
  QDialog::hideEvent(e);
  // The window manager hides it with its parent (minimised): the choice
  // stays for when they come back.
  if (e->spontaneous()) return;
  const bool choisie = !lbCycles->selectedItems().isEmpty() || !choix_oublie_.isEmpty();
  choix_oublie_.clear();
  {
    const QSignalBlocker bloque(lbCycles);
    lbCycles->clearSelection();
  }
  if (choisie) Annonce({});
}

}  // namespace quillmap
