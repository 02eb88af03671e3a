#include "analysis/bufreader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/encoding.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::ScopedTempDir;

constexpr std::size_t Bloc = TFileBufLec::TailleBloc;

// Everything Suivant delivers up to the end of the text.
std::string LitTout(TBufLec& lec) {
  std::string s;
  while (const int c = lec.Suivant()) s += static_cast<char>(c);
  return s;
}

// n bytes, none of them zero, every other byte value included, so that the
// place and the case of each byte show in what is read.
std::string Octets(std::size_t n, uint32_t graine = 1) {
  std::string s(n, ' ');
  for (char& c : s) {
    graine = graine * 1103515245u + 12345u;
    c = static_cast<char>(1 + (graine >> 16) % 255);
  }
  return s;
}

TEST(TFileBufLec, EmptyFileEndsAtOnceAndForever) {
  ScopedTempDir dir;
  TFileBufLec lec(dir.Write("vide.pas", ""));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lec.Suivant(), 0);
  EXPECT_TRUE(lec.DernierBloc);
}

TEST(TFileBufLec, CannotOpenNamesTheFile) {
  ScopedTempDir dir;
  const std::string absent = dir.path() + "/absent.pas";
  try {
    TFileBufLec lec(absent);
    FAIL() << "no IoError";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(absent), std::string::npos) << e.what();
  }
  EXPECT_THROW(TFileBufLec{dir.path()}, IoError);  // a folder opens but cannot be read
}

TEST(TFileBufLec, UpperCasesOnlyAToZ) {
  ScopedTempDir dir;
  TFileBufLec lec(dir.Write("u.pas", "azAZ`{\xE9\xC9\xFF_"));
  EXPECT_EQ(LitTout(lec), "AZAZ`{\xE9\xC9\xFF_");
}

class TailleFichier : public ::testing::TestWithParam<std::size_t> {};

// Every size around the ends of the two halves and the wrap back to the
// first half: each byte once, in order, then zero, whatever is cut and undone
// on the way.
TEST_P(TailleFichier, ReadsEveryByteOnceAcrossSeams) {
  ScopedTempDir dir;
  const std::string texte = Octets(GetParam());
  const std::string fichier = dir.Write("f.pas", texte);
  {
    TFileBufLec lec(fichier);
    EXPECT_EQ(LitTout(lec), MajusculesAscii(texte));
    EXPECT_EQ(lec.Suivant(), 0);
    EXPECT_TRUE(lec.DernierBloc);
  }
  // Lexemes of changing lengths, each read, undone, read again and stepped
  // back by one before it is cut: the pieces rebuild the file as written.
  TFileBufLec lec(fichier);
  std::string coupe, piece;
  for (std::size_t longueur = 1; coupe.size() < texte.size(); longueur = longueur % 97 + 1) {
    const std::size_t n = std::min(longueur, texte.size() - coupe.size());
    std::string lu;
    for (std::size_t i = 0; i < n; ++i) lu += static_cast<char>(lec.Suivant());
    lec.Undo();
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(lec.Suivant(), static_cast<unsigned char>(lu[i]));
    lec.UndoSuivant();
    ASSERT_EQ(lec.Suivant(), static_cast<unsigned char>(lu.back()));
    lec.GetLexeme(static_cast<uint16_t>(n), piece);
    ASSERT_EQ(piece, texte.substr(coupe.size(), n)) << "at " << coupe.size();
    coupe += piece;
  }
  EXPECT_EQ(lec.Suivant(), 0);
}

INSTANTIATE_TEST_SUITE_P(Seams, TailleFichier,
                         ::testing::Values(1, Bloc - 1, Bloc, Bloc + 1, 2 * Bloc - 1, 2 * Bloc, 2 * Bloc + 1,
                                           3 * Bloc + 5, 100000, 5 * Bloc, 5 * Bloc + 1, 9 * Bloc + 3,
                                           300001));

TEST(TFileBufLec, FullFirstHalfThenEmptySecondHalf) {
  ScopedTempDir dir;
  TFileBufLec lec(dir.Write("f.pas", std::string(Bloc, 'x')));
  EXPECT_FALSE(lec.DernierBloc);
  for (std::size_t i = 0; i < Bloc; ++i) ASSERT_EQ(lec.Suivant(), 'X');
  EXPECT_EQ(lec.Suivant(), 0);
  EXPECT_TRUE(lec.DernierBloc);
}

TEST(TFileBufLec, ByteAfterAFullHalfComesFromTheSecondHalf) {
  ScopedTempDir dir;
  TFileBufLec lec(dir.Write("f.pas", std::string(Bloc, 'x') + "y"));
  for (std::size_t i = 0; i < Bloc; ++i) ASSERT_EQ(lec.Suivant(), 'X');
  EXPECT_EQ(lec.Suivant(), 'Y');
  EXPECT_EQ(lec.Position, TFileBufLec::DebutMoitie2 + 1);
  EXPECT_EQ(lec.Suivant(), 0);
}

// A zero byte ends its block early: the rest of the block is skipped. A
// block that begins with a zero is empty, and reading goes on after it.
TEST(TFileBufLec, ZeroByteEndsItsBlock) {
  ScopedTempDir dir;
  {
    TFileBufLec lec(dir.Write("court.pas", std::string("ab\0cd", 5)));
    EXPECT_EQ(LitTout(lec), "AB");
  }
  // The last one in a block that came with others in one read.
  std::string texte = Octets(7 * Bloc);
  texte[100] = 0;
  texte[Bloc] = 0;
  texte[5 * Bloc + 3] = 0;
  TFileBufLec lec(dir.Write("long.pas", texte));
  EXPECT_EQ(LitTout(lec), MajusculesAscii(texte.substr(0, 100) + texte.substr(2 * Bloc, 3 * Bloc + 3) +
                                          texte.substr(6 * Bloc)));
}

TEST(TFileBufLec, UndoAndUndoSuivantStopAtDebut) {
  ScopedTempDir dir;
  TFileBufLec lec(dir.Write("f.pas", "abcdef"));
  lec.Suivant();
  lec.Suivant();
  std::string s;
  lec.GetLexeme(2, s);
  EXPECT_EQ(s, "ab");
  lec.UndoSuivant();
  EXPECT_EQ(lec.Suivant(), 'C');
  lec.GetLexeme(0, s);
  EXPECT_EQ(s, "");
  EXPECT_EQ(lec.Debut, 2);
  EXPECT_EQ(lec.Position, 2);
  EXPECT_EQ(lec.Suivant(), 'C');
}

// The lexeme after one that ends at a seam begins in the other half: stepping
// back never goes before it.
TEST(TFileBufLec, LexemeBeginningAtASeam) {
  ScopedTempDir dir;
  const std::string texte = Octets(3 * Bloc);
  TFileBufLec lec(dir.Write("f.pas", texte));
  std::string s;
  for (const std::size_t seam : {Bloc, 2 * Bloc}) {
    for (std::size_t i = 0; i <= Bloc; ++i) lec.Suivant();
    lec.Undo();
    lec.CutLexeme(Bloc, s);
    ASSERT_EQ(s, texte.substr(seam - Bloc, Bloc));
    lec.Suivant();
    lec.UndoSuivant();
    lec.UndoSuivant();
    EXPECT_EQ(lec.Suivant(), MajusculesAscii(texte.substr(seam, 1))[0] & 0xFF) << seam;
    lec.Undo();
  }
}

// A lexeme longer than a half loses its text, not its place.
TEST(TFileBufLec, OverlongLexemeKeepsThePositionAfterIt) {
  ScopedTempDir dir;
  const std::string texte = Octets(200000, 7);
  TFileBufLec lec(dir.Write("f.pas", texte));
  std::string s;
  lec.Suivant();
  lec.GetLexeme(1, s);
  for (std::size_t i = 0; i < 150000; ++i) lec.Suivant();
  lec.CutLexeme(150000, s);
  EXPECT_EQ(s, "");
  for (int i = 0; i < 3; ++i) lec.Suivant();
  lec.GetLexeme(3, s);
  EXPECT_EQ(s, texte.substr(150001, 3));
  EXPECT_EQ(LitTout(lec), MajusculesAscii(texte.substr(150004)));
}

// A reader keeps the bytes it reads when asked, and a reader on those bytes
// reads them as the file: the same blocks (the zeros that end them
// included), the same lexemes cut, the same places in the text.
TEST(TFileBufLec, ReadsAFileKeptInMemoryAsTheFile) {
  ScopedTempDir dir;
  std::string texte = Octets(3 * Bloc + 77, 3);
  texte[500] = 0;
  texte[Bloc + 1] = 0;
  const std::string fichier = dir.Write("f.pas", texte);
  std::string copie;
  std::string lu;
  {
    TFileBufLec lec(fichier, &copie);
    lu = LitTout(lec);
    EXPECT_TRUE(lec.DernierBloc);
  }
  EXPECT_EQ(copie, texte);
  auto contenu = std::make_shared<const std::string>(copie);
  TFileBufLec enMemoire("f.pas", contenu);
  EXPECT_EQ(LitTout(enMemoire), lu);
  // Lexemes cut across a seam and the places of both readers.
  TFileBufLec a(fichier), b("f.pas", contenu);
  std::string sa, sb;
  for (const std::size_t n : {std::size_t{400}, std::size_t{30000}, std::size_t{40000}, std::size_t{7}}) {
    for (std::size_t i = 0; i < n; ++i) {
      a.Suivant();
      b.Suivant();
    }
    a.CutLexeme(n, sa);
    b.CutLexeme(n, sb);
    EXPECT_EQ(sa, sb) << n;
    EXPECT_EQ(a.PlaceDansTexte(a.Position), b.PlaceDansTexte(b.Position)) << n;
  }
  b.Reset();
  EXPECT_EQ(LitTout(b), lu) << "read again from its beginning";
}

TEST(TFileBufLec, ResetReadsAgainFromTheBeginning) {
  ScopedTempDir dir;
  for (const std::size_t taille : {std::size_t{50000}, 12 * Bloc}) {
    const std::string texte = Octets(taille);
    TFileBufLec lec(dir.Write("f.pas", texte));
    // Into the second block, and into blocks read ahead with it.
    for (std::size_t lu = 0; lu < taille - 10000; ++lu) lec.Suivant();
    lec.Reset();
    EXPECT_EQ(LitTout(lec), MajusculesAscii(texte)) << taille;
  }
}

// A file that grows while it is read is read to the size it had when it
// was opened; one that shrinks, to where it ends.
TEST(TFileBufLec, ReadsToTheSizeTheFileHadWhenOpened) {
  ScopedTempDir dir;
  const std::string texte = Octets(6 * Bloc + 9);
  const std::string fichier = dir.Write("f.pas", texte);
  {
    TFileBufLec lec(fichier);
    std::ofstream(fichier, std::ios::binary | std::ios::app) << std::string(3 * Bloc, 'z');
    EXPECT_EQ(LitTout(lec), MajusculesAscii(texte));
  }
  dir.Write("f.pas", texte);
  TFileBufLec lec(fichier);
  ASSERT_EQ(::truncate(fichier.c_str(), off_t(2 * Bloc + 1)), 0);
  EXPECT_EQ(LitTout(lec), MajusculesAscii(texte.substr(0, 2 * Bloc + 1)));
}

TEST(TMemoryBufLec, EmptyTextEndsAtOnceAndForever) {
  TMemoryBufLec lec("");
  EXPECT_EQ(lec.Suivant(), 0);
  EXPECT_EQ(lec.Suivant(), 0);
  lec.ResetTo(nullptr);
  EXPECT_EQ(lec.Suivant(), 0);
}

TEST(TMemoryBufLec, ReadsUpperCasedAndCutsAsWritten) {
  TMemoryBufLec lec("ab\xE9z");
  EXPECT_EQ(lec.Suivant(), 'A');
  EXPECT_EQ(lec.Suivant(), 'B');
  lec.UndoSuivant();
  std::string s;
  lec.GetLexeme(1, s);
  EXPECT_EQ(s, "a");
  EXPECT_EQ(LitTout(lec), "B\xE9Z");
  EXPECT_EQ(lec.Position, 4);
  lec.Undo();
  lec.GetLexeme(3, s);
  EXPECT_EQ(s, "b\xE9z");
  lec.ResetTo("x");
  EXPECT_EQ(LitTout(lec), "X");
}

}  // namespace
}  // namespace quillmap
