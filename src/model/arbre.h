#pragma once
// The ordering tree: a search tree over 16-bit values whose order is given by
// the overridable CompareAaB. Sorting inserts values and reads them back in
// order; the tree is not balanced while it grows, and a value equal to one
// already there goes to its left, so an in-order read gives equal values in
// the reverse of their insertion order.
//
// Every walk (insertion, search, in-order reading, freeing, drawing) climbs
// back through the parent links (Racine) and the side a node hangs on (Cote),
// never through recursion or a stack: equal keys build chains as long as the
// tree is big, and a walk costs no memory whatever the depth.
//
// The tree owns its nodes; DestroyTree and the destructor free them all.

#include <cstdint>
#include <vector>

namespace quillmap {

class TTextScreen;

// A count and its values. RangerDans sizes Valeurs to Nombre + 1 when it is
// given a sequence whose Nombre is 0.
struct SequenceMots {
  uint16_t Nombre = 0;
  std::vector<uint16_t> Valeurs;
};

class TNoeud {
 public:
  // No parent, no children, Cote 1 (a root).
  explicit TNoeud(uint16_t v);
  void EnracineDans(TNoeud* parent, uint8_t cote);
  // Sets the left (right) child; a node given gets this one as its parent,
  // on side 0 (2).
  void Gauche(TNoeud* n);
  void Droite(TNoeud* n);

  uint16_t Valeur;
  TNoeud* Racine = nullptr;
  TNoeud* SNG = nullptr;
  TNoeud* SND = nullptr;
  // 0 left child, 1 root of the tree, 2 right child.
  uint8_t Cote = 1;
};

class TArbre {
 public:
  // afficheur is where Afficher draws; the tree does not own it.
  explicit TArbre(TTextScreen* afficheur = nullptr);
  virtual ~TArbre();
  TArbre(const TArbre&) = delete;
  TArbre& operator=(const TArbre&) = delete;

  // 0 when a comes before b, 1 when they are equal, 2 when a comes after b.
  // The base tree holds every value equal.
  virtual uint8_t CompareAaB(uint16_t a, uint16_t b);
  // Writes valeur at (colonne, ligne) of Afficheur; the base tree writes
  // nothing.
  virtual void AfficheValeur(uint8_t colonne, int ligne, uint16_t valeur);

  // Walks down from the root comparing v first (0 or 1 left, 2 right) and
  // hangs v's new node where the child is missing; that node becomes Fish
  // unless it is the root. Nombre grows by 1.
  void Insere(uint16_t v);
  // Writes the values in order from s.Valeurs[0], stopping after Nombre values
  // or at the end of s.Valeurs. A sequence with Nombre 0 is first sized for
  // this tree: Nombre values (plus one spare slot).
  void RangerDans(SequenceMots& s);
  // Frees every node, children before their parent; Nombre 0, Colonne 1.
  void DestroyTree();
  // Walks down as Insere does and stops on an equal value. NoeudTrouve is the
  // node where the walk stopped: the match, the last node compared, or null
  // for an empty tree.
  bool Trouvee(uint16_t v);
  // Rebuilds the tree balanced from its own in-order values.
  void Equilibrer();
  // Empties the tree and inserts the first s.Nombre values of s, middle of
  // each range first, so that a sorted sequence gives a balanced tree. Every
  // value is inserted once. A sequence of 0 values leaves the tree untouched.
  void LireDichotomiquementDans(const SequenceMots& s);
  // Whether no value, read in order, compares after the next one.
  bool OrdreOK();
  // Clears Afficheur and draws the tree sideways, one node a row in in-order
  // order, the root at the left and each level 8 columns further right; a
  // node of level d is at column 1 + 8d (written by AfficheValeur). A node
  // with children has "=" from its column to its link column (column + 6,
  // marked "+"); the value is written over the start of that run. A child's
  // row starts with "+=" at its parent's link column, and the rows between a
  // node and a child carry "+" there. The tree of 4, 2, 6, 1, 3, 5, 7
  // inserted in that order reads:
  //
  //                 +=1
  //         +=2=====+
  //         +       +=3
  //   4=====+
  //         +       +=5
  //         +=6=====+
  //                 +=7
  //
  // Colonne is a byte: levels past the 32nd are left out, links and values,
  // though their rows stay in place. Nothing happens without an Afficheur.
  void Afficher();

  TTextScreen* Afficheur;
  // Set while Insere or Trouvee walks down.
  bool EnCours = false;
  int32_t Nombre = 0;
  TNoeud* Arbre = nullptr;
  // Node reached by the last Insere or Trouvee.
  TNoeud* Courant = nullptr;
  TNoeud* NoeudTrouve = nullptr;
  // Column of the last value Afficher wrote; DestroyTree puts it back to 1.
  uint8_t Colonne = 1;
  TNoeud* Fish = nullptr;
};

}  // namespace quillmap
