// The lexical analyser over any bytes, placed anywhere around the seam of
// its reading window. Properties:
// - the lexemes, end to end, rebuild the text the reader gives: the file,
//   each 32766-byte block of it cut at its first zero byte;
// - the analyser's in-place way and its general way (the token automaton
//   through the reader, then the keyword automaton over each identifier)
//   give the same codes and the same texts;
// - from the start and from after some lexeme, skips to a set of words
//   (AvanceJusqua, with directives or not) stop on the lexemes AnalLex
//   meets first among them, with their codes, texts and places, and
//   AnalLex after a stop gives what it gives there.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/bufreader.h"
#include "analysis/conditions.h"
#include "analysis/lexer.h"
#include "fuzz_support.h"

namespace quillmap::fuzz {
namespace {

// Inputs longer than this could hold a lexeme longer than half the window,
// whose text the reader drops by design.
constexpr size_t kLongueurMax = 4096;

struct Lexeme {
  uint8_t code;
  std::string texte;
  bool operator==(const Lexeme&) const = default;
};

struct Place {
  uint8_t code;
  std::string texte;
  uint64_t place;
};

std::string Decrit(const std::vector<Lexeme>& lexemes, size_t depuis) {
  std::string out;
  for (size_t i = depuis; i < lexemes.size() && i < depuis + 8; ++i) {
    out += std::to_string(lexemes[i].code) + " '" + Visible(lexemes[i].texte) + "'\n";
  }
  return out;
}

std::vector<Lexeme> EnPlace(const std::string& chemin, size_t borne) {
  std::vector<Lexeme> out;
  TAnalyseur a(chemin);
  for (;;) {
    const uint8_t code = a.AnalLex();
    if (code == lxFinTexte) return out;
    out.push_back({code, a.Lexeme()});
    if (out.size() > borne) Echec("the analyser ends", "more lexemes than bytes");
  }
}

// The general way: the token automaton through the reader; a character that
// begins no lexeme is a lexeme of its own; an identifier is a reserved word
// when the keyword automaton reads it whole.
std::vector<Lexeme> General(const std::string& chemin, size_t borne) {
  std::vector<Lexeme> out;
  TAnalyseur_T t(chemin);
  TAnalyseur_K k("");
  for (;;) {
    uint8_t code = t.AnalLex();
    if (code == lxFinTexte) return out;
    std::string texte = t.Lexeme;
    if (code == lxCaractere) t.Buffer->CutLexeme(1, texte);
    if (code == lxIdentificateur) {
      k.ResetTo(texte.c_str());
      const uint8_t mot = k.AnalLex();
      if (mot >= lxPremierMotReserve && mot <= lxDernierMotReserve && k.Lexeme.size() == texte.size()) code = mot;
    }
    out.push_back({code, texte});
    if (out.size() > borne) Echec("the token automaton ends", "more lexemes than bytes");
  }
}

// Every lexeme with its place, the end of the text last.
std::vector<Place> Places(const std::string& chemin) {
  std::vector<Place> out;
  TAnalyseur a(chemin);
  for (;;) {
    const uint8_t code = a.AnalLex();
    out.push_back({code, a.Lexeme(), a.PlaceLexeme()});
    if (code == lxFinTexte) return out;
  }
}

const TMotsCles kEnsembles[] = {
    {lxUnit, lxUses},
    {lxInterface},
    {lxImplementation, lxUses},
    {},
    {lxIn, lxPremierMotReserve + 18, lxPremierMotReserve + 48, lxPremierMotReserve + 8, lxPremierMotReserve + 60},
};

bool Arrete(const Place& p, const TMotsCles& mots, bool directives) {
  return p.code == lxFinTexte || mots.Contient(p.code) ||
         (directives && p.code == lxCommentaire && EstDirective(p.texte));
}

void CompareSauts(const std::string& chemin, const std::vector<Place>& lus, std::size_t depart) {
  for (const TMotsCles& mots : kEnsembles) {
    for (const bool directives : {false, true}) {
      TAnalyseur a(chemin);
      for (std::size_t i = 0; i < depart; ++i) a.AnalLex();
      for (std::size_t i = depart;; ++i) {
        while (!Arrete(lus[i], mots, directives)) ++i;
        const uint8_t code = a.AvanceJusqua(mots, directives);
        if (code != lus[i].code || a.Lexeme() != lus[i].texte || a.PlaceLexeme() != lus[i].place) {
          Echec("a skip stops where AnalLex meets the word",
                "from lexeme " + std::to_string(depart) + ", lexeme " + std::to_string(i) + ": expected " +
                    std::to_string(lus[i].code) + " '" + Visible(lus[i].texte) + "' at " +
                    std::to_string(lus[i].place) + ", got " + std::to_string(code) + " '" + Visible(a.Lexeme()) +
                    "' at " + std::to_string(a.PlaceLexeme()));
        }
        if (code == lxFinTexte) break;
        // One lexeme read as it comes, then the next skip.
        ++i;
        const uint8_t suivant = a.AnalLex();
        if (suivant != lus[i].code || a.Lexeme() != lus[i].texte) {
          Echec("AnalLex after a stop", "lexeme " + std::to_string(i) + ": expected '" + Visible(lus[i].texte) +
                                            "', got '" + Visible(a.Lexeme()) + "'");
        }
        if (suivant == lxFinTexte) break;
      }
    }
  }
}

std::string TexteLu(const std::string& fichier) {
  std::string lu;
  for (size_t bloc = 0; bloc < fichier.size(); bloc += TFileBufLec::TailleBloc) {
    std::string morceau = fichier.substr(bloc, TFileBufLec::TailleBloc);
    lu += morceau.substr(0, morceau.find('\0'));
  }
  return lu;
}

}  // namespace
}  // namespace quillmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmap;
  using namespace quillmap::fuzz;
  static DossierDeTravail dossier;
  if (size == 0) return 0;
  // The first byte chooses where the input lies: at the start of the file,
  // or across the seam between the window's halves, after lines of one
  // identifier each (few lexemes, none long).
  const unsigned choix = data[0];
  std::string corps(reinterpret_cast<const char*>(data) + 1, std::min(size - 1, kLongueurMax));
  std::string fichier;
  if (choix % 2 == 1) {
    const size_t avant = TFileBufLec::TailleBloc - (choix * 31 + corps.size()) % (corps.size() + 1);
    const std::string ligne = std::string(62, 'x') + "\r\n";
    while (fichier.size() + ligne.size() <= avant) fichier += ligne;
    fichier.append(avant - fichier.size(), ' ');
  }
  fichier += corps;
  const std::string chemin = dossier.Chemin() + "/input.pas";
  dossier.Ecrit("input.pas", fichier);

  const size_t borne = fichier.size() + 1;
  const std::vector<Lexeme> en_place = EnPlace(chemin, borne);
  const std::vector<Lexeme> general = General(chemin, borne);

  std::string refait;
  for (const Lexeme& l : en_place) refait += l.texte;
  const std::string attendu = TexteLu(fichier);
  if (refait != attendu) {
    size_t i = 0;
    while (i < refait.size() && i < attendu.size() && refait[i] == attendu[i]) ++i;
    Echec("the lexemes rebuild the text", "they differ at byte " + std::to_string(i) + " of " +
                                              std::to_string(attendu.size()) + ": read '" +
                                              Visible(attendu.substr(i, 40)) + "', rebuilt '" +
                                              Visible(refait.substr(i, 40)) + "'");
  }
  if (en_place != general) {
    size_t i = 0;
    while (i < en_place.size() && i < general.size() && en_place[i] == general[i]) ++i;
    Echec("both ways give the same lexemes", "lexeme " + std::to_string(i) + " in place:\n" + Decrit(en_place, i) +
                                                  "the general way:\n" + Decrit(general, i));
  }

  const std::vector<Place> lus = Places(chemin);
  CompareSauts(chemin, lus, 0);
  // And from a lexeme the first byte chooses, near the seam when the input
  // lies across it.
  std::size_t depart = (choix / 2) % lus.size();
  if (choix % 2 == 1) {
    depart = 0;
    while (depart + 1 < lus.size() && lus[depart + 1].place + 8 < TFileBufLec::TailleBloc) ++depart;
    depart = std::min(lus.size() - 1, depart + (choix / 2) % 8);
  }
  CompareSauts(chemin, lus, depart);
  return 0;
}
