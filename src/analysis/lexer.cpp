#include "analysis/lexer.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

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
  Compte lu = 1;
  while (etat < AcceptingState) {
    if (!t.loops.empty()) lu += static_cast<Compte>(lec.SauteRun(t.loops.data() + std::size_t{etat} * 256));
    c = lec.Suivant();
    const std::size_t i = base[etat] + static_cast<unsigned>(c);
    if (check[i] != etat) {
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

using ClasseOctets = std::array<uint8_t, 256>;

template <class Predicat>
constexpr ClasseOctets Classe(Predicat estDedans) {
  ClasseOctets classe{};
  for (unsigned c = 0; c < 256; ++c) classe[c] = estDedans(c);
  return classe;
}

// The run a blank lexeme is made of, for SauteBoucle.
constexpr ClasseOctets Blancs = Classe([](unsigned c) { return c == ' ' || c == '\t'; });
// What ends a run. Each holds the zero that ends a half's data, so that a
// scan in place stops there too; the data itself holds no zero.
constexpr ClasseOctets HorsBlancs = Classe([](unsigned c) { return c != ' ' && c != '\t'; });
constexpr ClasseOctets FinsDeLigne = Classe([](unsigned c) { return c == '\r' || c == '\n' || c == 0; });
constexpr ClasseOctets FinsDeChaine = Classe([](unsigned c) { return c == '\'' || c == '\r' || c == '\n' || c == 0; });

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

// The first byte at or after q that belongs to classe; the scan in place
// of what Premier scans with a count.
const unsigned char* PremierEnPlace(const ClasseOctets& classe, const unsigned char* q) {
  while (!classe[*q]) ++q;
  return q;
}

// Past the run of bytes marked in boucle (a state's entry in the loops
// table, or a class of bytes without the zero) that begins at q. Four bytes
// a turn: identifiers and indentations are the longest runs, and many of
// them are longer than that.
const unsigned char* SauteBoucle(const uint8_t* boucle, const unsigned char* q) {
  while (boucle[q[0]]) {
    if (!boucle[q[1]]) return q + 1;
    if (!boucle[q[2]]) return q + 2;
    if (!boucle[q[3]]) return q + 3;
    q += 4;
  }
  return q;
}

// A lexeme recognised in the window without the reader: its end, and its
// code. A null end means that the zero ending a half's data was reached
// before the lexeme was complete; the general path, which can read on into
// the next half, then has to recognise it.
struct EnPlace {
  const unsigned char* fin;
  uint8_t code;
};

// The token automaton's working states, from etat, with q just after the
// characters read so far; as Reconnait, but on the bytes in place.
EnPlace AutomateEnPlace(uint16_t etat, const unsigned char* q) {
  const AutomatonTables& t = TokenTables;
  do {
    q = SauteBoucle(t.loops.data() + std::size_t{etat} * 256, q);
    if (*q == 0) return {nullptr, 0};
    const std::size_t i = t.base[etat] + MajusculesLecteur[*q];
    if (t.check[i] != etat) {
      etat = t.defaults[etat];
      break;
    }
    ++q;
    etat = t.next[i];
  } while (etat < AcceptingState);
  if (etat >= RejectingState) return {nullptr, 0};
  return {q, static_cast<uint8_t>(etat - AcceptingState)};
}

// Each finishes in place one of the lexemes TAnalyseur_T::Termine finishes,
// just as it does, q being right after the characters the automaton
// accepted and finDonnees on the zero that ends the half's data. Null when
// that zero comes first.
const unsigned char* FinCommentaire_a(const unsigned char* q, const unsigned char* finDonnees) {
  const void* f = std::memchr(q, '}', static_cast<std::size_t>(finDonnees - q));
  return f ? static_cast<const unsigned char*>(f) + 1 : nullptr;
}

// q is on the "*" that opened the comment.
const unsigned char* FinCommentaire_p(const unsigned char* q, const unsigned char* finDonnees) {
  const unsigned char* const corps = q + 1;
  for (const unsigned char* r = corps;;) {
    const void* f = std::memchr(r, ')', static_cast<std::size_t>(finDonnees - r));
    if (!f) return nullptr;
    const unsigned char* const fermante = static_cast<const unsigned char*>(f);
    if (fermante > corps && fermante[-1] == '*') return fermante + 1;
    r = fermante + 1;
  }
}

// A line feed after the carriage return that ends the comment may lie
// beyond the zero: the caller sees the zero after the lexeme and leaves it
// to the general path.
const unsigned char* FinCommentaire_s(const unsigned char* q) {
  q = PremierEnPlace(FinsDeLigne, q);
  if (*q == 0) return nullptr;
  if (*q++ == '\r' && *q == '\n') ++q;
  return q;
}

const unsigned char* FinChaine(const unsigned char* q) {
  for (;;) {
    q = PremierEnPlace(FinsDeChaine, q);
    const unsigned char c = *q;
    if (c == 0) return nullptr;
    ++q;
    if (c != '\'' || *q != '\'') return q;
    ++q;
  }
}

// What TAnalyseur_T::Termine makes of what the token automaton accepted,
// found in place; q is right after the characters accepted.
EnPlace TermineEnPlace(const TFileBufLec& lec, uint8_t accepte, const unsigned char* q) {
  const unsigned char* const finDonnees = lec.Texte + lec.Position + lec.Available();
  switch (accepte) {
    case lxCommentaire:
      return {FinCommentaire_a(q, finDonnees), lxCommentaire};
    case AcceptDoubleSlash:
      return {FinCommentaire_s(q), lxCommentaire};
    case lxParentheseOuvrante:
      return *q == '*' ? EnPlace{FinCommentaire_p(q, finDonnees), lxCommentaire} : EnPlace{q, lxParentheseOuvrante};
    case lxChaine:
      return {FinChaine(q), lxChaine};
    default:
      return {q, accepte};
  }
}

}  // namespace

// The code of the reserved word that the characters from debut to fin
// spell, in any case, or lxIdentificateur. *fin must be a byte that cannot
// go on with an identifier (the one after it in the window, or a zero): the
// keyword automaton then runs over the identifier just as TAnalyseur_K does
// over it ended by a zero, since no reserved word goes on with such a byte.
// A word is reserved when the automaton accepts it whole; stopping short of
// its end, or accepting a shorter word, leaves an identifier.
uint8_t MotReserve(const unsigned char* debut, const unsigned char* fin) {
  const auto n = static_cast<std::size_t>(fin - debut);
  if (n == 0 || n > LongueurMaxMotReserve) return lxIdentificateur;
  const AutomatonTables& t = KeywordTables;
  uint16_t etat = t.start[*debut];
  const unsigned char* q = debut + 1;
  while (etat < AcceptingState) {
    const std::size_t i = t.base[etat] + MajusculesLecteur[*q];
    if (t.check[i] != etat) {
      etat = t.defaults[etat];
      break;
    }
    etat = t.next[i];
    ++q;
  }
  if (etat >= RejectingState || q != fin) return lxIdentificateur;
  return static_cast<uint8_t>(lxPremierMotReserve + (etat - AcceptingState));
}

// ---------------------------------------------------------------------------

TAnalyseur_T::TAnalyseur_T(const std::string& NomFichier) : Buffer(std::make_unique<TFileBufLec>(NomFichier)) {}

TAnalyseur_T::TAnalyseur_T(std::unique_ptr<TFileBufLec> lecteur) : Buffer(std::move(lecteur)) {}

uint8_t TAnalyseur_T::AnalLex() {
  const uint8_t code = Delimite();
  if (Longueur == 0) {
    Lexeme.clear();
  } else {
    Buffer->CutLexeme(Longueur, Lexeme);
  }
  return code;
}

uint8_t TAnalyseur_T::Delimite() {
  Longueur = 0;
  int c = 0;
  const uint16_t etat = Reconnait(TokenTables, CurseurFichier(*Buffer), Longueur, c);
  if (etat >= RejectingState || Longueur == 0) {
    Buffer->Undo();
    Longueur = 0;
    return c == 0 ? lxFinTexte : lxCaractere;
  }
  const uint16_t accepte = etat - AcceptingState;
  if (accepte == lxBlancs) {
    AvaleEspaces();  // the commonest lexeme after identifiers: kept off the switch
    return lxBlancs;
  }
  return ACompleter[accepte] ? Termine(accepte) : static_cast<uint8_t>(accepte);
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
      Analyseur_Keywords(std::make_unique<TAnalyseur_K>("")),
      Lecteur(Analyseur_Tokens->Buffer.get()),
      Suite(Lecteur->Texte + Lecteur->Position) {}

TAnalyseur::TAnalyseur(std::unique_ptr<TFileBufLec> lecteur)
    : Analyseur_Tokens(std::make_unique<TAnalyseur_T>(std::move(lecteur))),
      Analyseur_Keywords(std::make_unique<TAnalyseur_K>("")),
      Lecteur(Analyseur_Tokens->Buffer.get()),
      Suite(Lecteur->Texte + Lecteur->Position) {}

// Nearly every lexeme lies whole inside one half of the window, with more
// data after it: it is found there with the reader's position in a register
// and no copy. The others go the general way, through the reader. Blanks
// and lexemes of one character, more than half of all, are done here; the
// other ways are taken by tail calls, so that these need no saved register.
uint8_t TAnalyseur::AnalLex() {
  const unsigned char* const debut = Suite;
  const uint16_t etat = TokenTables.start[*debut];
  if (etat < AcceptingState) return AnalLexAutomate(etat, debut);
  if (etat == AcceptingState + lxBlancs) {
    return Retient(debut, SauteBoucle(Blancs.data(), debut + 1)) ? uint8_t{lxBlancs} : AnalLexGeneral();
  }
  if (etat == NoTransition) return *debut != 0 && Retient(debut, debut + 1) ? uint8_t{lxCaractere} : AnalLexGeneral();
  if (etat >= RejectingState) return AnalLexGeneral();
  const auto code = static_cast<uint8_t>(etat - AcceptingState);
  // "(" is mostly alone, a call's or a declaration's, and costs no more than
  // any other character then.
  if (ACompleter[code] && !(code == lxParentheseOuvrante && debut[1] != '*')) {
    return AnalLexTermine(code, debut, debut + 1);
  }
  return Retient(debut, debut + 1) ? code : AnalLexGeneral();
}

// Identifiers, line ends and the operators of two characters.
uint8_t TAnalyseur::AnalLexAutomate(uint16_t etat, const unsigned char* debut) {
  const EnPlace l = AutomateEnPlace(etat, debut + 1);
  if (!l.fin) return AnalLexGeneral();
  if (ACompleter[l.code]) return AnalLexTermine(l.code, debut, l.fin);
  if (!Retient(debut, l.fin)) return AnalLexGeneral();
  return l.code == lxIdentificateur ? MotReserve(debut, l.fin) : l.code;
}

// Comments and strings, q being right after what the token automaton
// accepted.
uint8_t TAnalyseur::AnalLexTermine(uint8_t accepte, const unsigned char* debut, const unsigned char* q) {
  const EnPlace l = TermineEnPlace(*Lecteur, accepte, q);
  return l.fin && Retient(debut, l.fin) ? l.code : AnalLexGeneral();
}

// Takes the lexeme from debut to fin, unless the data of the half ends at
// fin: the reader then has to move on to the next half, which is left to
// the general path, and nothing is taken.
bool TAnalyseur::Retient(const unsigned char* debut, const unsigned char* fin) {
  if (*fin == 0) return false;
  Suite = fin;
  TFileBufLec& lec = *Lecteur;
  lec.Position = static_cast<uint16_t>(fin - lec.Texte);
  lec.Debut = lec.Position;
  DebutVue = debut;
  LongueurVue = static_cast<std::size_t>(fin - debut);
  return true;
}

// Through the reader, which reads on across seams and knows the end of the
// text. A character that begins no lexeme is a lexeme of its own.
uint8_t TAnalyseur::AnalLexGeneral() {
  TAnalyseur_T& t = *Analyseur_Tokens;
  TFileBufLec& lec = *Lecteur;
  const uint8_t code = t.Delimite();
  const unsigned char* const debut = lec.Texte + lec.Debut;
  if (code == lxFinTexte) {
    Suite = debut;
    Texte.clear();
    DebutVue = nullptr;
    LongueurVue = 0;
    return code;
  }
  const std::size_t longueur = code == lxCaractere ? 1 : t.Longueur;
  const bool enPlace = lec.CutLexemeEnPlace(longueur);
  if (!enPlace) lec.CutLexeme(longueur, Texte);
  Suite = lec.Texte + lec.Debut;
  LongueurVue = longueur;
  if (enPlace) {
    DebutVue = debut;
    return code == lxIdentificateur ? MotReserve(debut, debut + longueur) : code;
  }
  DebutVue = nullptr;
  const auto* texte = reinterpret_cast<const unsigned char*>(Texte.c_str());
  return code == lxIdentificateur ? MotReserve(texte, texte + Texte.size()) : code;
}

void TAnalyseur::Place(const unsigned char* p) {
  Suite = p;
  Lecteur->Position = static_cast<uint16_t>(p - Lecteur->Texte);
  Lecteur->Debut = Lecteur->Position;
}

const std::string& TAnalyseur::Lexeme() const {
  if (DebutVue) {
    Texte.assign(reinterpret_cast<const char*>(DebutVue), LongueurVue);
    DebutVue = nullptr;
  }
  return Texte;
}

}  // namespace quillmap
