#pragma once
// "Word.Basic": the French Word 95's WordBasic statements the documentation
// generator sends, carried out on Writer documents. Each statement is a
// method of the one object, by its French name and with its French named
// arguments (Windows-1252 bytes: "LitPosD\xE9" "bS\xE9l", "Premi\xE8rePage").
// The statements act on the document FichierNouveau made last, at its
// selection. CurValues reads the current values of a dialog as a record:
// FormatColonnes (Colonnes, LargeurColonne, EspacementColonnes, ColLigne)
// and FormatImage (TailleX, TailleY, EchelleX, EchelleY), lengths as French
// texts ("13,28 cm"), scales in percent of the picture's own size.
//
// An edition of Word 95 that is not French knows none of these names: every
// one of them is then an unknown name, FenAppAfficher first.

#include <memory>
#include <string>

#include "word/office/dispatch_table.h"

namespace quillmap::office {

class TWordBasic : public TObjetOffice {
 public:
  TWordBasic(std::shared_ptr<TOfficeSession> session, bool francaise);

  // EditionColler pastes the diagram handed over for pasting (clipboard.h),
  // taken when the call is made, on the caller's thread.
  TVariant Appelle(const std::string& nom, const TArguments& arguments) override;

 private:
  void DeclareStatements();
  std::string presse_;
};

}  // namespace quillmap::office
