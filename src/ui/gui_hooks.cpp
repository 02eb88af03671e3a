#include "ui/gui_hooks.h"

#include <QCoreApplication>
#include <QLabel>

#include "ui/app_state.h"
#include "ui/diagram_window.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {
// Often enough to keep the window responsive, rarely enough that processing
// events stays a small part of a load.
constexpr qint64 kIntervalleMs = 15;
}  // namespace

GuiHooks::GuiHooks() : previous_(InstallHooks(this)) { horloge_.start(); }

GuiHooks::~GuiHooks() { InstallHooks(previous_); }

void GuiHooks::Vidange() {
  if (element_en_attente_ && fQuillmap != nullptr) fQuillmap->Panneau1->setText(element_);
  element_en_attente_ = false;
  QCoreApplication::processEvents();
  horloge_.restart();
}

void GuiHooks::ProcessMessages() {
  // Called between lexemes, millions of times in a large load: reading the
  // clock at each call would cost as much as the analysis. Every 1024th call
  // is still only a few microseconds of reading apart.
  if ((++appels_ & 1023u) != 0) return;
  if (horloge_.elapsed() >= kIntervalleMs) Vidange();
}

void GuiHooks::AfficheEtat(const std::string& texte) {
  if (fQuillmap != nullptr) fQuillmap->Panneau0->setText(DeModele(texte));
  // The load's stages are followed by the analysis, which processes events
  // every few milliseconds, or by the sort, which is short: there a stage is
  // shown at the next processing, as the units are, since a small project's
  // stages follow each other faster than anyone can read and painting the
  // status bar for each costs more than its whole load. Elsewhere (the
  // composition, the book) the work that follows may run long without a
  // processing: its stage is shown at once.
  if (!Chargement || Composition || horloge_.elapsed() >= kIntervalleMs) Vidange();
}

void GuiHooks::AfficheElement(const std::string& texte) {
  // Called once per unit: the text is only kept here and shown at the next
  // processing of events, so a thousand units cost a thousand assignments.
  element_ = DeModele(texte);
  element_en_attente_ = true;
  if (horloge_.elapsed() >= kIntervalleMs) Vidange();
}

void GuiHooks::ErreurFatale(const std::string& texte) {
  Dialogs().Message(FenetreActive(), QMessageBox::NoIcon, QString::fromLatin1(kTitreErreur),
                    QStringLiteral("Fatal error: ") + DeModele(texte), QMessageBox::Ok, true);
}

bool GuiHooks::ErreurAvecChoix(const std::string& texte) {
  return Dialogs().Message(FenetreActive(), QMessageBox::NoIcon, QString::fromLatin1(kTitreErreur), DeModele(texte),
                           QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

void GuiHooks::Avertissement(const std::string& texte) {
  Dialogs().Message(FenetreActive(), QMessageBox::Warning, QStringLiteral("Quillmap"), DeModele(texte),
                    QMessageBox::Ok, true);
}

}  // namespace quillmap
