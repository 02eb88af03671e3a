#pragma once
// What the documentation driver asks of the desktop program: its message
// boxes (above every other window, captioned "Quillmap"), the diagram
// window's Word-version switch, the project's file names with the save
// dialogs of the diagram window, and the diagram written as an EMF file.

#include "word/msword.h"

namespace quillmap {

class InterfaceWordFenetre : public TInterfaceWord {
 public:
  void Message(const std::string& texte) override;
  bool Question(const std::string& texte) override;
  void Information(const std::string& texte) override;
  void BasculeWord() override;
  std::string NomDiagramme() override;
  std::string NomDocument() override;
  void EcritDiagramme(const std::string& chemin) override;
};

// Makes DocFile and EMFFile ask, when their file exists, through the
// diagram window's "Save document" and "Save diagram picture" dialogs.
void InstalleDemandeNomFichier();

}  // namespace quillmap
