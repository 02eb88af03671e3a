// TAnalyseur::AvanceJusqua: the lexemes between two that the scan needs are
// delimited by a scan of the bytes, far cheaper than the automaton.
//
// Between two lexemes of interest, only what can hide a word or end one
// matters: comments of the three kinds and strings, which are passed whole,
// and words, which are compared only when they begin like a word looked
// for. Every other byte is a lexeme of its own, or part of a lexeme of two
// bytes that holds neither a letter nor a byte that opens a comment or a
// string; so the scan may step over them one at a time. The scan works in
// the half of the reader's window where the reader stands, up to the zero
// that ends that half's data, and gives the lexeme that reaches that zero,
// with everything after it up to the seam, to AnalLex: only AnalLex reads on
// into the next block, so the reader's window is exactly what AnalLex alone
// would have made of it.
//
// A stretch of bytes that opens no comment or string, and holds no word
// that begins like one looked for, is passed sixteen bytes at a time.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/conditions.h"
#include "analysis/lexer.h"
#include "analysis/lexer_tables.h"

namespace quillmap {

namespace {

// --- Classes of bytes ------------------------------------------------------

// The readers upper-case a to z only: these tables take the byte as it
// stands in the text.
constexpr unsigned MajusculeAscii(unsigned b) { return (b >= 'a' && b <= 'z') ? b - ('a' - 'A') : b; }

enum Genre : uint8_t { Autre, Zero, Lettre, Accolade, Parenthese, Barre, Apostrophe };

constexpr std::array<uint8_t, 256> Genres = [] {
  std::array<uint8_t, 256> g{};
  for (unsigned b = 0; b < 256; ++b) g[b] = IdentifierStart(MajusculeAscii(b)) ? Lettre : Autre;
  g[0] = Zero;
  g['{'] = Accolade;
  g['('] = Parenthese;
  g['/'] = Barre;
  g['\''] = Apostrophe;
  return g;
}();

// What goes on with a word: letters and digits. The zero is not in it, so a
// run stops at the end of a half's data at the latest.
constexpr std::array<bool, 256> DansUnMot = [] {
  std::array<bool, 256> d{};
  for (unsigned b = 1; b < 256; ++b) d[b] = IdentifierPart(MajusculeAscii(b));
  return d;
}();

constexpr std::array<bool, 256> DebutDeMot = [] {
  std::array<bool, 256> d{};
  for (unsigned b = 1; b < 256; ++b) d[b] = IdentifierStart(MajusculeAscii(b));
  return d;
}();

// --- Sixteen bytes at a time -----------------------------------------------

// The compiler's vector types: SSE2 on x86-64, NEON on ARM, plain registers
// elsewhere, from the same code.
using Octets = unsigned char __attribute__((vector_size(16)));
using Masque = signed char __attribute__((vector_size(16)));

Octets Lit(const unsigned char* p) {
  Octets v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Octets Partout(unsigned char c) { return Octets{} + c; }

// The index of the first lane of m that is set, or 16.
unsigned PremiereVoie(Masque m) {
  uint64_t mots[2];
  std::memcpy(mots, &m, sizeof mots);
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  if (mots[0] != 0) return static_cast<unsigned>(__builtin_ctzll(mots[0])) / 8;
  if (mots[1] != 0) return 8 + static_cast<unsigned>(__builtin_ctzll(mots[1])) / 8;
#else
  if (mots[0] != 0) return static_cast<unsigned>(__builtin_clzll(mots[0])) / 8;
  if (mots[1] != 0) return 8 + static_cast<unsigned>(__builtin_clzll(mots[1])) / 8;
#endif
  return 16;
}

// The beginnings of the words looked for, each letter in every lane.
struct Filtre {
  explicit Filtre(const TMotsCles& mots) : nombre(mots.Nombre()) {
    for (std::size_t m = 0; m < TMotsCles::kPrefixes; ++m) {
      for (std::size_t i = 0; i < TMotsCles::kLongueurPrefixe; ++i) {
        lettres[m][i] = Partout(mots.Prefixes()[m][i]);
        masques[m][i] = Partout(mots.Masques()[m][i]);
      }
    }
  }
  std::size_t nombre;
  Octets lettres[TMotsCles::kPrefixes][TMotsCles::kLongueurPrefixe];
  Octets masques[TMotsCles::kPrefixes][TMotsCles::kLongueurPrefixe];
};

// The first byte at or after q where the scan must look closer: the zero
// ending the half's data, "{", a quote, "(*", "//", or (for N words, N < 0
// for any word) the beginning of one of the first N words of the filter
// whose byte before is no ASCII letter and no "_" (a digit or a byte above
// 127 before it is decided by the caller). q - 1 and the bytes up to 19
// past the zero must be readable; what lies past the zero changes nothing.
template <int N>
const unsigned char* ProchainArret(const unsigned char* q, const Filtre& f) {
  const Octets zero = Partout(0), accolade = Partout('{'), apostrophe = Partout('\''), ouvrante = Partout('(');
  const Octets etoile = Partout('*'), barre = Partout('/'), minuscules = Partout(0x20), a = Partout('a');
  const Octets vingtSix = Partout(26), souligne = Partout('_');
  for (;; q += 16) {
    const Octets b0 = Lit(q);
    const Octets b1 = Lit(q + 1);
    Masque m = (b0 == zero) | (b0 == accolade) | (b0 == apostrophe) | ((b0 == ouvrante) & (b1 == etoile)) |
               ((b0 == barre) & (b1 == barre));
    if constexpr (N != 0) {
      const Octets avant = Lit(q - 1);
      const Masque apresLettre = ((avant | minuscules) - a < vingtSix) | (avant == souligne);
      const Octets l0 = b0 | minuscules;
      Masque debut;
      if constexpr (N < 0) {
        debut = l0 - a < vingtSix;
      } else {
        const Octets l1 = b1 | minuscules;
        const Octets l2 = Lit(q + 2) | minuscules;
        const Octets l3 = Lit(q + 3) | minuscules;
        debut = Masque{};
        for (int w = 0; w < N; ++w) {
          debut |= (l0 == f.lettres[w][0]) & (l1 == f.lettres[w][1]) & ((l2 & f.masques[w][2]) == f.lettres[w][2]) &
                   ((l3 & f.masques[w][3]) == f.lettres[w][3]);
        }
      }
      m |= debut & ~apresLettre;
    }
    const unsigned i = PremiereVoie(m);
    if (i < 16) return q + i;
  }
}

const unsigned char* Arret(const unsigned char* q, const Filtre& f) {
  switch (f.nombre) {
    case 0:
      return ProchainArret<0>(q, f);
    case 1:
      return ProchainArret<1>(q, f);
    case 2:
      return ProchainArret<2>(q, f);
    case 3:
      return ProchainArret<3>(q, f);
    case 4:
      return ProchainArret<4>(q, f);
    default:
      return ProchainArret<-1>(q, f);
  }
}

// The first of the bytes at or after q that is a carriage return, a line
// feed or the zero.
const unsigned char* FinDeLigne(const unsigned char* q) {
  const Octets zero = Partout(0), cr = Partout('\r'), lf = Partout('\n');
  for (;; q += 16) {
    const Octets b = Lit(q);
    const unsigned i = PremiereVoie((b == zero) | (b == cr) | (b == lf));
    if (i < 16) return q + i;
  }
}

// --- Lexemes found in place --------------------------------------------------
//
// Each returns the end of a lexeme that begins before q, as the token
// automaton and TAnalyseur_T finish it, or null when the zero ending the
// half's data comes first. fin is that zero.

const unsigned char* FinDuMot(const unsigned char* q) {
  while (DansUnMot[*q]) ++q;
  return q;
}

// Braces do not nest: the first "}" closes.
const unsigned char* FinAccolade(const unsigned char* q, const unsigned char* fin) {
  const void* f = std::memchr(q, '}', static_cast<std::size_t>(fin - q));
  return f ? static_cast<const unsigned char*>(f) + 1 : nullptr;
}

// q is on the "*" of "(*": the comment closes at the first "*)" whose star
// is not that one.
const unsigned char* FinParentheseEtoile(const unsigned char* q, const unsigned char* fin) {
  const unsigned char* const corps = q + 1;
  for (const unsigned char* r = corps;;) {
    const void* f = std::memchr(r, ')', static_cast<std::size_t>(fin - r));
    if (!f) return nullptr;
    const unsigned char* const fermante = static_cast<const unsigned char*>(f);
    if (fermante > corps && fermante[-1] == '*') return fermante + 1;
    r = fermante + 1;
  }
}

// To the first line end, a carriage return and a line feed together.
const unsigned char* FinDoubleBarre(const unsigned char* q) {
  q = FinDeLigne(q);
  if (*q == 0) return nullptr;
  if (*q++ == '\r' && *q == '\n') ++q;
  return q;
}

// Two quotes stand for one; a line end ends the string and belongs to it.
const unsigned char* FinChaine(const unsigned char* q) {
  for (;;) {
    while (*q != '\'' && *q != '\r' && *q != '\n' && *q != 0) ++q;
    const unsigned char c = *q;
    if (c == 0) return nullptr;
    ++q;
    if (c != '\'' || *q != '\'') return q;
    ++q;
  }
}

// Whether the letter at p begins a lexeme, the bytes from lo to p being
// lexemes that hold no comment and no string, lo the beginning of one: a
// run of letters and digits before p makes p part of a word unless it is
// all digits, each of which is a lexeme of its own.
bool CommenceUnLexeme(const unsigned char* lo, const unsigned char* p) {
  for (const unsigned char* r = p; r > lo && DansUnMot[r[-1]];) {
    --r;
    if (DebutDeMot[*r]) return false;
  }
  return true;
}

bool EstMotCherche(const TMotsCles& mots, const unsigned char* debut, const unsigned char* fin) {
  const auto n = static_cast<std::size_t>(fin - debut);
  return mots.ALongueur(n) && mots.Contient(MotReserve(debut, fin));
}

// Where AnalLex takes over from the scan: at debut, the beginning of a
// lexeme, and lexeme by lexeme for as long as the lexemes begin before
// limite in the same half (at least one).
struct Relais {
  const unsigned char* debut;
  const unsigned char* limite;
};

// The lexemes from lo (the beginning of one) to the zero fin, which hold no
// comment and no string, may end across the seam: AnalLex reads them from
// the beginning of the last line, the one after the last line feed.
Relais JusquALaCouture(const unsigned char* lo, const unsigned char* p, const unsigned char* fin) {
  const void* lf = memrchr(lo, '\n', static_cast<std::size_t>(p - lo));
  return {lf ? static_cast<const unsigned char*>(lf) + 1 : lo, fin};
}

// The scan, from q (the beginning of a lexeme, in the data that the zero fin
// ends), to the first place where AnalLex has to look: a word of mots, a
// directive (with directives), or a lexeme that reaches fin.
Relais Cherche(const unsigned char* q, const unsigned char* fin, const TMotsCles& mots, const Filtre& filtre,
               bool directives) {
  for (;;) {
    // q begins a lexeme.
    const unsigned char* r;
    switch (Genres[*q]) {
      case Zero:
        return {q, fin};
      case Lettre:
        r = FinDuMot(q + 1);
        if (*r != 0 && EstMotCherche(mots, q, r)) return {q, q + 1};
        break;
      case Accolade:
        if (directives && q[1] == '$') return {q, q + 1};
        r = FinAccolade(q + 1, fin);
        break;
      case Parenthese:
        if (q[1] == '*') {
          if (directives && q[2] == '$') return {q, q + 1};
          r = FinParentheseEtoile(q + 1, fin);
        } else {
          r = q + 1;
        }
        break;
      case Barre:
        r = q[1] == '/' ? FinDoubleBarre(q + 2) : q + 1;
        break;
      case Apostrophe:
        r = FinChaine(q + 1);
        break;
      default:
        r = q + 1;
        break;
    }
    // A lexeme followed by the zero may go on in the next block.
    if (r == nullptr || *r == 0) return {q, q + 1};
    q = r;

    // Lexemes without comments or strings from lo on: passed in bulk up to
    // the next place to look at.
    const unsigned char* lo = q;
    for (;;) {
      const unsigned char* const p = Arret(q, filtre);
      if (*p == 0) return JusquALaCouture(lo, p, fin);
      if (Genres[*p] != Lettre || CommenceUnLexeme(lo, p)) {
        q = p;
        break;
      }
      // Inside a word: on after it.
      q = FinDuMot(p + 1);
      if (*q == 0) return JusquALaCouture(lo, p, fin);
      lo = q;
    }
  }
}

}  // namespace

uint8_t TAnalyseur::AvanceJusqua(const TMotsCles& mots, bool directives) {
  const Filtre filtre(mots);
  for (;;) {
    TFileBufLec& lec = *Lecteur;
    const unsigned char* const fin = lec.Texte + lec.Position + lec.Available();
    const Relais relais = Cherche(Suite, fin, mots, filtre, directives);
    Place(relais.debut);
    const unsigned char* const moitie =
        lec.Texte + (relais.debut >= lec.Texte + TFileBufLec::DebutMoitie2 ? TFileBufLec::DebutMoitie2 : 0);
    do {
      const uint8_t code = AnalLex();
      if (code == lxFinTexte || mots.Contient(code) ||
          (directives && code == lxCommentaire && EstDirective(LexemeVu()))) {
        return code;
      }
    } while (Suite >= moitie && Suite < relais.limite);
  }
}

}  // namespace quillmap
