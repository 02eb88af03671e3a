#include "ui/simplification_window.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/errors.h"
#include "platform/hooks.h"
#include "settings/simplification.h"
#include "ui/app_state.h"

namespace quillmap {

namespace {

// A line of the preview: a black strip one pixel thick, as the diagram's links.
QFrame* Trait(QWidget* parent, const QRect& ou) {
  auto* t = new QFrame(parent);
  t->setGeometry(ou);
  t->setAutoFillBackground(true);
  QPalette p = t->palette();
  p.setColor(QPalette::Window, Qt::black);
  t->setPalette(p);
  return t;
}

}  // namespace

TfAeration::TfAeration(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Diagram's simplification options"));
  resize(311, 218);

  cbAmont = new QCheckBox(QStringLiteral("Delete links which use the label"), this);
  cbAval = new QCheckBox(QStringLiteral("Delete links towards units used by the label"), this);
  cbVignette = new QCheckBox(QStringLiteral("Delete label's drawing"), this);
  cbDoc = new QCheckBox(QStringLiteral("Do not include in document"), this);

  auto* titre = new QLabel(QStringLiteral("Preview"), this);
  QFont souligne = titre->font();
  souligne.setUnderline(true);
  titre->setFont(souligne);

  // The preview, placed by hand like the diagram it stands for: the label,
  // the link from a user leaving its right side, three links going down to
  // the units it uses, and its chapter in the document.
  auto* apercu = new QWidget(this);
  apercu->setFixedSize(190, 78);
  Vi1 = new QFrame(apercu);
  Vi1->setGeometry(8, 2, 57, 33);
  Vi1->setFrameStyle(QFrame::Box | QFrame::Plain);
  Vi1->setAutoFillBackground(true);
  QPalette cadre = Vi1->palette();
  cadre.setColor(QPalette::Window, Qt::white);
  cadre.setColor(QPalette::WindowText, Qt::black);
  Vi1->setPalette(cadre);
  Vi2 = new QLabel(QStringLiteral("Test.PAS"), apercu);
  Vi2->setGeometry(10, 4, 53, 29);
  Vi2->setAlignment(Qt::AlignCenter);
  Vi2->setAutoFillBackground(true);
  Vi2->setPalette(cadre);
  H1 = Trait(apercu, QRect(65, 18, 65, 1));
  V1 = Trait(apercu, QRect(18, 36, 1, 34));
  V2 = Trait(apercu, QRect(36, 36, 1, 34));
  V3 = Trait(apercu, QRect(54, 36, 1, 34));
  doc = new QLabel(QStringLiteral("doc"), apercu);
  doc->setGeometry(140, 8, 40, 20);

  BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
  BitBtn1->setDefault(true);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  auto* bas = new QHBoxLayout;
  bas->addWidget(apercu);
  bas->addStretch();
  bas->addWidget(BitBtn1, 0, Qt::AlignBottom);
  auto* colonne = new QVBoxLayout(this);
  for (QCheckBox* cb : {cbAmont, cbAval, cbVignette, cbDoc}) colonne->addWidget(cb);
  colonne->addWidget(titre);
  colonne->addLayout(bas);

  connect(cbAmont, &QCheckBox::toggled, this, &TfAeration::cbAmontClick);
  connect(cbAval, &QCheckBox::toggled, this, &TfAeration::cbAvalClick);
  connect(cbVignette, &QCheckBox::toggled, this, &TfAeration::cbVignetteClick);
  connect(cbDoc, &QCheckBox::toggled, this, &TfAeration::cbDocClick);

  // The boxes start unchecked with the whole preview shown; checking one
  // runs its handler, which hides its part of the preview.
  ChargeOptionsAeration();
  const TOptionsAeration lues = OptionsAeration();
  cbAmont->setChecked(lues.cbAmont);
  cbAval->setChecked(lues.cbAval);
  cbVignette->setChecked(lues.cbVignette);
  cbDoc->setChecked(lues.cbDoc);
}

TfAeration::~TfAeration() {
  // A settings file that cannot be written must not end the program from a
  // destructor: the user is warned and the options of this run are lost.
  try {
    SauveOptionsAeration();
  } catch (const std::exception& e) {
    Avertissement(e.what());
  }
  if (fAeration == this) fAeration = nullptr;
}

void TfAeration::cbAmontClick() {
  OptionsAeration().cbAmont = cbAmont->isChecked();
  H1->setVisible(!cbAmont->isChecked());
}

void TfAeration::cbAvalClick() {
  OptionsAeration().cbAval = cbAval->isChecked();
  for (QFrame* v : {V1, V2, V3}) v->setVisible(!cbAval->isChecked());
}

void TfAeration::cbVignetteClick() {
  OptionsAeration().cbVignette = cbVignette->isChecked();
  Vi1->setVisible(!cbVignette->isChecked());
  Vi2->setVisible(!cbVignette->isChecked());
}

void TfAeration::cbDocClick() {
  OptionsAeration().cbDoc = cbDoc->isChecked();
  doc->setVisible(!cbDoc->isChecked());
}

}  // namespace quillmap
