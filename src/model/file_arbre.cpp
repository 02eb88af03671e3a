/*
 * Sorts a file list by inserting its indexes into a tree, then rewriting the elements in the order
 * the tree gives. Until the project table is sorted, location rank decides, then basic-unit index
 * or level; afterwards table position alone does. Each sort goes on to the lists of its elements.
 */
#include "model/file_arbre.h"

#include <vector>

#include "model/file.h"
#include "model/file_array.h"
#include "settings/locations.h"

namespace quillmap {

namespace {

uint8_t Compare(int64_t a, int64_t b) { return a < b ? 0 : (a == b ? 1 : 2); }

// The stored index counts only while that slot holds f; the initial 0xFFFF or a stale value leads
// to a search.
uint16_t PositionDansTable(const TFile* f) {
  uint16_t i = f->IndexTrie;
  if (i < Fichiers->Nombre && Fichiers->Elements[i] == f) return i;
  return Fichiers->GetIndex(f);
}

}  // namespace

TFileArbre::TFileArbre(TFileArray* liste) : TArbre(nullptr), LaListeDeLArbre(liste) {}

TFileArbre::~TFileArbre() { DestroyTree(); }

uint8_t TFileArbre::CompareAaB(uint16_t a, uint16_t b) {
  const TFile* A = LaListeDeLArbre->Elements[a];
  const TFile* B = LaListeDeLArbre->Elements[b];
  if (Fichiers && Fichiers->EstTrie) return Compare(PositionDansTable(A), PositionDansTable(B));
  int rang_a = LocalisationDeTri(A->Localisation);
  int rang_b = LocalisationDeTri(B->Localisation);
  if (rang_a != rang_b) return Compare(rang_a, rang_b);
  if (rang_a == -2) return Compare(A->IndexBase, B->IndexBase);
  return Compare(A->Niveau, B->Niveau);
}

void TFileArray::Trie() {
  if (EstTrie) return;
  if (Nombre == 0) {
    EstTrie = true;
    return;
  }
  {
    TFileArbre arbre(this);
    for (uint16_t i = 0; i < Nombre; ++i) arbre.Insere(i);
    SequenceMots ordre;
    arbre.RangerDans(ordre);
    // Sorting the table sorts the lists of its elements, which may sort
    // further lists: the copy lives on the heap to keep that recursion light.
    std::vector<TFile*> copie(Elements.begin(), Elements.begin() + Nombre);
    // Valeurs holds old indexes: 2, 0, 1 puts the former third element first.
    for (uint16_t i = 0; i < Nombre; ++i) Elements[i] = copie[ordre.Valeurs[i]];
  }
  // Set before descending into the lists, so that units using each other do not recurse forever.
  EstTrie = true;
  if (this == Fichiers) {
    for (uint16_t i = 0; i < Nombre; ++i) Elements[i]->IndexTrie = i;
  }
  for (uint16_t i = 0; i < Nombre; ++i) {
    TFile* f = Elements[i];
    if (f->ListeInterface) f->ListeInterface->Trie();
    if (f->ListeImplementation) f->ListeImplementation->Trie();
  }
}

}  // namespace quillmap
