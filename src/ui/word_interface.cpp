/*
 * Answers the documentation driver through the program's dialogs, the diagram window fQuillmap and
 * the file table Fichiers. Both globals may be null, so the methods that dereference them test
 * them at each call and otherwise do nothing or return an empty name. InstalleDemandeNomFichier
 * separately sets the global function that asks the user for an output file name.
 */
#include "ui/word_interface.h"

#include <QMessageBox>

#include "model/file.h"
#include "model/file_array.h"
#include "platform/emf_writer.h"
#include "platform/files.h"
#include "ui/app_state.h"
#include "ui/diagram_window.h"
#include "ui/dialog_service.h"
#include "ui/qt_text.h"

namespace quillmap {

namespace {

const QString kTitre = QStringLiteral("Quillmap");

}  // namespace

void InterfaceWordFenetre::Message(const std::string& texte) {
  Dialogs().Message(FenetreActive(), QMessageBox::NoIcon, kTitre, DeModele(texte), QMessageBox::Ok);
}

// Only Yes gives true; No or any other result counts as a refusal.
bool InterfaceWordFenetre::Question(const std::string& texte) {
  return Dialogs().Message(FenetreActive(), QMessageBox::Question, kTitre, DeModele(texte),
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void InterfaceWordFenetre::Information(const std::string& texte) {
  Dialogs().Message(FenetreActive(), QMessageBox::Information, kTitre, DeModele(texte), QMessageBox::Ok);
}

void InterfaceWordFenetre::BasculeWord() {
  if (fQuillmap != nullptr) fQuillmap->WordClick();
}

std::string InterfaceWordFenetre::NomDiagramme() { return Fichiers != nullptr ? Fichiers->EMFFile() : std::string(); }

std::string InterfaceWordFenetre::NomDocument() { return Fichiers != nullptr ? Fichiers->DocFile() : std::string(); }

void InterfaceWordFenetre::EcritDiagramme(const std::string& chemin) {
  if (fQuillmap == nullptr) return;
  EmfOptions options;
  // options holds just a pointer to the window's Mesure, so the window must live until EcritEmf
  // returns.
  options.Measurer = &fQuillmap->Mesure;
  EcritEmf(fQuillmap->Metafile, NomSysteme(chemin), options);
}

void InstalleDemandeNomFichier() {
  // Nothing is captured: fQuillmap is read at each call, so this can be installed before the
  // window exists.
  DemandeNomFichier = [](const std::string& propose, const std::string& extension) -> std::string {
    // The match is exact: ".DOC" selects the document dialog, and any other extension, ".doc"
    // included, the picture one.
    const bool document = extension == ".DOC";
    FileDialogSpec spec;
    spec.Titre = document ? QStringLiteral("Save document") : QStringLiteral("Save diagram picture");
    spec.Filtre = document ? QStringLiteral("*.DOC - Word document|*.DOC")
                           : QStringLiteral("*.EMF - Enhanced Windows Metafile|*.EMF");
    spec.ExtensionParDefaut = document ? QStringLiteral("DOC") : QStringLiteral("EMF");
    spec.NomFichier = DeModele(propose);
    spec.ConfirmeEcrasement = true;
    spec.CheminDoitExister = true;
    // The question is about the diagram window's project: it comes forward.
    if (fQuillmap != nullptr) {
      fQuillmap->show();
      fQuillmap->raise();
    }
    std::optional<QString> choix = Dialogs().SauveFichier(fQuillmap, spec);
    // A cancelled dialog gives an empty name.
    return choix ? VersModeleNom(*choix) : std::string();
  };
}

}  // namespace quillmap
