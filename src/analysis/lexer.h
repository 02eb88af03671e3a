#pragma once
// The lexical analyser: splits a Pascal source file into lexemes and gives
// each a code. The uses-clause extraction needs only a few codes, but the
// whole vocabulary of the language is recognised so that comments, strings
// and operators are passed over correctly.
//
// Two table-driven automata share the work (lexer_tables.h): TAnalyseur_T
// reads the file and recognises blanks, line ends, comments, strings,
// operators and identifiers; TAnalyseur_K re-reads an identifier's text and
// tells whether it is a reserved word. TAnalyseur combines them. Matching
// ignores case; lexeme texts keep the case of the source.
//
// Line ends: a carriage return followed by a line feed, a line feed alone and
// a carriage return alone are each one end of line. A "//" comment runs to the
// first line end of any kind and includes it. A string ends at its closing
// quote, or at a carriage return or a line feed, which is then its last
// character (so after a string broken in a CR LF file, the line feed alone is
// an end of line).
//
// A comment or a string still open at the end of the text is a comment or a
// string all the same, of what was read; the next call gives lxFinTexte. A
// lexeme that is longer than half the reader's window may lose its text
// (Lexeme is then empty), but the analysis goes on right after it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/bufreader.h"

namespace quillmap {

enum CodeLexeme : uint8_t {
  lxCaractere = 0,  // a character that begins no lexeme (digits, "#", "$", "}"...)
  lxFinTexte = 1,
  lxAffectation = 2,  // ":="
  lxPlus = 3,
  lxMoins = 4,
  lxBarre = 5,  // "/"
  lxEtoile = 6,
  lxParentheseOuvrante = 7,  // "(" not followed by "*"
  lxParentheseFermante = 8,
  lxCrochetOuvrant = 9,
  lxCrochetFermant = 10,
  lxPointPoint = 11,
  lxDeuxPoints = 12,
  lxVirgule = 13,
  lxPointVirgule = 14,
  lxPoint = 15,
  lxChaine = 16,
  lxCommentaire = 17,
  lxBlancs = 18,  // a run of spaces and tabs
  lxIdentificateur = 20,
  lxFinLigne = 21,
  lxEgal = 22,
  lxInferieur = 23,  // "<>" is lxInferieur then lxSuperieur
  lxSuperieur = 24,
  lxInferieurEgal = 25,
  lxSuperieurEgal = 26,
  lxArobase = 27,
  lxChapeau = 28,  // "^"
  lxPremierMotReserve = 29,  // "AND"; reserved words follow in a fixed order
  lxImplementation = 62,
  lxUnit = 64,
  lxIn = 66,
  lxUses = 72,
  lxInterface = 82,
  lxDernierMotReserve = 95  // "ON"
};

// The token analyser, on a source file.
class TAnalyseur_T {
 public:
  // Throws IoError when the file cannot be opened or read.
  explicit TAnalyseur_T(const std::string& NomFichier);

  // Recognises the next lexeme, sets Lexeme and returns its code, 0 to 28
  // (never 19). A character that begins no lexeme gives lxCaractere with an
  // empty Lexeme and is left unread: the caller cuts it out of Buffer
  // (TAnalyseur does). At the end of the text: lxFinTexte, on every call.
  // Throws IoError when the file cannot be read.
  uint8_t AnalLex();

  std::string Lexeme;
  std::unique_ptr<TFileBufLec> Buffer;
  // Characters of the lexeme being recognised; a comment can be longer than
  // the reader's window, so this counts further than 16 bits.
  std::size_t Longueur = 0;

 private:
  friend class TAnalyseur;
  // AnalLex short of cutting the lexeme: Longueur counts it, and it still
  // begins at the reader's Debut. When no lexeme is recognised, Longueur is
  // 0 and the reader is back at Debut.
  uint8_t Delimite();
  uint8_t Termine(uint16_t accepte);
  bool SuivantEst(int attendu);
  // Each starts with the reader right after the Longueur characters counted
  // so far and counts the rest of its lexeme.
  void AvaleEspaces();
  void AvaleCommentaire_a();
  uint8_t AvaleCommentaire_p();
  void AvaleCommentaire_s();
  void AvaleChaine();
};

// The keyword analyser, on a zero-terminated text (see TMemoryBufLec).
class TAnalyseur_K {
 public:
  explicit TAnalyseur_K(const char* texte);
  void ResetTo(const char* texte);

  // Returns the code of the reserved word the text begins with (29 to 95),
  // Lexeme being that word as written; or, with an empty Lexeme,
  // lxFinTexte when the text ends before a word is complete (an empty text,
  // a proper beginning of a word) and lxCaractere otherwise. The first word
  // completed wins: on "ANDY" it is "AND".
  uint8_t AnalLex();

  std::string Lexeme;
  std::unique_ptr<TMemoryBufLec> Buffer;
  uint16_t Longueur = 0;
};

// The analyser the rest of the program uses, on a source file.
class TAnalyseur {
 public:
  // Throws IoError when the file cannot be opened or read.
  explicit TAnalyseur(const std::string& NomFichier);

  // Recognises the next lexeme and returns its code: 0 to 18 or 20 to 95. An
  // identifier is a reserved word exactly when its upper-cased text is one
  // of the 67 words. At the end of the text: lxFinTexte with an empty
  // Lexeme, on every call. Throws IoError when the file cannot be read.
  uint8_t AnalLex();

  // The text of the lexeme AnalLex recognised last, as written in the
  // source; empty before the first call. The reference stays valid, and the
  // text unchanged, until the next AnalLex.
  const std::string& Lexeme() const;
  // The same text without making a string of it: valid, like Lexeme's,
  // until the next AnalLex.
  std::string_view LexemeVu() const {
    return DebutVue ? std::string_view(reinterpret_cast<const char*>(DebutVue), LongueurVue) : std::string_view(Texte);
  }

  // This AnalLex runs the token automaton of Analyseur_Tokens in the window
  // of its Buffer, and the keyword automaton over each identifier where it
  // lies; it leaves their Lexeme fields as they are. It keeps its own hold of
  // the reader's place: nothing else may move that reader.
  std::unique_ptr<TAnalyseur_T> Analyseur_Tokens;
  std::unique_ptr<TAnalyseur_K> Analyseur_Keywords;

 private:
  // The ways AnalLex takes, by the kind of lexeme. Each but the last finds
  // its lexeme in the reader's window; the last, AnalLexGeneral, through the
  // reader, for a lexeme that reaches the end of a half's data.
  uint8_t AnalLexAutomate(uint16_t etat, const unsigned char* debut);
  uint8_t AnalLexTermine(uint8_t accepte, const unsigned char* debut, const unsigned char* q);
  bool Retient(const unsigned char* debut, const unsigned char* fin);
  uint8_t AnalLexGeneral();

  // The reader of Analyseur_Tokens, and the place in its window where the
  // next lexeme begins (its Position), which starts each lexeme one load
  // sooner than the reader's fields would.
  TFileBufLec* Lecteur;
  const unsigned char* Suite;
  // Most lexemes are never asked for their text: it stays where the reader
  // has it, LongueurVue characters at DebutVue, and becomes a string only
  // when Lexeme is called. Null DebutVue: Texte holds the lexeme (one cut
  // across a seam is copied there at once).
  mutable const unsigned char* DebutVue = nullptr;
  std::size_t LongueurVue = 0;
  mutable std::string Texte;
};

}  // namespace quillmap
