#pragma once
// The two recognition automata of the lexical analyser, as compressed
// transition tables built at compile time from their rules (lexer_tables.cpp).
//
// States below AcceptingState are working states. From working state s, the
// upper-cased character c leads to next[base[s] + c] when
// check[base[s] + c] == s; otherwise to defaults[s], which is always final:
// AcceptingState + n accepts n, RejectingState rejects. next and check reach
// 256 entries past the largest base, so base[s] + c always lies inside them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillmap {

inline constexpr uint16_t AcceptingState = 10000;
inline constexpr uint16_t RejectingState = 20000;
inline constexpr uint16_t NoTransition = 0xFFFF;

struct AutomatonTables {
  std::span<const uint16_t> base;
  std::span<const uint16_t> defaults;
  std::span<const uint16_t> next;
  std::span<const uint16_t> check;
  // The transitions of the start state once more, by byte as it stands in
  // the text (before upper-casing; 256 entries), NoTransition where there is
  // none: every lexeme begins there, on its first byte.
  std::span<const uint16_t> start;
  // For reading runs in bulk: 256 entries per working state, indexed by the
  // byte as it stands in the text (before upper-casing), 1 when that byte
  // leads from the state back to itself. Empty when no state loops. Byte 0
  // never loops, so a run always stops at the end of a half's data.
  std::span<const uint8_t> loops;
};

// Token automaton. Accepts the code of the lexeme recognised (CodeLexeme, 2
// to 28), except that "{" is accepted as lxCommentaire and "//" as
// AcceptDoubleSlash, the two comments being finished differently; blanks,
// "(" and the quote are accepted on their first character, to be finished by
// the analyser.
extern const AutomatonTables TokenTables;
inline constexpr uint16_t AcceptDoubleSlash = 30;

// Keyword automaton. Accepts the number (0 to 66) of one of the 67 reserved
// words, a word being accepted as soon as it is complete: on its last letter,
// or, for a word that begins a longer one ("AS", "ASM"), through the default
// of the state it leads to.
extern const AutomatonTables KeywordTables;
// The length of the longest reserved word: no longer text can be one.
inline constexpr std::size_t LongueurMaxMotReserve = 14;

// The code of the reserved word that the bytes from debut to fin spell, in
// any case, or lxIdentificateur (20); *fin must be a byte that cannot go on
// with an identifier. Shared by the analyser and its skip (lexer.cpp).
uint8_t MotReserve(const unsigned char* debut, const unsigned char* fin);

// Letters as Windows-1252 has them, taken by ranges: 215 falls inside the
// range and counts, 246 and 247 fall between the ranges and do not.
inline constexpr bool IdentifierStart(unsigned c) {
  return (c >= 'A' && c <= 'Z') || c == '_' || c == 131 || c == 138 || c == 140 || c == 154 || c == 156 ||
         c == 159 || (c >= 192 && c <= 245) || c >= 248;
}

inline constexpr bool IdentifierPart(unsigned c) { return IdentifierStart(c) || (c >= '0' && c <= '9'); }

// In code order: the n-th word has code lxPremierMotReserve + n.
inline constexpr std::array<std::string_view, 67> MotsReserves = {
    "AND",         "EXPORTS",        "MOD",       "SHR",       "ARRAY",          "FILE",      "NIL",
    "STRING",      "AS",             "FINALIZATION", "NOT",    "STRINGRESOURCE", "ASM",       "FINALLY",
    "OBJECT",      "THEN",           "BEGIN",     "FOR",       "OF",             "THREADVAR", "CASE",
    "FUNCTION",    "OR",             "TO",        "CLASS",     "GOTO",           "OUT",       "TRY",
    "CONST",       "IF",             "PACKED",    "TYPE",      "CONSTRUCTOR",    "IMPLEMENTATION",
    "PROCEDURE",   "UNIT",           "DESTRUCTOR", "IN",       "PROGRAM",        "UNTIL",     "DISPINTERFACE",
    "INHERITED",   "PROPERTY",       "USES",      "DIV",       "INITIALIZATION", "RAISE",     "VAR",
    "DO",          "INLINE",         "RECORD",    "WHILE",     "DOWNTO",         "INTERFACE", "REPEAT",
    "WITH",        "ELSE",           "IS",        "RESOURCESTRING", "XOR",       "END",       "LABEL",
    "SET",         "EXCEPT",         "LIBRARY",   "SHL",       "ON"};

}  // namespace quillmap
