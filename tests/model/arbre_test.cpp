/*
 * Exercises TArbre, a binary tree of 16-bit values ordered by a virtual comparison, through
 * insertion, search, ordered reading, rebalancing, clearing and drawing as text. ArbreEntiers
 * supplies the comparison and prints the values, while the plain TArbre treats all values as
 * equal. An equal value goes to the left (SNG), so equal values read back in reverse order of
 * insertion, and many expected results rest on this. LireEnOrdre checks the contents through
 * RangerDans, and Parcours checks the nodes and their links. Drawings go to the TTextScreen given
 * to the constructor.
 */
#include "model/arbre.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "model/text_screen.h"

namespace quillmap {
namespace {

// Orders values by value / Diviseur, so that values of one group compare equal
// yet stay told apart; Inverse turns the order around after the fact.
class ArbreEntiers : public TArbre {
 public:
  using TArbre::TArbre;
  // Returns 0 if a comes before b, 1 if they are equal, 2 if a comes after. With Diviseur 10, 12
  // and 11 both become 1 and compare equal.
  uint8_t CompareAaB(uint16_t a, uint16_t b) override {
    const int ca = a / Diviseur, cb = b / Diviseur;
    const uint8_t c = ca < cb ? 0 : ca == cb ? 1 : 2;
    // 2 - c swaps 0 and 2 and leaves 1 alone, so equal values stay equal in the reversed order.
    return Inverse ? 2 - c : c;
  }
  void AfficheValeur(uint8_t colonne, int ligne, uint16_t valeur) override {
    Afficheur->WriteXY(colonne, ligne, std::to_string(valeur));
  }
  int Diviseur = 1;
  bool Inverse = false;
};

void InsereTout(TArbre& arbre, const std::vector<uint16_t>& valeurs) {
  for (uint16_t v : valeurs) arbre.Insere(v);
}

std::vector<uint16_t> LireEnOrdre(TArbre& arbre) {
  SequenceMots s;
  arbre.RangerDans(s);
  EXPECT_EQ(s.Nombre, arbre.Nombre);
  // A sequence that starts empty comes back with one slot more than Nombre, even for an empty
  // tree. The resize below drops that slot so that callers compare values only.
  EXPECT_EQ(s.Valeurs.size(), static_cast<size_t>(arbre.Nombre) + 1);
  s.Valeurs.resize(s.Nombre);
  return s.Valeurs;
}

// Checks the parent links and sides below n, and returns the depth of the
// deepest node and the number of nodes. Small trees only: it recurses.
void Parcours(const TNoeud* n, int profondeur, int& profondeurMax, int& nombre) {
  // Adds to the caller's counters, which must start at 0; the root has depth 0. n must not be
  // null. Links are checked on the children, so the root's own Racine and Cote are not covered.
  ++nombre;
  profondeurMax = std::max(profondeurMax, profondeur);
  for (auto [enfant, cote] : {std::pair{n->SNG, 0}, std::pair{n->SND, 2}}) {
    if (!enfant) continue;
    EXPECT_EQ(enfant->Racine, n);
    EXPECT_EQ(enfant->Cote, cote);
    Parcours(enfant, profondeur + 1, profondeurMax, nombre);
  }
}

TEST(TArbre, ReadsInOrderWithEqualValuesInReverseOfInsertion) {
  // With diviseur 10, take 12, 5, 11, 13, 30. 11 equals 12, so it goes left, then right of 5. 13
  // takes the same way and hangs left of 11, its equal. Reading gives 5, 13, 11, 12, 30.
  struct Cas {
    int diviseur;
    std::vector<uint16_t> inseres, lus;
  } cas[] = {
      {1, {}, {}},
      {1, {7}, {7}},
      {1, {3, 1, 2}, {1, 2, 3}},
      {1, {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}},
      {1, {40, 10, 30, 20, 50}, {10, 20, 30, 40, 50}},
      {10, {12, 5, 11, 13, 30}, {5, 13, 11, 12, 30}},
      {10, {21, 22, 23}, {23, 22, 21}},
      {10, {35, 1, 31, 2, 33}, {2, 1, 33, 31, 35}},
  };
  for (const auto& c : cas) {
    ArbreEntiers arbre;
    arbre.Diviseur = c.diviseur;
    InsereTout(arbre, c.inseres);
    EXPECT_EQ(arbre.Nombre, static_cast<int32_t>(c.inseres.size()));
    EXPECT_EQ(LireEnOrdre(arbre), c.lus) << "first inserted: " << (c.inseres.empty() ? -1 : c.inseres[0]);
    EXPECT_TRUE(arbre.OrdreOK());
  }
}

TEST(TArbre, InsereHangsNewNodeAndRecordsIt) {
  ArbreEntiers arbre;
  arbre.Insere(5);
  // Cote is 0 for a left child and 2 for a right one; the root, hung on neither side, has 1. Fish
  // stays null for the root and afterwards points to the node hung last.
  EXPECT_EQ(arbre.Arbre->Cote, 1);
  EXPECT_EQ(arbre.Arbre->Racine, nullptr);
  EXPECT_EQ(arbre.Fish, nullptr);
  arbre.Insere(8);
  ASSERT_EQ(arbre.Arbre->SND, arbre.Fish);
  EXPECT_EQ(arbre.Fish->Valeur, 8);
  arbre.Insere(5);
  ASSERT_EQ(arbre.Arbre->SNG, arbre.Fish);
  EXPECT_EQ(arbre.Fish->Cote, 0);
  EXPECT_EQ(arbre.Fish->Racine, arbre.Arbre);
  EXPECT_FALSE(arbre.EnCours);
}

TEST(TArbre, RangerDansFillsAGivenSequenceFromItsStart) {
  ArbreEntiers arbre;
  InsereTout(arbre, {3, 1, 2});
  // The sequence is longer than the tree: its Nombre stays 5, the first three slots are
  // overwritten and the others keep their 9.
  SequenceMots s{5, {9, 9, 9, 9, 9, 9}};
  arbre.RangerDans(s);
  EXPECT_EQ(s.Nombre, 5);
  EXPECT_EQ(s.Valeurs, (std::vector<uint16_t>{1, 2, 3, 9, 9, 9}));
}

TEST(TArbre, Trouvee) {
  ArbreEntiers vide;
  EXPECT_FALSE(vide.Trouvee(3));
  EXPECT_EQ(vide.NoeudTrouve, nullptr);

  struct Cas {
    uint16_t cherche;
    bool trouvee;
    // The value of the node where the search ends. When nothing is found, that is the last node
    // reached: 7 goes from 5 to 8, whose left is empty, and 4 goes from 5 to 3, whose right is
    // empty.
    uint16_t arret;
  } cas[] = {{5, true, 5}, {3, true, 3}, {9, true, 9}, {7, false, 8}, {1, false, 3}, {4, false, 3}};
  ArbreEntiers arbre;
  InsereTout(arbre, {5, 3, 8, 9});
  for (const auto& c : cas) {
    EXPECT_EQ(arbre.Trouvee(c.cherche), c.trouvee) << c.cherche;
    ASSERT_NE(arbre.NoeudTrouve, nullptr);
    EXPECT_EQ(arbre.NoeudTrouve->Valeur, c.arret) << c.cherche;
    EXPECT_FALSE(arbre.EnCours);
  }
}

TEST(TArbre, EquilibrerRebuildsFourRisingValues) {
  ArbreEntiers arbre;
  InsereTout(arbre, {10, 20, 30, 40});
  // Rising values make a chain to the right. The rebuilt tree has the lower of the two middle
  // values, 20, as root; of the remaining 30 and 40, 30 is again the lower and carries 40 on its
  // right.
  arbre.Equilibrer();
  const TNoeud* racine = arbre.Arbre;
  ASSERT_NE(racine, nullptr);
  EXPECT_EQ(racine->Valeur, 20);
  ASSERT_NE(racine->SNG, nullptr);
  EXPECT_EQ(racine->SNG->Valeur, 10);
  ASSERT_NE(racine->SND, nullptr);
  EXPECT_EQ(racine->SND->Valeur, 30);
  ASSERT_NE(racine->SND->SND, nullptr);
  EXPECT_EQ(racine->SND->SND->Valeur, 40);
  int profondeur = 0, nombre = 0;
  Parcours(racine, 0, profondeur, nombre);
  EXPECT_EQ(nombre, 4);
  EXPECT_EQ(arbre.Nombre, 4);
}

TEST(TArbre, LireDichotomiquementDansInsertsEachValueOnceBalanced) {
  for (int n : {0, 1, 2, 5, 16}) {
    SequenceMots s;
    s.Nombre = static_cast<uint16_t>(n);
    for (int i = 0; i < n; ++i) s.Valeurs.push_back(static_cast<uint16_t>(10 * i));
    ArbreEntiers arbre;
    // These values must vanish when the sequence holds something, as the check of Nombre shows. An
    // empty sequence leaves the tree as it was.
    InsereTout(arbre, {7, 3});
    arbre.LireDichotomiquementDans(s);
    if (n == 0) {
      EXPECT_EQ(LireEnOrdre(arbre), (std::vector<uint16_t>{3, 7}));
      continue;
    }
    EXPECT_EQ(arbre.Nombre, n);
    EXPECT_EQ(LireEnOrdre(arbre), s.Valeurs) << n;
    int profondeur = 0, nombre = 0;
    Parcours(arbre.Arbre, 0, profondeur, nombre);
    EXPECT_EQ(nombre, n);
    // This is the least depth a binary tree of n nodes can have: 2 for 5 nodes, 4 for 16.
    EXPECT_LE(profondeur, static_cast<int>(std::log2(n))) << n;
  }
}

TEST(TArbre, OrdreOK) {
  ArbreEntiers vide;
  EXPECT_TRUE(vide.OrdreOK());

  struct Cas {
    std::vector<uint16_t> inseres;
    bool apresInversion;
  } cas[] = {{{4}, true}, {{3, 1, 2}, false}, {{1, 1, 1}, true}, {{2, 1, 2}, false}};
  for (const auto& c : cas) {
    ArbreEntiers arbre;
    InsereTout(arbre, c.inseres);
    EXPECT_TRUE(arbre.OrdreOK());
    // The nodes stay in place and only the comparison turns round. The order then holds only if no
    // two values differ, as with one node or three equal ones.
    arbre.Inverse = true;
    EXPECT_EQ(arbre.OrdreOK(), c.apresInversion) << c.inseres.size();
  }
}

TEST(TArbre, ThousandEqualValuesMakeOneChain) {
  std::vector<uint16_t> valeurs(1000);
  std::iota(valeurs.begin(), valeurs.end(), uint16_t{0});
  TArbre arbre;  // the base tree holds every value equal
  InsereTout(arbre, valeurs);
  const TNoeud* bout = arbre.Arbre;
  int profondeur = 0;
  // Each value is equal to all before it and hangs left of the latest node, so 1000 nodes make 999
  // steps down.
  for (; bout->SNG; bout = bout->SNG) ++profondeur;
  EXPECT_EQ(profondeur, 999);
  EXPECT_EQ(bout, arbre.Fish);

  std::reverse(valeurs.begin(), valeurs.end());
  EXPECT_EQ(LireEnOrdre(arbre), valeurs);
  EXPECT_TRUE(arbre.OrdreOK());
  EXPECT_TRUE(arbre.Trouvee(500));
  // Every value compares equal, so the search for 500 stops at the root, which holds 0.
  EXPECT_EQ(arbre.NoeudTrouve, arbre.Arbre);
  arbre.DestroyTree();
  EXPECT_EQ(arbre.Arbre, nullptr);

  TArbre autre;  // freed by its destructor
  InsereTout(autre, valeurs);
}

TEST(TArbre, DestroyTreeEmptiesAndResets) {
  TTextScreen ecran;
  ArbreEntiers arbre(&ecran);
  InsereTout(arbre, {2, 1, 3, 4});
  // The search and the drawing move NoeudTrouve and Colonne away from their starting values;
  // otherwise the checks after DestroyTree would prove nothing.
  arbre.Trouvee(4);
  arbre.Afficher();
  ASSERT_NE(arbre.Colonne, 1);
  arbre.DestroyTree();
  EXPECT_EQ(arbre.Nombre, 0);
  EXPECT_EQ(arbre.Colonne, 1);
  EXPECT_EQ(arbre.Arbre, nullptr);
  EXPECT_EQ(arbre.NoeudTrouve, nullptr);
  EXPECT_EQ(arbre.Fish, nullptr);
  EXPECT_FALSE(arbre.Trouvee(4));
  InsereTout(arbre, {6, 5});
  EXPECT_EQ(LireEnOrdre(arbre), (std::vector<uint16_t>{5, 6}));
}

// Puts CR LF between the lines and none after the last, so {""} gives an empty text.
std::string Lignes(const std::vector<std::string>& lignes) {
  std::string texte;
  for (size_t i = 0; i < lignes.size(); ++i) texte += (i ? "\r\n" : "") + lignes[i];
  return texte;
}

TEST(TArbre, AfficherDrawsTheTreeSideways) {
  // Smaller values stand above their parent and greater ones below. Each level begins 8 columns
  // further right, and a value with children is filled with "=" up to the "+" that joins them, as
  // in "300===+".
  struct Cas {
    std::vector<uint16_t> inseres;
    std::vector<std::string> lignes;
  } cas[] = {
      {{}, {""}},
      {{65535}, {"65535"}},
      {{4, 2, 6, 1, 3, 5, 7},
       {"              +=1",
        "      +=2=====+",
        "      +       +=3",
        "4=====+",
        "      +       +=5",
        "      +=6=====+",
        "              +=7"}},
      {{10, 5, 7}, {"      +=5=====+", "      +       +=7", "10====+"}},
      {{1, 2, 3}, {"1=====+", "      +=2=====+", "              +=3"}},
      {{300, 65535}, {"300===+", "      +=65535"}},
  };
  for (const auto& c : cas) {
    TTextScreen ecran;
    // Afficher must clear the screen first, since none of the expected drawings contains this
    // text.
    ecran.WriteLn("left over from before");
    ArbreEntiers arbre(&ecran);
    InsereTout(arbre, c.inseres);
    arbre.Afficher();
    EXPECT_EQ(ecran.Texte(), Lignes(c.lignes));
  }
}

TEST(TArbre, AfficherLeavesOutLevelsPastTheByteColumns) {
  std::vector<uint16_t> valeurs(34);
  std::iota(valeurs.begin(), valeurs.end(), uint16_t{0});
  TTextScreen ecran;
  ArbreEntiers arbre(&ecran);
  InsereTout(arbre, valeurs);
  arbre.Afficher();
  const std::string texte = ecran.Texte();
  // Rising values put each node one level deeper. Level 31 prints its value at column 1 + 31 * 8 =
  // 249; level 32 would need 257, more than a byte holds. So 32 of the 34 values are drawn, with
  // 31 line breaks between them.
  EXPECT_EQ(std::count(texte.begin(), texte.end(), '\r'), 31);
  EXPECT_EQ(texte.substr(texte.rfind('\n') + 1), std::string(246, ' ') + "+=31====+");
  EXPECT_EQ(arbre.Colonne, 249);
}

TEST(TArbre, AfficherWithoutValuesDrawsTheLinks) {
  TTextScreen ecran;
  TArbre arbre(&ecran);
  InsereTout(arbre, {1, 2, 3});
  arbre.Afficher();
  // The base class prints no values, so "=" fills their place. All values being equal, each node
  // is the left child of the one before: the root is on the last line and the deepest node on the
  // first.
  EXPECT_EQ(ecran.Texte(), Lignes({"              +=", "      +=======+", "======+"}));
}

}  // namespace
}  // namespace quillmap
