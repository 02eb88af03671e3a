#include "analysis/bufreader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/hooks.h"

namespace quillmap {

namespace {

constexpr std::size_t TailleFenetre = 2 * TFileBufLec::TailleBloc + 2;
constexpr std::size_t TailleAllouee = TailleFenetre + TFileBufLec::MargeFenetre;

// Read-ahead buffers left by the readers that ended, for the next ones: a
// load reads its sources one after the other, and fresh memory would cost
// each its page faults.
thread_local std::vector<std::unique_ptr<unsigned char[]>> AvancesLibres;
constexpr std::size_t AvancesGardees = 4;

}  // namespace

TBufLec::~TBufLec() = default;

int TBufLec::Suivant() { return 0; }

void TBufLec::Reset() {
  DernierBloc = false;
  Debut = 0;
  Position = 0;
}

// ---------------------------------------------------------------------------

TFileBufLec::TFileBufLec(const std::string& NomFichier, std::string* copie)
    : NomFichier(NomFichier), copie_(copie) {
  Alloue();
  Ouvre();
  try {
    Initialise();
  } catch (...) {
    ::close(FichierSource);
    throw;
  }
}

TFileBufLec::TFileBufLec(const std::string& NomFichier, std::shared_ptr<const std::string> contenu)
    : NomFichier(NomFichier), contenu_(std::move(contenu)) {
  Alloue();
  Initialise();
}

void TFileBufLec::Alloue() {
  BlocMemoire.reset(new (std::nothrow) unsigned char[TailleAllouee]);
  if (!BlocMemoire) ErreurFatale("Insufficient memory to create a buffer for " + NomFichier);
  std::memset(BlocMemoire.get() + TailleFenetre, 0, MargeFenetre);
  Texte = BlocMemoire.get();
}

TFileBufLec::~TFileBufLec() {
  if (FichierSource >= 0) ::close(FichierSource);
  if (avance_ && AvancesLibres.size() < AvancesGardees) AvancesLibres.push_back(std::move(avance_));
}

// Read-only, so that a source that is write-protected, or held open by the
// editor, can still be read. Only a regular file is a source: a pipe would
// hold the open (or the read) until someone writes to it, and a device such
// as /dev/zero never ends, so an in clause naming one would hang the load.
// The open does not wait for a pipe's writer; the check comes before any read.
// O_NONBLOCK stays set: it changes nothing for a regular file, whose reads
// never wait, and clearing it would cost every source two more calls.
void TFileBufLec::Ouvre() {
  do {
    FichierSource = ::open(NomFichier.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  } while (FichierSource < 0 && errno == EINTR);
  if (FichierSource < 0) throw IoError(SystemErrorMessage("Cannot open", NomFichier, errno));
  struct stat etat;
  if (::fstat(FichierSource, &etat) != 0 || !S_ISREG(etat.st_mode)) {
    ::close(FichierSource);
    FichierSource = -1;
    throw IoError("Cannot open " + NomFichier + ": not a regular file");
  }
  taille_ = static_cast<uint64_t>(etat.st_size);
  lus_ = 0;
  avanceDebut_ = avanceFin_ = 0;
}

// Both halves empty, the second counted as the one read last, so that the
// first block goes into the first half.
void TFileBufLec::Initialise() {
  TBufLec::Reset();
  BlocMemoire[0] = 0;
  BlocMemoire[DebutMoitie2] = 0;
  Fin[0] = 0;
  Fin[1] = DebutMoitie2;
  Avant[0] = Avant[1] = 0;
  Recente = 1;
  Perdus = 0;
  GetMoitie1();
}

void TFileBufLec::Reset() {
  if (contenu_) {
    lu_ = 0;
  } else {
    ::close(FichierSource);
    FichierSource = -1;
    if (copie_) copie_->clear();
    Ouvre();
  }
  Initialise();
}

void TFileBufLec::GetMoitie1() {
  if (!DernierBloc) Charge(0);
}

void TFileBufLec::GetMoitie2() {
  if (!DernierBloc) Charge(1);
}

// Up to one block, however the system splits the reads: only a short count
// at the end of the file marks the last block. The first block is read
// straight into the window. Past it, a file with more left than one block
// is read ahead, several blocks in one call, and the blocks are taken from
// there: the halves can only be filled one at a time (the other is still
// being read), and a source of 300 KB would otherwise cost ten reads.
std::size_t TFileBufLec::Lit(unsigned char* dest) {
  if (contenu_) {
    const std::size_t n = std::min<std::size_t>(TailleBloc, contenu_->size() - lu_);
    std::memcpy(dest, contenu_->data() + lu_, n);
    lu_ += n;
    return n;
  }
  std::size_t lus = 0;
  while (lus < TailleBloc) {
    if (avanceDebut_ < avanceFin_) {
      const std::size_t n = std::min<std::size_t>(TailleBloc - lus, avanceFin_ - avanceDebut_);
      std::memcpy(dest + lus, avance_.get() + avanceDebut_, n);
      avanceDebut_ += n;
      lus += n;
      continue;
    }
    // Read up to the size the file had when it was opened: asking once more
    // would only hear that it ends there (one call less for every source).
    if (lus_ == taille_ && lus_ > 0) break;
    const uint64_t reste = taille_ - std::min(lus_, taille_);
    const bool enAvance = lus_ > 0 && reste > TailleBloc - lus;
    if (enAvance && !avance_ && !AvancesLibres.empty()) {
      avance_ = std::move(AvancesLibres.back());
      AvancesLibres.pop_back();
    }
    if (enAvance && !avance_) {
      avance_.reset(new (std::nothrow) unsigned char[TailleAvance]);
      if (!avance_) ErreurFatale("Insufficient memory to create a buffer for " + NomFichier);
    }
    unsigned char* const cible = enAvance ? avance_.get() : dest + lus;
    const std::size_t demande =
        enAvance ? static_cast<std::size_t>(std::min<uint64_t>(reste, TailleAvance)) : TailleBloc - lus;
    const ssize_t n = ::read(FichierSource, cible, demande);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw IoError(SystemErrorMessage("Cannot read", NomFichier, errno));
    }
    if (n == 0) break;
    lus_ += static_cast<uint64_t>(n);
    if (enAvance) {
      avanceDebut_ = 0;
      avanceFin_ = static_cast<std::size_t>(n);
    } else {
      lus += static_cast<std::size_t>(n);
    }
  }
  if (copie_) copie_->append(reinterpret_cast<const char*>(dest), lus);
  return lus;
}

void TFileBufLec::Charge(int moitie) {
  Debut = Normalise(Debut);
  if (Moitie(Debut) == moitie && moitie != Recente) {
    Perdus += Fin[moitie] - Debut;
    Debut = DebutDe(Recente);
  }
  unsigned char* dest = BlocMemoire.get() + DebutDe(moitie);
  const uint64_t avant = Avant[Recente] + (Fin[Recente] - DebutDe(Recente));
  const std::size_t lus = Lit(dest);
  DernierBloc = lus < TailleBloc;
  const void* zero = std::memchr(dest, 0, lus);
  const std::size_t taille = zero ? static_cast<const unsigned char*>(zero) - dest : lus;
  dest[taille] = 0;
  Fin[moitie] = static_cast<uint16_t>(DebutDe(moitie) + taille);
  Avant[moitie] = avant;
  Recente = moitie;
  Position = DebutDe(moitie);
  Debut = Normalise(Debut);
}

bool TFileBufLec::NextHalf() {
  while (Texte[Position] == 0) {
    const int m = Moitie(Position);
    if (m != Recente) {
      Position = DebutDe(Recente);
    } else if (DernierBloc) {
      return false;
    } else {
      Charge(1 - m);
    }
  }
  return true;
}

void TFileBufLec::UndoSuivant() {
  if (Position == Debut) return;
  const int m = Moitie(Position);
  if (Position != DebutDe(m)) {
    --Position;
    return;
  }
  // At the start of a half, with the lexeme begun before it: the character
  // before is the last of the other half (which cannot be empty then; the
  // test only keeps a misuse from leaving the window).
  const int autre = 1 - m;
  if (Fin[autre] != DebutDe(autre)) Position = Fin[autre] - 1;
}

void TFileBufLec::GetLexeme(uint16_t Len, std::string& S) { CutLexeme(Len, S); }

// The lexeme lies on both sides of a seam, or its beginning is lost: only
// its length is known, of which Perdus characters have left the window.
void TFileBufLec::CutLexemeAcrossSeam(std::size_t Len, std::string& S) {
  const bool perdu = Perdus > 0;
  if (perdu) {
    Len = Len > Perdus ? Len - Perdus : 0;
    Perdus = 0;
  }
  S.clear();
  uint16_t p = Debut;
  int m = Moitie(p);
  const char* texte = reinterpret_cast<const char*>(Texte);
  while (Len > 0) {
    if (p == Fin[m]) {
      if (m == Recente) break;
      m = Recente;
      p = DebutDe(m);
      continue;
    }
    const std::size_t pris = std::min<std::size_t>(Len, Fin[m] - p);
    if (!perdu) S.append(texte + p, pris);
    p = static_cast<uint16_t>(p + pris);
    Len -= pris;
  }
  Debut = Normalise(p);
  Position = Debut;
}

// ---------------------------------------------------------------------------

const unsigned char TMemoryBufLec::TexteVide[1] = {0};

TMemoryBufLec::TMemoryBufLec(const char* texte) { ResetTo(texte); }

}  // namespace quillmap
