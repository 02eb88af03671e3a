#pragma once
// TFileArbre orders the elements of one TFileArray: its values are indices
// into that array, and its comparison fixes the order of the diagram.

#include "model/arbre.h"

namespace quillmap {

class TFileArray;

class TFileArbre : public TArbre {
 public:
  explicit TFileArbre(TFileArray* liste);
  ~TFileArbre() override;

  // While the project table is sorted (a dependency list is being sorted):
  // by position in the table. Otherwise: by location rank (implicit
  // locations rank with the current directory), then by basic-list index for
  // basic units and by level for the others.
  uint8_t CompareAaB(uint16_t a, uint16_t b) override;

  TFileArray* LaListeDeLArbre;
};

}  // namespace quillmap
