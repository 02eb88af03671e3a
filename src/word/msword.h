#pragma once
// TMSWord: the program's driver of the word processor that writes the
// project's documentation. Every request is a late-bound automation call by
// name (automation.h) on the object of "Word.Basic" (the French Word 95,
// WordBasic statements) or "Word.Application" (Word 97's object model), as
// the MSWord95 setting chooses at each call. A generation is one
// NouvelleDocumentation, one AjouteUnite per documented unit (the diagram's
// drawing calls it, as the TDocumentationSink), one TermineDocumentation.
//
// The connection is Open after a successful Open95 or Open97 and Closed
// again by the first failure inside the word processor, which
// TraiteExplosion reports once; while Closed every composition step returns
// at once. No exception the word processor raises leaves a composition step.
// The word processor is never told to quit nor to close the document.

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "model/diagram.h"
#include "word/automation.h"

namespace quillmap {

// What the driver needs of the program around it: its message boxes, the
// Word-version switch of the main window, and the files of the project.
class TInterfaceWord {
 public:
  virtual ~TInterfaceWord() = default;
  // The plain message dialog.
  virtual void Message(const std::string& texte) = 0;
  // Yes and No, the question icon, captioned "Quillmap"; true for Yes.
  virtual bool Question(const std::string& texte) = 0;
  // OK, the information icon, captioned "Quillmap".
  virtual void Information(const std::string& texte) = 0;
  // The main window's Word-version command: flips MSWord95 and relabels it.
  virtual void BasculeWord() = 0;
  // The diagram picture's and the document's file names (the project's
  // EMFFile and DocFile); empty when the user cancelled.
  virtual std::string NomDiagramme() = 0;
  virtual std::string NomDocument() = 0;
  // Writes the composed diagram as an Enhanced Metafile at chemin.
  virtual void EcritDiagramme(const std::string& chemin) = 0;
};

class TMSWord : public TDocumentationSink {
 public:
  // interface must outlive the driver.
  explicit TMSWord(TInterfaceWord& interface);

  // Opens the connection when it is not open; false when the word processor
  // cannot be reached (the user has been told).
  bool Charger();
  void NouvelleDocumentation();
  void TermineDocumentation();
  void AjouteUnite(const std::string& Nom, const std::string& Image, const std::string& NomComplet) override;
  void DesactiveCorrectionGrammaire();
  void Open95();
  void Open97();
  void TraiteExplosion(const std::exception& e, const std::string& contexte);

  TVariant WordBasic{int32_t(0)};
  TVariant WordApplication;
  TVariant Document;
  TVariant StylePascal;
  bool Ouvert = false;

 private:
  void NouvelleDocumentation95();
  void NouvelleDocumentation97();
  void AjouteUnite95(const std::string& Nom, const std::string& Image, const std::string& NomComplet);
  void AjouteUnite97(const std::string& Nom, const std::string& Image, const std::string& NomComplet);
  void TermineDocumentation95();
  void TermineDocumentation97();
  TVariant Selection();
  TVariant ActiveWindow();

  TInterfaceWord& interface_;
};

// The program's one driver, made by the program at its start (none until).
extern TMSWord* MSWord;

// The generation command of the main window and of the command line: opens
// the connection, creates the document, has dessine compose the diagram
// with GenerationWord set (each drawn label adds its chapter), then, with
// the diagram handed over for pasting, finishes the document (also when
// dessine fails part-way). Whatever happens, GenerationWord is cleared and
// "Ready" shown at the end; an exception of dessine goes on to the caller.
void GenereDocumentation(TMSWord& word, const std::function<void()>& dessine);

// Centimetres as the word processor takes lengths: points, at 28.35 a
// centimetre, in a 4-byte float.
float CentimetresEnPoints(double cm);

}  // namespace quillmap
