#pragma once
// Character readers of the lexical analyser. A reader hands the text out one
// character at a time, upper-cased by the ASCII rule (only a to z change) so
// that the analyser matches without regard to case; it lets the analyser step
// back within the lexeme being recognised, and cuts that lexeme out exactly as
// it is written, so that names keep their case.
//
// A client calls Suivant as often as recognition needs, optionally UndoSuivant
// or Undo, then exactly one GetLexeme with the length of the lexeme it
// recognised; the next lexeme begins right after it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace quillmap {

// The ASCII upper case of every byte, by table: sources mix cases at random,
// which a comparison would keep mispredicting.
inline constexpr std::array<unsigned char, 256> MajusculesLecteur = [] {
  std::array<unsigned char, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
  return t;
}();

// The common state and the undo and cutting operations over a linear text.
// On its own it reads an empty text.
class TBufLec {
 public:
  TBufLec() = default;
  TBufLec(const TBufLec&) = delete;
  TBufLec& operator=(const TBufLec&) = delete;
  virtual ~TBufLec();

  // The next character (0 to 255, a to z upper-cased, every other byte as it
  // is); Position moves on by one. At the end of the text: 0, and Position
  // stays where it is.
  virtual int Suivant();
  // Steps Position back by one character, never before Debut.
  virtual void UndoSuivant() {
    if (Position != Debut) --Position;
  }
  // Position back to Debut: what was read since the lexeme began is read again.
  virtual void Undo() { Position = Debut; }
  // Clears DernierBloc; Debut and Position to 0.
  virtual void Reset();
  // S receives the Len characters that start at Debut, as they are written
  // (not upper-cased); they must all have been read. Debut moves past them and
  // Position to Debut. Len 0 gives an empty S and amounts to Undo.
  virtual void GetLexeme(uint16_t Len, std::string& S) {
    Copie(S, Texte + Debut, Len);
    Debut = static_cast<uint16_t>(Debut + Len);
    Position = Debut;
  }

  const unsigned char* Texte = nullptr;  // the characters read; not owned
  uint16_t Debut = 0;                    // first character of the current lexeme
  uint16_t Position = 0;                 // next character Suivant delivers
  bool DernierBloc = false;              // file reader: the file's last block is in

 protected:
  static int Majuscule(unsigned char c) { return MajusculesLecteur[c]; }
  // S = the n characters at p. Clearing then appending reuses S's capacity
  // through the string's lightest path: one lexeme is cut per call.
  static void Copie(std::string& S, const unsigned char* p, std::size_t n) {
    S.clear();
    S.append(reinterpret_cast<const char*>(p), n);
  }
};

// Reads a Pascal source file through one fixed window of 65534 bytes: two
// halves of up to 32766 bytes, each followed by a zero, refilled alternately
// with the file's next block. Files of any length are read with 16-bit
// positions.
//
// A zero byte in the window ends its half's data: a zero byte inside the file
// therefore ends its block early, the rest of that block is skipped and
// reading goes on with the next block. The end of the text is the end of the
// last block.
//
// Seams: the reader remembers which half holds the block read last. Reading
// on from the older half, after an Undo or UndoSuivant has gone back across a
// seam, continues into the half already loaded; a lexeme that lies on both
// sides of a seam is cut whole. A lexeme whose beginning had to make room for
// the file's next block (one longer than a half, or one spread over three
// blocks by zero bytes) loses its text: GetLexeme gives it as an empty string,
// but Debut and Position still move right after it.
//
// Past the window lie MargeFenetre more bytes, never part of the text, so that
// a scan may read a few bytes beyond the zero that ends a half's data and
// find the zero among them (see TAnalyseur::AvanceJusqua).
//
// The file stays open from construction to destruction; the reader cannot be
// copied. A reader may also read the bytes of a file kept in memory, which
// it reads exactly as the file.
class TFileBufLec final : public TBufLec {
 public:
  static constexpr uint16_t TailleBloc = 32766;
  static constexpr uint16_t DebutMoitie2 = TailleBloc + 1;
  static constexpr std::size_t MargeFenetre = 64;

  // Opens the file read-only and loads its first block. Throws IoError naming
  // the file and the system's reason when it cannot be opened or read; reports
  // "Insufficient memory to create a buffer for <file>" through ErreurFatale
  // when the window cannot be allocated. With copie, every byte read from
  // the file is appended to *copie, which must outlive the reader: once the
  // last block is in, it holds the whole file.
  explicit TFileBufLec(const std::string& NomFichier, std::string* copie = nullptr);
  // Reads contenu, the bytes of a file read before, exactly as the file
  // itself would be read: the same blocks, the same zeros. Never fails.
  TFileBufLec(const std::string& NomFichier, std::shared_ptr<const std::string> contenu);
  ~TFileBufLec() override;

  int Suivant() override {
    if (Texte[Position] == 0 && !NextHalf()) return 0;
    return Majuscule(Texte[Position++]);
  }
  void UndoSuivant() override;
  // Reopens the file and reads it again from its beginning. Throws IoError.
  void Reset() override;
  void GetLexeme(uint16_t Len, std::string& S) override;

  // Load the file's next block into the first (second) half and put Position
  // at its start; nothing once DernierBloc is set. Suivant calls them, in
  // turn, when the data of the block read last is used up. Throw IoError.
  void GetMoitie1();
  void GetMoitie2();

  // For the analyser, which reads comments, strings and blanks in bulk.
  // GetLexeme for any length: a lexeme may be longer than 16 bits can count.
  void CutLexeme(std::size_t Len, std::string& S) {
    const unsigned char* lexeme = Texte + Debut;
    if (CutLexemeEnPlace(Len)) {
      Copie(S, lexeme, Len);
    } else {
      CutLexemeAcrossSeam(Len, S);
    }
  }
  // CutLexeme without the copy, for a lexeme that lies whole in one half:
  // its text stays at Texte + Debut (Debut as it was before the call) until
  // the window is next refilled. False, with nothing done, for any other
  // lexeme, which CutLexeme then cuts.
  bool CutLexemeEnPlace(std::size_t Len) {
    if (Perdus != 0 || Debut + Len > Fin[Moitie(Debut)]) return false;
    Debut = Normalise(static_cast<uint16_t>(Debut + Len));
    Position = Debut;
    return true;
  }
  // Unread characters that follow Position in the same half, up to the zero
  // that ends its data; they lie at Texte + Position onwards.
  std::size_t Available() const { return Fin[Moitie(Position)] - Position; }
  // Moves Position on by n <= Available() characters.
  void Advance(std::size_t n) { Position = static_cast<uint16_t>(Position + n); }
  // With no character Available, moves Position to the next character of the
  // text, in the other half, loading the next block when it is not loaded
  // yet. False at the end of the text. Throws IoError.
  bool NextHalf();
  // The place in the text (the file's blocks, each cut at its first zero,
  // end to end; from 0) of the window's index p, which must lie in the data
  // of one of the two blocks loaded, or on the zero ending it.
  uint64_t PlaceDansTexte(uint16_t p) const {
    const int m = Moitie(p);
    return Avant[m] + (p - DebutDe(m));
  }

 private:
  static int Moitie(uint16_t p) { return p >= DebutMoitie2 ? 1 : 0; }
  static uint16_t DebutDe(int moitie) { return moitie ? DebutMoitie2 : 0; }
  // The end of the older half's data and the start of the recent half are
  // the same place in the text; Debut is kept at the latter, so that it is
  // never taken for part of a half about to be overwritten.
  uint16_t Normalise(uint16_t p) const {
    const int m = Moitie(p);
    return (m != Recente && p == Fin[m]) ? DebutDe(Recente) : p;
  }
  void CutLexemeAcrossSeam(std::size_t Len, std::string& S);
  void Alloue();
  void Ouvre();
  void Initialise();
  void Charge(int moitie);
  std::size_t Lit(unsigned char* dest);

  std::string NomFichier;
  int FichierSource = -1;
  std::shared_ptr<const std::string> contenu_;  // read from memory instead of the file
  std::size_t lu_ = 0;                          // the bytes of contenu_ read so far
  uint64_t taille_ = 0;                         // the file's size when it was opened
  uint64_t lus_ = 0;                            // the bytes read from the file since
  // Blocks read ahead (see Lit), made at the first need: most sources end
  // within their first block.
  static constexpr std::size_t TailleAvance = 4 * std::size_t(TailleBloc);
  std::unique_ptr<unsigned char[]> avance_;
  std::size_t avanceDebut_ = 0, avanceFin_ = 0;
  std::string* copie_ = nullptr;
  std::unique_ptr<unsigned char[]> BlocMemoire;
  uint16_t Fin[2] = {0, DebutMoitie2};  // index of the zero ending each half's data
  uint64_t Avant[2] = {0, 0};           // the characters of the text before each half's block
  int Recente = 1;                      // the half holding the block read last
  std::size_t Perdus = 0;               // characters of the current lexeme no longer in the window
};

// Reads a zero-terminated text owned by the caller, which must stay alive and
// unchanged while it is read. Positions are 16-bit: the text ends at its zero
// or at its 65535th character, whichever comes first. A null pointer reads as
// an empty text.
class TMemoryBufLec final : public TBufLec {
 public:
  explicit TMemoryBufLec(const char* texte);

  int Suivant() override {
    const unsigned char c = Texte[Position];
    if (c == 0 || Position == UINT16_MAX) return 0;
    ++Position;
    return Majuscule(c);
  }
  // Points the reader at texte and starts again at its beginning.
  void ResetTo(const char* texte) {
    Texte = texte ? reinterpret_cast<const unsigned char*>(texte) : TexteVide;
    TBufLec::Reset();
  }

 private:
  static const unsigned char TexteVide[1];
};

}  // namespace quillmap
