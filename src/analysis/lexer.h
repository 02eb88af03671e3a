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

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "analysis/bufreader.h"
#include "analysis/lexer_tables.h"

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

// A set of reserved words that TAnalyseur::AvanceJusqua looks for, made from
// their codes (lxPremierMotReserve to lxDernierMotReserve; any other code
// makes the construction fail, at compile time when it runs there).
class TMotsCles {
 public:
  // The most words whose beginnings the scan compares at once; a larger set
  // is looked for at the beginning of every word.
  static constexpr std::size_t kPrefixes = 4;
  static constexpr std::size_t kLongueurPrefixe = 4;

  // No word: a skip then stops only at the end of the text, or at a
  // directive when it is asked to.
  constexpr TMotsCles() = default;
  constexpr TMotsCles(std::initializer_list<uint8_t> codes) {
    for (const uint8_t code : codes) {
      if (code < lxPremierMotReserve || code > lxDernierMotReserve) {
        throw std::invalid_argument("TMotsCles: code " + std::to_string(code) + " is no reserved word");
      }
      if (Contient(code)) continue;
      bits_[code / 64] |= uint64_t{1} << (code % 64);
      const std::string_view mot = MotsReserves[code - lxPremierMotReserve];
      longueurs_ |= uint32_t{1} << mot.size();
      if (nombre_ < kPrefixes) {
        for (std::size_t i = 0; i < kLongueurPrefixe && i < mot.size(); ++i) {
          prefixes_[nombre_][i] = static_cast<unsigned char>(mot[i] | 0x20);
          masques_[nombre_][i] = 0xFF;
        }
      }
      ++nombre_;
    }
  }

  constexpr bool Contient(uint8_t code) const { return code < 128 && ((bits_[code / 64] >> (code % 64)) & 1) != 0; }
  // Whether some word of the set has n letters.
  constexpr bool ALongueur(std::size_t n) const { return n < 32 && ((longueurs_ >> n) & 1) != 0; }
  constexpr std::size_t Nombre() const { return nombre_; }
  // For each of the first kPrefixes words, its first letters in lower case,
  // and 0xFF for each letter it has (a shorter word leaves 0 and 0).
  constexpr const std::array<std::array<unsigned char, kLongueurPrefixe>, kPrefixes>& Prefixes() const {
    return prefixes_;
  }
  constexpr const std::array<std::array<unsigned char, kLongueurPrefixe>, kPrefixes>& Masques() const {
    return masques_;
  }

 private:
  uint64_t bits_[2] = {0, 0};
  uint32_t longueurs_ = 0;
  std::size_t nombre_ = 0;
  std::array<std::array<unsigned char, kLongueurPrefixe>, kPrefixes> prefixes_{};
  std::array<std::array<unsigned char, kLongueurPrefixe>, kPrefixes> masques_{};
};

// The token analyser, on a source file.
class TAnalyseur_T {
 public:
  // Throws IoError when the file cannot be opened or read.
  explicit TAnalyseur_T(const std::string& NomFichier);
  // On the reader given.
  explicit TAnalyseur_T(std::unique_ptr<TFileBufLec> lecteur);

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
  // On the reader given (a file's bytes copied as it is read, or a file
  // read before, from memory).
  explicit TAnalyseur(std::unique_ptr<TFileBufLec> lecteur);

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

  // Reads on, as AnalLex called again and again would, to the next lexeme
  // that is one of mots or, with directives, a comment that begins like a
  // directive (EstDirective), or to the end of the text; returns its code,
  // and Lexeme and LexemeVu give its text. That lexeme and every one after
  // it are exactly those AnalLex would have given: the lexemes passed over
  // are only delimited, by a scan of the bytes in the reader's window that
  // leaves each lexeme that reaches a seam of the window to AnalLex. Throws
  // IoError when the file cannot be read.
  uint8_t AvanceJusqua(const TMotsCles& mots, bool directives = false);

  // Where the last lexeme begins, as TFileBufLec::PlaceDansTexte counts:
  // what a reading of the file from its start, lexeme by lexeme, finds in
  // the same place. At the end of the text, the length of the text.
  uint64_t PlaceLexeme() const {
    return Lecteur->PlaceDansTexte(static_cast<uint16_t>(Suite - Lecteur->Texte)) - LongueurVue;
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
  // Puts the reader at p, the beginning of a lexeme in its window.
  void Place(const unsigned char* p);

  // The reader of Analyseur_Tokens, and the place in its window where the
  // next lexeme begins (its Position), which starts each lexeme one load
  // sooner than the reader's fields would.
  TFileBufLec* Lecteur;
  const unsigned char* Suite;
  // Most lexemes are never asked for their text: it stays where the reader
  // has it, LongueurVue characters at DebutVue, and becomes a string only
  // when Lexeme is called. Null DebutVue: Texte holds the lexeme (one cut
  // across a seam is copied there at once). LongueurVue is the lexeme's
  // length in the text either way, the characters a lost text had included.
  mutable const unsigned char* DebutVue = nullptr;
  std::size_t LongueurVue = 0;
  mutable std::string Texte;
};

}  // namespace quillmap
