// The analyser that evaluates the directives, over any bytes: two units and
// three include files, the input holding A.pas, then each further file after
// a line "%%" (B.pas, a.inc, b.inc, c.inc, in that order), read from the
// symbols of Free Pascal on Linux, with those the first byte chooses.
// Properties:
// - in each unit, skips to a set of words (AvanceJusqua) stop on the
//   lexemes AnalLex meets first among them, with the same texts, and the
//   context hears the same warnings;
// - reading A, B, A in one context, with each include file read every time
//   and with the records of include files kept and given out again, gives
//   the same lexemes, the same symbols after each unit and the same
//   warnings, lexeme by lexeme and skip by skip.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/conditional_lexer.h"
#include "analysis/targets.h"
#include "fuzz_support.h"

namespace quillmap::fuzz {
namespace {

constexpr size_t kLongueurMax = 8192;
const char* const kNoms[] = {"A.pas", "B.pas", "a.inc", "b.inc", "c.inc"};
const char* const kSymboles[] = {"X", "Y", "DEBUG", "BEFORE"};

const TMotsCles kEnsembles[] = {
    {lxUnit, lxUses},
    {lxImplementation, lxUses},
    {lxUses},
    {},
};

using Transcription = std::vector<std::string>;

// With mots, skips to them then reads two lexemes, in turn; without, every
// lexeme. Each lexeme given goes into t as "code:text".
void Lit(TAnalyseurConditionnel& a, const TMotsCles* mots, Transcription& t, size_t borne) {
  for (size_t n = 0; n < borne; ++n) {
    const uint8_t code = mots && n % 3 == 0 ? a.AvanceJusqua(*mots) : a.AnalLex();
    t.push_back(std::to_string(code) + ":" + a.Lexeme());
    if (code == lxFinTexte) return;
  }
  Echec("the analyser ends", "more lexemes than bytes");
}

std::string Symboles(const TAnalyseurConditionnel& a) {
  std::string s;
  for (const char* n : {"X", "Y", "DEBUG", "BEFORE", "FPC", "UNIX", "A_DEF", "B_DEF", "C_DEF"}) {
    s += a.Symboles().EstDefini(n) ? "+" : "-";
  }
  return s;
}

Transcription LitUnites(const std::vector<std::string>& unites, const TSymboles& depart, const TMotsCles* mots,
                        bool garde, size_t borne) {
  TContexteDirectives contexte(depart, {});
  contexte.GardeLesEffets(garde);
  Transcription t;
  for (const std::string& u : unites) {
    TAnalyseurConditionnel a(u, contexte);
    Lit(a, mots, t, borne);
    t.push_back("symbols " + Symboles(a));
  }
  for (const std::string& w : contexte.Avertissements()) t.push_back("warning " + w);
  return t;
}

// Only what the skips of mots must find: the words, the ends, the symbols
// and the warnings.
Transcription Arrets(const Transcription& t, const TMotsCles& mots) {
  Transcription a;
  for (const std::string& l : t) {
    const size_t deuxPoints = l.find(':');
    if (deuxPoints == std::string::npos || l.starts_with("warning") || l.starts_with("symbols")) {
      a.push_back(l);
      continue;
    }
    const int code = std::stoi(l.substr(0, deuxPoints));
    if (code == lxFinTexte || mots.Contient(static_cast<uint8_t>(code))) a.push_back(l);
  }
  return a;
}

void Compare(const Transcription& attendu, const Transcription& obtenu, const std::string& propriete) {
  if (attendu == obtenu) return;
  size_t i = 0;
  while (i < attendu.size() && i < obtenu.size() && attendu[i] == obtenu[i]) ++i;
  Echec(propriete, "line " + std::to_string(i) + ": expected '" +
                       Visible(i < attendu.size() ? attendu[i] : "(nothing)") + "', got '" +
                       Visible(i < obtenu.size() ? obtenu[i] : "(nothing)") + "'");
}

}  // namespace
}  // namespace quillmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmap;
  using namespace quillmap::fuzz;
  static DossierDeTravail dossier;
  if (size == 0) return 0;
  const unsigned choix = data[0];
  const std::string entree(reinterpret_cast<const char*>(data) + 1, std::min(size - 1, kLongueurMax));
  dossier.Vide();
  size_t debut = 0;
  for (const char* nom : kNoms) {
    const size_t marque = debut <= entree.size() ? entree.find("\n%%", debut) : std::string::npos;
    dossier.Ecrit(nom, debut <= entree.size() ? entree.substr(debut, marque - debut) : std::string());
    debut = marque == std::string::npos ? entree.size() + 1 : marque + 3;
  }
  TSymboles depart;
  AppliqueCible(*TrouveCible("fpc-linux-x64"), depart);
  for (unsigned i = 0; i < 4; ++i) {
    if (choix & (1u << i)) depart.Definit(kSymboles[i]);
  }
  const std::string a = dossier.Chemin() + "/A.pas", b = dossier.Chemin() + "/B.pas";
  // Every include of a unit may read each include file: a bound on the
  // lexemes that still ends well on any input.
  const size_t borne = 64 * (entree.size() + 16);

  for (const std::string& u : {a, b}) {
    const Transcription tout = LitUnites({u}, depart, nullptr, true, borne);
    for (const TMotsCles& mots : kEnsembles) {
      Compare(Arrets(tout, mots), Arrets(LitUnites({u}, depart, &mots, true, borne), mots),
              "a skip stops where AnalLex meets the word");
    }
  }
  const std::vector<std::string> unites{a, b, a};
  for (const TMotsCles* mots : {static_cast<const TMotsCles*>(nullptr), &kEnsembles[1], &kEnsembles[2]}) {
    Compare(LitUnites(unites, depart, mots, false, borne), LitUnites(unites, depart, mots, true, borne),
            "a record given out again reads as the include file");
  }
  return 0;
}
