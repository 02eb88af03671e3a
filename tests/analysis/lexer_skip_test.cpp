// TAnalyseur::AvanceJusqua against AnalLex on whole files: from after every
// k-th lexeme, each skip to a set of words stops on the lexeme AnalLex meets
// first among them, with its code, text and place, and every lexeme after it
// is AnalLex's. The files: every Pascal source of the fixtures, and files
// made so that what can hide or end a word lies across a seam of the
// reader's window, at every cut.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "analysis/conditions.h"
#include "analysis/lexer.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ScopedTempDir;

constexpr std::size_t Bloc = TFileBufLec::TailleBloc;

struct Lu {
  uint8_t code;
  std::string texte;
  uint64_t place;
};

std::vector<Lu> LitTout(const std::string& fichier) {
  TAnalyseur a(fichier);
  std::vector<Lu> lus;
  for (;;) {
    const uint8_t code = a.AnalLex();
    lus.push_back({code, a.Lexeme(), a.PlaceLexeme()});
    if (code == lxFinTexte) return lus;
  }
}

struct Ensemble {
  const char* nom;
  TMotsCles mots;
};

// The sets the load looks for, and others that take the scan's other ways:
// words of two and three letters, four words that begin alike, more words
// than it compares at once.
const Ensemble kEnsembles[] = {
    {"unit uses", {lxUnit, lxUses}},
    {"interface", {lxInterface}},
    {"implementation uses", {lxImplementation, lxUses}},
    {"implementation", {lxImplementation}},
    {"uses", {lxUses}},
    {"none", {}},
    {"short words", {lxPremierMotReserve + 60, lxPremierMotReserve + 15, lxPremierMotReserve + 29}},  // END THEN IF
    {"alike", {lxPremierMotReserve + 41, lxPremierMotReserve + 49, lxPremierMotReserve + 45, lxIn}},
    {"many",
     {lxIn, lxPremierMotReserve + 18, lxPremierMotReserve + 48, lxPremierMotReserve + 8,
      lxPremierMotReserve + 57}},  // IN OF DO AS IS
};

// Every pas-th of n lexemes.
std::vector<std::size_t> Departs(std::size_t n, std::size_t pas) {
  std::vector<std::size_t> d;
  for (std::size_t i = 0; i < n; i += std::max<std::size_t>(1, pas)) d.push_back(i);
  return d;
}

// Enough for the seams: two words, none, more than are compared at once.
const Ensemble kAuxCoutures[] = {kEnsembles[0], kEnsembles[2], kEnsembles[5], kEnsembles[8]};

bool Arrete(const Lu& l, const TMotsCles& mots, bool directives) {
  return l.code == lxFinTexte || mots.Contient(l.code) ||
         (directives && l.code == lxCommentaire && EstDirective(l.texte));
}

// From after each lexeme of departs: skips to the end, each stop checked,
// with a few lexemes read by AnalLex after each; from the start, the whole
// rest after the first stop read by AnalLex.
void CompareSauts(const std::string& fichier, const std::vector<Lu>& lus, const std::vector<std::size_t>& departs,
                  const std::string& quoi, std::span<const Ensemble> ensembles = kEnsembles) {
  for (const Ensemble& e : ensembles) {
    for (const bool directives : {false, true}) {
      const std::string cas = quoi + ", " + e.nom + (directives ? ", directives" : "");
      for (const std::size_t depart : departs) {
        TAnalyseur a(fichier);
        for (std::size_t i = 0; i < depart; ++i) a.AnalLex();
        std::size_t i = depart;
        for (bool premier = true;; premier = false) {
          while (!Arrete(lus[i], e.mots, directives)) ++i;
          const uint8_t code = a.AvanceJusqua(e.mots, directives);
          ASSERT_EQ(code, lus[i].code) << cas << ": from lexeme " << depart << ", expected lexeme " << i;
          ASSERT_EQ(a.Lexeme(), lus[i].texte) << cas << ": from lexeme " << depart << ", lexeme " << i;
          ASSERT_EQ(a.PlaceLexeme(), lus[i].place) << cas << ": from lexeme " << depart << ", lexeme " << i;
          if (code == lxFinTexte) break;
          const std::size_t lire =
              premier && depart == 0 ? lus.size() - i - 1 : std::min<std::size_t>(3, lus.size() - i - 1);
          for (std::size_t k = 0; k < lire; ++k) {
            ++i;
            ASSERT_EQ(a.AnalLex(), lus[i].code) << cas << ": lexeme " << i << " after a stop";
            ASSERT_EQ(a.Lexeme(), lus[i].texte) << cas << ": lexeme " << i << " after a stop";
          }
          if (lus[i].code == lxFinTexte) break;
          ++i;
        }
      }
    }
  }
}

std::vector<std::string> SourcesDesFixtures() {
  std::vector<std::string> sources;
  for (const auto& f : std::filesystem::recursive_directory_iterator(QUILLMAP_FIXTURES_DIR)) {
    if (!f.is_regular_file()) continue;
    std::string ext = f.path().extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".pas" || ext == ".dpr" || ext == ".lpr" || ext == ".pp" || ext == ".inc") {
      sources.push_back(f.path().string());
    }
  }
  std::sort(sources.begin(), sources.end());
  return sources;
}

TEST(AvanceJusqua, StopsWhereTheLexerMeetsTheWordOnEveryFixture) {
  const std::vector<std::string> sources = SourcesDesFixtures();
  ASSERT_GE(sources.size(), 50u);
  for (const std::string& f : sources) {
    const std::vector<Lu> lus = LitTout(f);
    CompareSauts(f, lus, Departs(lus.size(), lus.size() / 40), f);
  }
}

// Lines of one long word: few lexemes up to a seam.
std::string Remplissage(std::size_t n) {
  const std::string ligne = std::string(2000, 'x') + "\r\n";
  std::string s;
  while (s.size() + ligne.size() <= n) s += ligne;
  s.append(n - s.size(), ' ');
  return s;
}

TEST(AvanceJusqua, WhatHidesOrEndsAWordAcrossEverySeam) {
  const std::string morceaux[] = {
      "implementation",
      "1implementation",
      "x1uses",
      "uses1",
      "_uses",
      "\xE9uses",
      "uses\xE9",
      "\xF7uses",
      "{comment uses}",
      "{$IFDEF X}",
      "(*$IFDEF X*)",
      "(*)uses*)",
      "(*uses*)",
      "(uses)",
      "//uses\r\n",
      "//x\r\r\nuses",
      "'uses'",
      "'it''s'uses",
      "'broken\r\nuses",
      ":=uses",
      "..uses",
      "<=uses",
      "\r\nuses",
      "\r\runit",
      "  \tuses",
      "(",
      "/",
      "{$",
      "(*$",
      "'",
      "interface",
  };
  ScopedTempDir dir;
  for (const std::string& morceau : morceaux) {
    // Alone, and right after a comment, where the scan looks at each byte.
    for (const std::string& m : {morceau, "{}" + morceau}) {
      const std::string suite = m + " unit x;interface uses a;implementation uses b;Z";
      for (const std::size_t couture : {Bloc, 2 * Bloc}) {
        for (std::size_t coupe = 0; coupe <= m.size() + 1; ++coupe) {
          const std::string fichier = dir.Write("s.pas", Remplissage(couture - coupe) + suite);
          const std::vector<Lu> lus = LitTout(fichier);
          // From the start, and from every lexeme of the piece: one of them
          // stands right before the seam.
          std::vector<std::size_t> departs{0};
          std::size_t i = 0;
          while (lus[i].place + lus[i].texte.size() < couture - coupe) ++i;
          for (std::size_t k = i; k < i + 10 && k < lus.size(); ++k) departs.push_back(k);
          CompareSauts(fichier, lus, departs, m + " cut after " + std::to_string(coupe), kAuxCoutures);
        }
      }
    }
  }
}

TEST(AvanceJusqua, ZeroBytesLongLexemesAndAnyBytes) {
  std::string octets(300000, ' ');
  uint32_t graine = 12345;
  for (char& c : octets) {
    graine = graine * 1103515245u + 12345u;
    c = static_cast<char>(graine >> 24);
    // A zero ends its block's data: a few, so that most of the bytes are text.
    if (c == 0 && graine % 64 != 0) c = 'u';
  }
  // Letters, the bytes that open comments and strings, line ends.
  std::string pascal(200000, ' ');
  const char lettres[] = "usesimplementationUNITinterface{}(*)/'\r\n 1_;$";
  for (char& c : pascal) {
    graine = graine * 1103515245u + 12345u;
    c = lettres[(graine >> 16) % (sizeof lettres - 1)];
  }
  const std::string x(70000, 'x');
  const std::string zero(1, '\0');
  const struct {
    const char* nom;
    std::string texte;
  } cas[] = {
      {"a zero ends its block", "unit A; interface {" + zero + std::string(Bloc, 'q') + "} implementation uses B;"},
      {"a zero in every block",
       std::string(Bloc - 5, ' ') + "uses" + zero + "  implementation " + zero + std::string(Bloc, 'u') + "uses x;"},
      {"comments longer than a half", "{" + x + " uses} uses (*" + x + " implementation*) implementation"},
      {"a string longer than a half", "'" + x + " uses\r\nuses"},
      {"a word longer than a half", "a" + x + "uses uses"},
      {"a line comment longer than a half", "//" + x + "uses\ruses"},
      {"blanks longer than a half", std::string(70000, ' ') + "uses"},
      {"any bytes", octets},
      {"bytes of Pascal", pascal},
  };
  ScopedTempDir dir;
  for (const auto& c : cas) {
    const std::string fichier = dir.Write("s.pas", c.texte);
    const std::vector<Lu> lus = LitTout(fichier);
    CompareSauts(fichier, lus, Departs(lus.size(), lus.size() / 7), c.nom);
  }
}

// The place of a lexeme is its offset in the text the reader gives: the
// lengths of the lexemes before it, the end of the text last.
TEST(AvanceJusqua, PlacesCountTheTextBeforeTheLexeme) {
  ScopedTempDir dir;
  const std::string texte =
      Remplissage(Bloc - 3) + "{a}'b'//c\r\nuses" + std::string(1, '\0') + "lost" + std::string(Bloc, ' ') + "x";
  const std::vector<Lu> lus = LitTout(dir.Write("p.pas", texte));
  uint64_t place = 0;
  for (const Lu& l : lus) {
    EXPECT_EQ(l.place, place) << l.texte;
    place += l.texte.size();
  }
  // The second block holds 12 bytes before its zero, the third the 17
  // blanks left and "x".
  EXPECT_EQ(lus.back().place, Bloc + 12 + 18) << "the rest of the block after the zero is no text";
}

}  // namespace
}  // namespace quillmap
