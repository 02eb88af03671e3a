#include "ui/about_window.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

#include "ui/app_state.h"
#include "ui/logo.h"

namespace quillmap {

namespace {

QLabel* Legende(const QString& texte, QWidget* parent) {
  auto* l = new QLabel(texte, parent);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return l;
}

QLabel* Coordonnee(const QString& texte, QWidget* parent) {
  auto* l = new QLabel(texte, parent);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  l->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return l;
}

}  // namespace

TfAProposDe::TfAProposDe(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Quillmap ..."));
  resize(452, 291);

  auto* logo = new QLabel(this);
  logo->setPixmap(LogoQuillmap(96));
  logo->setAlignment(Qt::AlignCenter);

  RichEdit = NouveauTextePresentation(this);

  auto* Panel1 = new QFrame(this);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel1->setFixedHeight(136);
  auto* grille = new QGridLayout(Panel1);
  grille->addWidget(Legende(QStringLiteral("Snail-mail Address:"), Panel1), 0, 0);
  grille->addWidget(Coordonnee(QStringLiteral("Quillmap project\n12 rue des Plumes\n75000 Paris, France"), Panel1),
                    0, 1);
  grille->addWidget(Legende(QStringLiteral("Telephone (french speaking...)/Fax "), Panel1), 1, 0);
  grille->addWidget(Coordonnee(QStringLiteral("+33 1 00 00 00 00"), Panel1), 1, 1);
  grille->addWidget(Legende(QStringLiteral("Internet"), Panel1), 2, 0);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), Panel1);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  auto* internet = new QHBoxLayout;
  internet->addWidget(Coordonnee(QStringLiteral("https://quillmap.example.org"), Panel1), 1);
  internet->addWidget(BitBtn1, 0, Qt::AlignBottom);
  grille->addLayout(internet, 2, 1);
  grille->setColumnStretch(1, 1);

  auto* haut = new QHBoxLayout;
  haut->addWidget(logo);
  haut->addWidget(RichEdit, 1);
  auto* colonne = new QVBoxLayout(this);
  colonne->addLayout(haut, 1);
  colonne->addWidget(Panel1);
}

TfAProposDe::~TfAProposDe() {
  if (fAProposDe == this) fAProposDe = nullptr;
}

void TfAProposDe::showEvent(QShowEvent* e) {
  PresenteQuillmap(*RichEdit, {QStringLiteral("Version " QUILLMAP_VERSION)});
  if (QScreen* ecran = screen()) move(ecran->availableGeometry().center() - rect().center());
  QDialog::showEvent(e);
}

}  // namespace quillmap
