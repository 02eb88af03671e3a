#include "analysis/lexer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ScopedTempDir;

constexpr std::size_t Bloc = TFileBufLec::TailleBloc;

// "code:text", the text with blanks, line ends and bytes outside printable
// ASCII escaped, so that a whole analysis reads on one line.
std::string Montre(uint8_t code, const std::string& lexeme) {
  std::string s = std::to_string(code) + ":";
  for (const unsigned char c : lexeme) {
    switch (c) {
      case ' ': s += "\\s"; break;
      case '\t': s += "\\t"; break;
      case '\r': s += "\\r"; break;
      case '\n': s += "\\n"; break;
      case '\\': s += "\\\\"; break;
      default:
        if (c >= 33 && c < 127) {
          s += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          s += hex;
        }
    }
  }
  return s;
}

using Analyse = std::vector<std::string>;

// Every lexeme of the file up to the end of the text, which must come, and
// stay, within one call per byte.
Analyse AnalyseFichier(const std::string& fichier, std::size_t taille) {
  TAnalyseur a(fichier);
  Analyse lexemes;
  for (std::size_t n = 0; n <= taille + 1; ++n) {
    const uint8_t code = a.AnalLex();
    if (code == lxFinTexte) {
      if (!a.Lexeme().empty()) lexemes.push_back(Montre(code, a.Lexeme()));
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.AnalLex(), lxFinTexte);
        EXPECT_EQ(a.Lexeme(), "");
      }
      return lexemes;
    }
    lexemes.push_back(Montre(code, a.Lexeme()));
  }
  ADD_FAILURE() << "no end of text after " << taille + 2 << " lexemes";
  return lexemes;
}

Analyse AnalyseTexte(const std::string& texte) {
  ScopedTempDir dir;
  return AnalyseFichier(dir.Write("u.pas", texte), texte.size());
}

std::string Lexemes(const std::string& texte) {
  std::string s;
  for (const std::string& l : AnalyseTexte(texte)) s += (s.empty() ? "" : " ") + l;
  return s;
}

struct Cas {
  const char* nom;
  std::string texte;
  std::string attendu;
};

TEST(TAnalyseur, ShortInputs) {
  const Cas cas[] = {
      {"empty file", "", ""},
      {"reserved word in any case", "uses UsEs", "72:uses 18:\\s 72:UsEs"},
      {"longer than the word", "usesx", "20:usesx"},
      {"accented identifier", "\xC9t\xE9", "20:\\xC9t\\xE9"},
      {"identifier bytes", "_a1\x83\x8A\x8C\x9A\x9C\x9F\xC0\xD7\xF5\xF8\xFF", "20:_a1\\x83\\x8A\\x8C\\x9A\\x9C\\x9F\\xC0\\xD7\\xF5\\xF8\\xFF"},
      {"246 and 247 end an identifier", "a\xF6\xF7", "20:a 0:\\xF6 0:\\xF7"},
      {"other bytes", "\x84\xA0\x7F", "0:\\x84 0:\\xA0 0:\\x7F"},
      {"digits one by one", "123x", "0:1 0:2 0:3 20:x"},
      {"stray characters", "#$\"}!", "0:# 0:$ 0:\" 0:} 0:!"},
      {"not equal is two lexemes", "<>", "23:< 24:>"},
      {"assignment", ":=", "2::="},
      {"colon blank equals", ": =", "12:: 18:\\s 22:="},
      {"two-character operators", "a..b<=c>=d", "20:a 11:.. 20:b 25:<= 20:c 26:>= 20:d"},
      {"one-character operators", "@^=+-*)[],;./<>:", "27:@ 28:^ 22:= 3:+ 4:- 6:* 8:) 9:[ 10:] 13:, 14:; 15:. 5:/ 23:< 24:> 12::"},
      {"blanks", "\t \tx  ", "18:\\t\\s\\t 20:x 18:\\s\\s"},
      {"brace comment does not nest", "{a{b} b }", "17:{a{b} 18:\\s 20:b 18:\\s 0:}"},
      {"brace comment over lines", "{a\r\nb}c", "17:{a\\r\\nb} 20:c"},
      {"star in parentheses", "(*)*)", "17:(*)*)"},
      {"star comments", "(**)(***)(* a *)b", "17:(**) 17:(***) 17:(*\\sa\\s*) 20:b"},
      {"parentheses", "(x)", "7:( 20:x 8:)"},
      {"parenthesis at the end", "(", "7:("},
      {"doubled quote", "'it''s'", "16:'it''s'"},
      {"empty strings", "'''''' ''", "16:'''''' 18:\\s 16:''"},
      {"string ends before what follows its quote", "'a'b", "16:'a' 20:b"},
      {"string broken by CR LF", "'abc\r\nx", "16:'abc\\r 21:\\n 20:x"},
      {"string broken by LF", "'abc\nx", "16:'abc\\n 20:x"},
      {"string broken by CR", "'abc\rx", "16:'abc\\r 20:x"},
      {"line ends", "a\r\nb\nc\rd", "20:a 21:\\r\\n 20:b 21:\\n 20:c 21:\\r 20:d"},
      {"line ends in a row", "\r\r\n\n\n\r", "21:\\r 21:\\r\\n 21:\\n 21:\\n 21:\\r"},
      {"comment to CR LF", "//x\r\ny", "17://x\\r\\n 20:y"},
      {"comment to LF", "// x\ny", "17://\\sx\\n 20:y"},
      {"comment to CR", "//x\ry", "17://x\\r 20:y"},
      {"comment to CR then LF on its own", "//x\r\r\n", "17://x\\r 21:\\r\\n"},
      {"slash", "a/b", "20:a 5:/ 20:b"},
      {"brace comment open at the end", "x{abc", "20:x 17:{abc"},
      {"star comment open at the end", "(*abc*", "17:(*abc*"},
      {"star comment closed by its own star", "(*)", "17:(*)"},
      {"string open at the end", "'ab''", "16:'ab''"},
      {"line comment at the end", "//abc", "17://abc"},
      {"operators at the end", "a.", "20:a 15:."},
  };
  for (const Cas& c : cas) EXPECT_EQ(Lexemes(c.texte), c.attendu) << c.nom;
}

// In code order, from lxPremierMotReserve.
constexpr std::array<std::string_view, 67> Mots = {
    "AND",       "EXPORTS",     "MOD",        "SHR",         "ARRAY",          "FILE",      "NIL",
    "STRING",    "AS",          "FINALIZATION", "NOT",       "STRINGRESOURCE", "ASM",       "FINALLY",
    "OBJECT",    "THEN",        "BEGIN",      "FOR",         "OF",             "THREADVAR", "CASE",
    "FUNCTION",  "OR",          "TO",         "CLASS",       "GOTO",           "OUT",       "TRY",
    "CONST",     "IF",          "PACKED",     "TYPE",        "CONSTRUCTOR",    "IMPLEMENTATION",
    "PROCEDURE", "UNIT",        "DESTRUCTOR", "IN",          "PROGRAM",        "UNTIL",     "DISPINTERFACE",
    "INHERITED", "PROPERTY",    "USES",       "DIV",         "INITIALIZATION", "RAISE",     "VAR",
    "DO",        "INLINE",      "RECORD",     "WHILE",       "DOWNTO",         "INTERFACE", "REPEAT",
    "WITH",      "ELSE",        "IS",         "RESOURCESTRING", "XOR",         "END",       "LABEL",
    "SET",       "EXCEPT",      "LIBRARY",    "SHL",         "ON"};

std::string Minuscules(std::string_view s) {
  std::string m(s);
  for (char& c : m) c = static_cast<char>(c - 'A' + 'a');
  return m;
}

// Each word as written, in lower case, with one letter more and with one
// letter less: only the whole word, in any case, is reserved.
TEST(TAnalyseur, ReservedWordsInCodeOrder) {
  std::string texte;
  Analyse attendu;
  for (std::size_t n = 0; n < Mots.size(); ++n) {
    const std::string mot(Mots[n]);
    const std::string moins = mot.substr(0, mot.size() - 1);
    int codeMoins = lxIdentificateur;
    for (std::size_t k = 0; k < Mots.size(); ++k) {
      if (Mots[k] == moins) codeMoins = lxPremierMotReserve + static_cast<int>(k);
    }
    for (const auto& [texteMot, code] : {std::pair{mot, int(lxPremierMotReserve + n)},
                                         std::pair{Minuscules(mot), int(lxPremierMotReserve + n)},
                                         std::pair{mot + "Z", int(lxIdentificateur)},
                                         std::pair{moins, codeMoins}}) {
      texte += texteMot + "\r\n";
      attendu.push_back(Montre(static_cast<uint8_t>(code), texteMot));
      attendu.push_back("21:\\r\\n");
    }
  }
  EXPECT_EQ(AnalyseTexte(texte), attendu);
  EXPECT_EQ(lxPremierMotReserve + Mots.size() - 1, lxDernierMotReserve);
  EXPECT_EQ(Lexemes("implementation unit in uses interface"),
            "62:implementation 18:\\s 64:unit 18:\\s 66:in 18:\\s 72:uses 18:\\s 82:interface");
}

// The keyword analyser stops at the first word it completes.
TEST(TAnalyseur_K, FirstCompletedWordWins) {
  struct CasK {
    const char* texte;
    uint8_t code;
    const char* lexeme;
  };
  const CasK cas[] = {
      {"ANDY", 29, "AND"},     {"as", 37, "as"},      {"ASM", 41, "ASM"},       {"asX", 37, "as"},
      {"DOX", 77, "DO"},       {"DOWNTO", 81, "DOWNTO"}, {"DOWN", 1, ""},       {"in", 66, "in"},
      {"INTERFACE", 82, "INTERFACE"}, {"INT", 1, ""},  {"STRINGS", 36, "STRING"}, {"ConstX", 57, "Const"},
      {"A", 1, ""},            {"", 1, ""},           {"XYZ", 0, ""},           {"Q", 0, ""},
  };
  TAnalyseur_K k("");
  for (const CasK& c : cas) {
    k.ResetTo(c.texte);
    EXPECT_EQ(k.AnalLex(), c.code) << c.texte;
    EXPECT_EQ(k.Lexeme, c.lexeme) << c.texte;
  }
}

TEST(TAnalyseur, CannotOpenIsAnIoError) {
  ScopedTempDir dir;
  EXPECT_THROW(TAnalyseur(dir.path() + "/absent.pas"), IoError);
}

// Each kind of lexeme placed across the seam between the halves, and across
// the wrap back to the first half, split at every point: the same lexemes as
// in one piece.
TEST(TAnalyseur, LexemesAcrossTheSeams) {
  const std::string morceaux[] = {"Identificateur", " \t  ",   "{comment}", "(*co*)",  "(*)*)",
                                  "'it''s'",        "//x\r\n", "\r\n",      "'ab\r\n", ":=",
                                  "..",             "<=",      "(x",        "<>",      "//x\r\r\n",
                                  "Uses "};
  ScopedTempDir dir;
  for (const std::string& m : morceaux) {
    const Analyse seul = AnalyseTexte(m + "Z");
    for (const std::size_t seam : {Bloc, 2 * Bloc}) {
      for (std::size_t coupe = 0; coupe <= m.size(); ++coupe) {
        const std::size_t avant = seam - coupe;
        const std::string texte = std::string(avant, ';') + m + "Z";
        Analyse lexemes = AnalyseFichier(dir.Write("s.pas", texte), texte.size());
        ASSERT_GE(lexemes.size(), avant);
        EXPECT_EQ(Analyse(lexemes.begin() + static_cast<std::ptrdiff_t>(avant), lexemes.end()), seul)
            << Montre(0, m) << " cut after " << coupe << " at " << seam;
      }
    }
  }
}

TEST(TAnalyseur, LexemeOfAHalfIsKeptWhole) {
  const std::string commentaire = "{" + std::string(Bloc - 2, 'x') + "}";
  const Analyse lexemes = AnalyseTexte(std::string(100, ';') + commentaire + "Z");
  ASSERT_EQ(lexemes.size(), 102u);
  EXPECT_EQ(lexemes[100], Montre(lxCommentaire, commentaire));
  EXPECT_EQ(lexemes[101], "20:Z");
}

// Longer than a half: the text is lost, the analysis goes on right after.
TEST(TAnalyseur, OverlongLexemesKeepTheirPlace) {
  const std::string x(70000, 'x');
  const Cas cas[] = {
      {"brace comment", "{" + x + "} Z", "17: 18:\\s 20:Z"},
      {"star comment", "(*" + x + "*)Z", "17: 20:Z"},
      {"line comment", "//" + x + "\r\nZ", "17: 20:Z"},
      {"string", "'" + x + "'Z", "16: 20:Z"},
      {"identifier", "a" + x + ";", "20: 14:;"},
      {"blanks", std::string(70000, ' ') + "Z", "18: 20:Z"},
      {"open comment", ";{" + x, "14:; 17:"},
  };
  for (const Cas& c : cas) EXPECT_EQ(Lexemes(c.texte), c.attendu) << c.nom;
}

// Any bytes, zeros included: the analysis ends, and stays ended.
TEST(TAnalyseur, BinaryFileEnds) {
  std::string octets(300000, ' ');
  uint32_t graine = 12345;
  for (char& c : octets) {
    graine = graine * 1103515245u + 12345u;
    c = static_cast<char>(graine >> 24);
  }
  EXPECT_FALSE(AnalyseTexte(octets).empty());
}

}  // namespace
}  // namespace quillmap
