#include "analysis/lexer.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "analysis/lexer_tables.h"

namespace quillmap {

namespace {

// Reading positions held in registers while an automaton runs, and given
// back to the reader when it stops. Suivant behaves as the reader's own.
class CurseurFichier {
 public:
  explicit CurseurFichier(TFileBufLec& lec) : lec_(lec), texte_(lec.Texte), p_(lec.Texte + lec.Position) {}
  ~CurseurFichier() { Rend(); }

  int Suivant() { return MajusculesLecteur[SuivantBrut()]; }
  // Suivant without the upper-casing.
  unsigned SuivantBrut() {
    if (*p_ == 0 && !Enchaine()) return 0;
    return *p_++;
  }
  // Reads on over the run of bytes marked in boucle (256 entries), which
  // stops at the zero ending the half's data at the latest; their number.
  std::size_t SauteRun(const uint8_t* boucle) {
    const unsigned char* debut = p_;
    while (boucle[*p_]) ++p_;
    return static_cast<std::size_t>(p_ - debut);
  }

 private:
  void Rend() { lec_.Position = static_cast<uint16_t>(p_ - texte_); }
  bool Enchaine() {
    Rend();
    const bool suite = lec_.NextHalf();
    p_ = texte_ + lec_.Position;
    return suite;
  }

  TFileBufLec& lec_;
  const unsigned char* const texte_;
  const unsigned char* p_;
};

class CurseurMemoire {
 public:
  explicit CurseurMemoire(TMemoryBufLec& lec)
      : lec_(lec), texte_(lec.Texte), p_(lec.Texte + lec.Position), limite_(lec.Texte + UINT16_MAX) {}
  ~CurseurMemoire() { lec_.Position = static_cast<uint16_t>(p_ - texte_); }

  int Suivant() { return MajusculesLecteur[SuivantBrut()]; }
  unsigned SuivantBrut() {
    if (*p_ == 0 || p_ == limite_) return 0;
    return *p_++;
  }
  std::size_t SauteRun(const uint8_t* boucle) {
    const unsigned char* debut = p_;
    while (p_ != limite_ && boucle[*p_]) ++p_;
    return static_cast<std::size_t>(p_ - debut);
  }

 private:
  TMemoryBufLec& lec_;
  const unsigned char* const texte_;
  const unsigned char* p_;
  const unsigned char* const limite_;
};

// Runs the automaton from its start state until it reaches a final state,
// which it returns. Every transition taken counts one character in longueur;
// c is the last character read, a look-ahead when a default was taken, 0 at
// the end of the text. In a
// state that loops on a run of characters (an identifier), the run is read in
// bulk within the current half: the character that stops it, or the seam,
// then goes through Suivant as usual.
template <class Curseur, class Compte>
uint16_t Reconnait(const AutomatonTables& t, Curseur&& lec, Compte& longueur, int& c) {
  c = static_cast<int>(lec.SuivantBrut());  // only its being 0 matters, should it stop there
  uint16_t etat = t.start[static_cast<unsigned>(c)];
  if (etat == NoTransition) return t.defaults[0];
  const uint16_t* base = t.base.data();
  const uint16_t* next = t.next.data();
  const uint16_t* check = t.check.data();
  const std::size_t cases = t.check.size();
  Compte lu = 1;
  while (etat < AcceptingState) {
    if (!t.loops.empty()) lu += static_cast<Compte>(lec.SauteRun(t.loops.data() + std::size_t{etat} * 256));
    c = lec.Suivant();
    const std::size_t i = base[etat] + static_cast<unsigned>(c);
    if (i >= cases || check[i] != etat) {
      longueur += lu;
      return t.defaults[etat];
    }
    ++lu;
    etat = next[i];
  }
  longueur += lu;
  return etat;
}

// Reads on from Position, span by span across the seams of the window, until
// cherche finds its character. cherche(p, n) returns the index of that
// character among the n characters at p, or n. The reader stops on the
// character found, unread; every character passed is counted in longueur.
// False when the text ends first.
template <class Cherche>
bool Parcourt(TFileBufLec& lec, std::size_t& longueur, Cherche cherche) {
  for (;;) {
    const std::size_t n = lec.Available();
    if (n == 0) {
      if (!lec.NextHalf()) return false;
      continue;
    }
    const std::size_t i = cherche(lec.Texte + lec.Position, n);
    lec.Advance(i);
    longueur += i;
    if (i < n) return true;
  }
}

using ClasseOctets = std::array<bool, 256>;

template <class Predicat>
constexpr ClasseOctets Classe(Predicat estDedans) {
  ClasseOctets classe{};
  for (unsigned c = 0; c < 256; ++c) classe[c] = estDedans(c);
  return classe;
}

constexpr ClasseOctets HorsBlancs = Classe([](unsigned c) { return c != ' ' && c != '\t'; });
constexpr ClasseOctets FinsDeLigne = Classe([](unsigned c) { return c == '\r' || c == '\n'; });
constexpr ClasseOctets FinsDeChaine = Classe([](unsigned c) { return c == '\'' || c == '\r' || c == '\n'; });

// What the token automaton accepts on the first characters of a comment, a
// string or "(", which Termine completes.
constexpr std::array<bool, AcceptDoubleSlash + 1> ACompleter = [] {
  std::array<bool, AcceptDoubleSlash + 1> a{};
  a[lxCommentaire] = a[AcceptDoubleSlash] = a[lxParentheseOuvrante] = a[lxChaine] = true;
  return a;
}();

// The index of the first of the n characters at p that belongs to classe, or n.
std::size_t Premier(const ClasseOctets& classe, const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  while (i < n && !classe[p[i]]) ++i;
  return i;
}

}  // namespace

// ---------------------------------------------------------------------------

TAnalyseur_T::TAnalyseur_T(const std::string& NomFichier) : Buffer(std::make_unique<TFileBufLec>(NomFichier)) {}

uint8_t TAnalyseur_T::AnalLex() { return AnalLexInto(Lexeme); }

uint8_t TAnalyseur_T::AnalLexInto(std::string& S) {
  Longueur = 0;
  int c = 0;
  const uint16_t etat = Reconnait(TokenTables, CurseurFichier(*Buffer), Longueur, c);
  if (etat >= RejectingState || Longueur == 0) {
    Buffer->Undo();
    S.clear();
    return c == 0 ? lxFinTexte : lxCaractere;
  }
  const uint16_t accepte = etat - AcceptingState;
  uint8_t code = static_cast<uint8_t>(accepte);
  if (accepte == lxBlancs) {
    AvaleEspaces();  // the commonest lexeme after identifiers: kept off the switch
  } else if (ACompleter[accepte]) {
    code = Termine(accepte);
  }
  Buffer->CutLexeme(Longueur, S);
  return code;
}

// What the token automaton accepted on a lexeme's first characters becomes
// the whole lexeme; the reader stands right after those characters.
uint8_t TAnalyseur_T::Termine(uint16_t accepte) {
  switch (accepte) {
    case lxCommentaire:
      AvaleCommentaire_a();
      return lxCommentaire;
    case AcceptDoubleSlash:
      AvaleCommentaire_s();
      return lxCommentaire;
    case lxParentheseOuvrante:
      return AvaleCommentaire_p();
    case lxChaine:
      AvaleChaine();
      return lxChaine;
    default:
      return static_cast<uint8_t>(accepte);
  }
}

// Reads the next character and counts it when it is the one expected;
// otherwise leaves it unread.
bool TAnalyseur_T::SuivantEst(int attendu) {
  const int c = Buffer->Suivant();
  if (c == attendu) {
    ++Longueur;
    return true;
  }
  if (c != 0) Buffer->UndoSuivant();
  return false;
}

void TAnalyseur_T::AvaleEspaces() {
  Parcourt(*Buffer, Longueur, [](const unsigned char* p, std::size_t n) { return Premier(HorsBlancs, p, n); });
}

// Braces do not nest: the first "}" closes.
void TAnalyseur_T::AvaleCommentaire_a() {
  const bool ferme = Parcourt(*Buffer, Longueur, [](const unsigned char* p, std::size_t n) {
    const void* f = std::memchr(p, '}', n);
    return f ? static_cast<std::size_t>(static_cast<const unsigned char*>(f) - p) : n;
  });
  if (ferme) {
    Buffer->Advance(1);
    ++Longueur;
  }
}

// "(" alone, or a comment closed by the first "*)" whose star is not the one
// that opened it: "(*)" leaves the comment open.
uint8_t TAnalyseur_T::AvaleCommentaire_p() {
  if (!SuivantEst('*')) return lxParentheseOuvrante;
  bool etoile = false;
  const bool ferme = Parcourt(*Buffer, Longueur, [&etoile](const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0;;) {
      const void* f = std::memchr(p + i, ')', n - i);
      if (!f) {
        etoile = p[n - 1] == '*';
        return n;
      }
      const std::size_t j = static_cast<std::size_t>(static_cast<const unsigned char*>(f) - p);
      if (j > 0 ? p[j - 1] == '*' : etoile) return j;
      i = j + 1;
    }
  });
  if (ferme) {
    Buffer->Advance(1);
    ++Longueur;
  }
  return lxCommentaire;
}

// To the end of the line, line end included (a carriage return and a line
// feed together).
void TAnalyseur_T::AvaleCommentaire_s() {
  const bool fin = Parcourt(*Buffer, Longueur, [](const unsigned char* p, std::size_t n) { return Premier(FinsDeLigne, p, n); });
  if (!fin) return;
  const int c = Buffer->Suivant();
  ++Longueur;
  if (c == '\r') SuivantEst('\n');
}

// Two quotes in a row stand for one quote inside the string; a line end ends
// the string and belongs to it.
void TAnalyseur_T::AvaleChaine() {
  for (;;) {
    if (!Parcourt(*Buffer, Longueur, [](const unsigned char* p, std::size_t n) { return Premier(FinsDeChaine, p, n); })) {
      return;
    }
    const int c = Buffer->Suivant();
    ++Longueur;
    if (c != '\'' || !SuivantEst('\'')) return;
  }
}

// ---------------------------------------------------------------------------

TAnalyseur_K::TAnalyseur_K(const char* texte) : Buffer(std::make_unique<TMemoryBufLec>(texte)) {}

void TAnalyseur_K::ResetTo(const char* texte) { Buffer->ResetTo(texte); }

uint8_t TAnalyseur_K::AnalLex() {
  Longueur = 0;
  int c = 0;
  const uint16_t etat = Reconnait(KeywordTables, CurseurMemoire(*Buffer), Longueur, c);
  if (etat >= RejectingState || Longueur == 0) {
    Buffer->Undo();
    Lexeme.clear();
    return c == 0 ? lxFinTexte : lxCaractere;
  }
  Buffer->GetLexeme(Longueur, Lexeme);
  return static_cast<uint8_t>(lxPremierMotReserve + (etat - AcceptingState));
}

// ---------------------------------------------------------------------------

TAnalyseur::TAnalyseur(const std::string& NomFichier)
    : Analyseur_Tokens(std::make_unique<TAnalyseur_T>(NomFichier)),
      Analyseur_Keywords(std::make_unique<TAnalyseur_K>("")) {}

uint8_t TAnalyseur::AnalLex() {
  uint8_t r = Analyseur_Tokens->AnalLexInto(Lexeme);
  if (r == lxCaractere && Lexeme.empty()) {
    Analyseur_Tokens->Buffer->CutLexeme(1, Lexeme);
    return r;
  }
  if (r == lxIdentificateur) {
    Analyseur_Keywords->ResetTo(Lexeme.c_str());
    const uint8_t k = Analyseur_Keywords->AnalLex();
    if (k > lxFinTexte && Analyseur_Keywords->Lexeme.size() == Lexeme.size()) r = k;
  }
  return r;
}

}  // namespace quillmap
