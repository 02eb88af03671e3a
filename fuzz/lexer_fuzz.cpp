// The lexical analyser over any bytes, placed anywhere around the seam of
// its reading window. Properties:
// - the lexemes, end to end, rebuild the text the reader gives: the file,
//   each 32766-byte block of it cut at its first zero byte;
// - the analyser's in-place way and its general way (the token automaton
//   through the reader, then the keyword automaton over each identifier)
//   give the same codes and the same texts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/bufreader.h"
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
  return 0;
}
