#include "model/arbre.h"

#include "model/text_screen.h"

namespace quillmap {

namespace {

constexpr uint8_t kGauche = 0;
constexpr uint8_t kRacine = 1;
constexpr uint8_t kDroite = 2;

TNoeud* PlusAGauche(TNoeud* n) {
  while (n->SNG) n = n->SNG;
  return n;
}

TNoeud* PremierEnOrdre(TNoeud* arbre) { return arbre ? PlusAGauche(arbre) : nullptr; }

// The next node in order: the leftmost of the right subtree, or else the first
// ancestor reached from its left side. Null after the last node.
TNoeud* SuivantEnOrdre(TNoeud* n) {
  if (n->SND) return PlusAGauche(n->SND);
  while (n->Cote == kDroite) n = n->Racine;
  return n->Cote == kRacine ? nullptr : n->Racine;
}

// Balanced insertion of the positions debut (included) to fin (excluded):
// the middle first, then each half. The depth of the calls is the log2 of
// the range, at most 16 for a 16-bit count.
void InsereMilieux(TArbre& arbre, const std::vector<uint16_t>& valeurs, int debut, int fin) {
  const int milieu = (debut + fin) / 2;
  arbre.Insere(valeurs[milieu]);
  if (milieu != debut) InsereMilieux(arbre, valeurs, debut, milieu);
  if (fin != milieu + 1) InsereMilieux(arbre, valeurs, milieu + 1, fin);
}

// The drawing grid of Afficher. AfficheValeur takes a byte column, so the
// deepest level drawn is the last whose link column still fits in a byte.
constexpr int kLargeurNiveau = 8;
constexpr int kDecalageLien = 6;
constexpr int kNiveauMax = (255 - 1 - kDecalageLien) / kLargeurNiveau;
constexpr char kDepartLiens[] = "======+";
static_assert(sizeof(kDepartLiens) - 1 == kDecalageLien + 1);

constexpr int ColonneNiveau(int niveau) { return 1 + kLargeurNiveau * niveau; }
constexpr int ColonneLien(int niveau) { return ColonneNiveau(niveau) + kDecalageLien; }

int Profondeur(const TNoeud* n) {
  int profondeur = 0;
  for (; n->Racine; n = n->Racine) ++profondeur;
  return profondeur;
}

// A vertical link of an ancestor crosses the row of n when the path from that
// ancestor down to n turns back: its child lies on one side of n's row and the
// ancestor itself on the other.
void TraceTraversees(TTextScreen& ecran, const TNoeud* n, int profondeur, int ligne) {
  for (int niveau = profondeur; niveau >= 2; --niveau, n = n->Racine) {
    const TNoeud* parent = n->Racine;
    if (n->Cote != parent->Cote && niveau - 2 <= kNiveauMax)
      ecran.WriteXY(ColonneLien(niveau - 2), ligne, "+");
  }
}

}  // namespace

TNoeud::TNoeud(uint16_t v) : Valeur(v) {}

void TNoeud::EnracineDans(TNoeud* parent, uint8_t cote) {
  Racine = parent;
  Cote = cote;
}

void TNoeud::Gauche(TNoeud* n) {
  SNG = n;
  if (n) n->EnracineDans(this, kGauche);
}

void TNoeud::Droite(TNoeud* n) {
  SND = n;
  if (n) n->EnracineDans(this, kDroite);
}

TArbre::TArbre(TTextScreen* afficheur) : Afficheur(afficheur) {}

TArbre::~TArbre() { DestroyTree(); }

uint8_t TArbre::CompareAaB(uint16_t, uint16_t) { return 1; }

void TArbre::AfficheValeur(uint8_t, int, uint16_t) {}

void TArbre::Insere(uint16_t v) {
  EnCours = true;
  if (!Arbre) {
    Arbre = new TNoeud(v);
    Courant = Arbre;
  } else {
    Courant = Arbre;
    for (;;) {
      const bool aGauche = CompareAaB(v, Courant->Valeur) <= 1;
      TNoeud* suivant = aGauche ? Courant->SNG : Courant->SND;
      if (suivant) {
        Courant = suivant;
        continue;
      }
      Fish = new TNoeud(v);
      if (aGauche) Courant->Gauche(Fish);
      else Courant->Droite(Fish);
      Courant = Fish;
      break;
    }
  }
  EnCours = false;
  ++Nombre;
}

void TArbre::RangerDans(SequenceMots& s) {
  if (s.Nombre == 0) {
    s.Nombre = static_cast<uint16_t>(Nombre);
    s.Valeurs.assign(static_cast<size_t>(Nombre) + 1, 0);
  }
  size_t ecrits = 0;
  const size_t voulus = static_cast<size_t>(Nombre);
  for (TNoeud* n = PremierEnOrdre(Arbre); n && ecrits < voulus && ecrits < s.Valeurs.size();
       n = SuivantEnOrdre(n))
    s.Valeurs[ecrits++] = n->Valeur;
}

void TArbre::DestroyTree() {
  // Down to a leaf, free it, cut it from its parent, and go on from there:
  // every edge is walked down once and up once.
  TNoeud* n = Arbre;
  while (n) {
    if (n->SNG) {
      n = n->SNG;
    } else if (n->SND) {
      n = n->SND;
    } else {
      TNoeud* parent = n->Racine;
      if (parent) (n->Cote == kGauche ? parent->SNG : parent->SND) = nullptr;
      delete n;
      n = parent;
    }
  }
  Arbre = Courant = NoeudTrouve = Fish = nullptr;
  Nombre = 0;
  Colonne = 1;
}

bool TArbre::Trouvee(uint16_t v) {
  EnCours = true;
  NoeudTrouve = nullptr;
  bool trouvee = false;
  for (TNoeud* n = Arbre; n;) {
    NoeudTrouve = n;
    const uint8_t c = CompareAaB(v, n->Valeur);
    if (c == 1) {
      trouvee = true;
      break;
    }
    n = c == 0 ? n->SNG : n->SND;
  }
  Courant = NoeudTrouve;
  EnCours = false;
  return trouvee;
}

void TArbre::Equilibrer() {
  SequenceMots s;
  RangerDans(s);
  LireDichotomiquementDans(s);
}

void TArbre::LireDichotomiquementDans(const SequenceMots& s) {
  const int n = s.Nombre;
  if (n == 0) return;
  DestroyTree();
  if (n > 1) InsereMilieux(*this, s.Valeurs, 0, n - 1);
  Insere(s.Valeurs[n - 1]);
}

bool TArbre::OrdreOK() {
  TNoeud* precedent = PremierEnOrdre(Arbre);
  if (!precedent) return true;
  for (TNoeud* n = SuivantEnOrdre(precedent); n; precedent = n, n = SuivantEnOrdre(n))
    if (CompareAaB(precedent->Valeur, n->Valeur) == 2) return false;
  return true;
}

void TArbre::Afficher() {
  if (!Afficheur) return;
  Afficheur->ClrScr();
  int ligne = 1;
  for (TNoeud* n = PremierEnOrdre(Arbre); n; n = SuivantEnOrdre(n), ++ligne) {
    const int niveau = Profondeur(n);
    TraceTraversees(*Afficheur, n, niveau, ligne);
    if (niveau > kNiveauMax) continue;
    if (niveau > 0) Afficheur->WriteXY(ColonneLien(niveau - 1), ligne, "+=");
    if (n->SNG || n->SND) Afficheur->WriteXY(ColonneNiveau(niveau), ligne, kDepartLiens);
    Colonne = static_cast<uint8_t>(ColonneNiveau(niveau));
    AfficheValeur(Colonne, ligne, n->Valeur);
  }
}

}  // namespace quillmap
