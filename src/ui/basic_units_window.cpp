#include "ui/basic_units_window.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "model/file.h"
#include "model/file_array.h"
#include "platform/color.h"
#include "render/qt_canvas.h"
#include "settings/basic_units.h"
#include "settings/settings.h"
#include "ui/app_state.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace quillmap {

TfUnitsdebase::TfUnitsdebase(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Basic units"));
  resize(302, 480);

  Fermer = new QPushButton(QStringLiteral("Close"), this);
  Fermer->setDefault(true);
  bAjouter = new QPushButton(QStringLiteral("Add"), this);
  bSupprimer = new QPushButton(QStringLiteral("Delete"), this);
  bCouleur = new QPushButton(QStringLiteral("Color"), this);
  Titre = new QLineEdit(this);
  Cacher = new QCheckBox(QStringLiteral("Hide label and links"), this);
  ListBox = new QListWidget(this);
  ListBox->setSelectionMode(QAbstractItemView::SingleSelection);

  auto* haut = new QVBoxLayout;
  auto* invite = new QLabel(QStringLiteral("Title of the basic units label:"), this);
  invite->setBuddy(Titre);
  haut->addWidget(invite);
  haut->addWidget(Titre);
  haut->addWidget(Cacher);

  auto* entete = new QLabel(QStringLiteral("Basic units list"), this);
  entete->setAlignment(Qt::AlignCenter);
  entete->setFrameStyle(QFrame::Panel | QFrame::Raised);

  auto* gauche = new QVBoxLayout;
  gauche->addWidget(entete);
  gauche->addWidget(ListBox, 1);

  auto* boutons = new QVBoxLayout;
  for (QPushButton* b : {Fermer, bAjouter, bSupprimer, bCouleur}) boutons->addWidget(b);
  boutons->addStretch();

  auto* bas = new QHBoxLayout;
  bas->addLayout(gauche, 1);
  bas->addLayout(boutons);
  auto* colonne = new QVBoxLayout(this);
  colonne->addLayout(haut);
  colonne->addLayout(bas, 1);

  connect(Fermer, &QPushButton::clicked, this, &QDialog::accept);
  connect(bAjouter, &QPushButton::clicked, this, &TfUnitsdebase::bAjouterClick);
  connect(bSupprimer, &QPushButton::clicked, this, &TfUnitsdebase::bSupprimerClick);
  connect(bCouleur, &QPushButton::clicked, this, &TfUnitsdebase::bCouleurClick);
  // Both also run when Rafraichit sets the controls; they then write back
  // what the band already holds.
  connect(Titre, &QLineEdit::textChanged, this, &TfUnitsdebase::TitreChange);
  connect(Cacher, &QCheckBox::toggled, this, &TfUnitsdebase::CacherClick);
}

TfUnitsdebase::~TfUnitsdebase() {
  if (fUnitsdebase == this) fUnitsdebase = nullptr;
}

void TfUnitsdebase::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Rafraichit();
}

void TfUnitsdebase::Rafraichit() {
  if (PremierRemplissage) {
    PremierRemplissage = false;
  } else {
    ListBox->clear();
  }
  const TParametres& p = Parametres();
  for (int i = 1; i <= p.NbUnitesDeBase; ++i) ListBox->addItem(DeModele(p.ListeUnitesDeBase[i]));
  if (ListBox->count() > 0) ListBox->setCurrentRow(0);

  // Without a loaded diagram there is no band to edit: the controls stay
  // as they are, and inert.
  Titre->setEnabled(UBase != nullptr);
  Cacher->setEnabled(UBase != nullptr);
  if (!UBase) return;
  Titre->setText(DeModele(UBase->Nom));
  Cacher->setChecked(UBase->Aere);
}

void TfUnitsdebase::bAjouterClick() {
  const std::optional<QString> nom = Dialogs().Saisie(this, QStringLiteral("Quillmap"),
                                                      QStringLiteral("What is the name of the new basic unit ?"),
                                                      QString());
  if (nom && AjouteUniteDeBase(VersModele(*nom))) Rafraichit();
}

void TfUnitsdebase::bSupprimerClick() {
  const QListWidgetItem* ligne = ListBox->currentItem();
  if (ListBox->currentRow() < 0 || !ligne || !ligne->isSelected()) return;
  SupprimeUniteDeBase(VersModele(ligne->text()));
  Rafraichit();
}

void TfUnitsdebase::bCouleurClick() {
  const std::optional<QColor> choisie = Dialogs().Couleur(this, CouleurProposee);
  if (!choisie) return;
  CouleurProposee = *choisie;
  Parametres().CouleurUnitesDeBase = CouleurDeQt(*choisie);
}

void TfUnitsdebase::TitreChange() {
  if (!UBase) return;
  // The title's bytes survive the round trip through the edit box, so the
  // write-back when Rafraichit sets the text changes nothing.
  UBase->Nom = VersModele(Titre->text());
}

void TfUnitsdebase::CacherClick() {
  if (UBase) UBase->Aere = Cacher->isChecked();
}

}  // namespace quillmap
