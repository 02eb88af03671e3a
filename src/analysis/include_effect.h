#pragma once
// What reading one include file lets out and changes, from one state of the
// symbols: the lexemes that come out (codes and texts, directives read
// included) and the symbols in force after it. The conditional analyser
// records it once and replays it wherever the same file is included from
// the same state (TContexteDirectives keeps it for the load).
//
// No warning is kept: a record is made whole only by reading its file to the
// end, which told the load's context every warning of it, and it is given
// out only within that context, which keeps each text once.
//
// Reading the same file from the same symbols can still differ by what is
// being read around it: an include of a file being read is not read again,
// and "*" in an include's name stands for the unit's own name. An effect
// records what its reading depended on (Chaine, Racine); it holds for
// another inclusion only where those are the same (TAnalyseurConditionnel
// checks them).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/conditions.h"

namespace quillmap {

struct TEffetInclusion {
  // A place in the lexemes, read forward from the first.
  struct Curseur {
    std::size_t lexeme = 0;
    std::size_t texte = 0;   // where its text begins in Textes
    std::size_t longue = 0;  // the lexemes longer than kLongueurCourte before it
  };

  void Ajoute(uint8_t code, std::string_view texte) {
    if (code >= kPremierMot) Mots.push_back(fin_);
    Codes.push_back(code);
    if (texte.size() < kLongueurCourte) {
      Longueurs.push_back(static_cast<uint8_t>(texte.size()));
    } else {
      Longueurs.push_back(kLongueurCourte);
      Longues.push_back(texte.size());
    }
    Textes.append(texte);
    Passe(fin_);
  }
  // The lexemes are all in: what they take is made no larger than they are,
  // as the effect is kept for the load.
  void Ajuste() {
    Codes.shrink_to_fit();
    Longueurs.shrink_to_fit();
    Longues.shrink_to_fit();
    Textes.shrink_to_fit();
    Mots.shrink_to_fit();
  }
  std::size_t Nombre() const { return Codes.size(); }
  uint8_t Code(const Curseur& c) const { return Codes[c.lexeme]; }
  std::string_view Texte(const Curseur& c) const { return std::string_view(Textes).substr(c.texte, Longueur(c)); }
  // On to the next lexeme.
  void Passe(Curseur& c) const {
    c.texte += Longueur(c);
    if (Longueurs[c.lexeme] == kLongueurCourte) ++c.longue;
    ++c.lexeme;
  }
  // Where the lexemes end.
  const Curseur& Fin() const { return fin_; }
  // Where each reserved word stands, in order: a skip goes from one to
  // the next.
  std::vector<Curseur> Mots;

  // The symbols in force after it.
  std::shared_ptr<const TSymbolesUnite::TFige> Symboles;
  // Each file an include of the reading looked for among the files being
  // read around it (the including files), and whether it was one of them.
  std::vector<std::pair<std::string, bool>> Chaine;
  // What "*" stood for, when an include's name held one.
  std::optional<std::string> Racine;

  void NoteChaine(const std::string& fichier, bool lu);

 private:
  // Most lexemes are short: their length takes a byte; the others' are
  // kept apart, in order.
  static constexpr uint8_t kLongueurCourte = 255;
  static constexpr uint8_t kPremierMot = 29;  // lxPremierMotReserve
  std::size_t Longueur(const Curseur& c) const {
    return Longueurs[c.lexeme] == kLongueurCourte ? Longues[c.longue] : Longueurs[c.lexeme];
  }

  std::vector<uint8_t> Codes;
  std::vector<uint8_t> Longueurs;
  std::vector<std::size_t> Longues;
  std::string Textes;
  Curseur fin_;
};

}  // namespace quillmap
