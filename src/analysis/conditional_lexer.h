#pragma once
// The lexical analyser as the compiler reads a source: the same lexemes as
// TAnalyseur, with the branches of the conditional directives that the
// symbols rule out left out, and include files read in place.
//
// Directives honoured: {$DEFINE}, {$UNDEF}, {$IFDEF}, {$IFNDEF}, {$IFOPT}
// (true only for a switch given as a symbol, "R+"), {$IF} and {$ELSEIF} (see
// EvalueCondition), {$ELSE}, {$ENDIF}, {$IFEND}, in braces or in "(*$ *)",
// nested to any depth; {$I name} and {$INCLUDE name}. Every other directive
// ({$mode}, {$R+}, {$I+}) is a comment, as it is to TAnalyseur.
//
// A directive that is read comes out as the comment it is, so that the uses
// clause sees a separator where it stood; what a branch left out holds does
// not come out at all. An include file's lexemes come out where its
// directive stands, its end of text being passed over.
//
// Symbols defined in a source and its include files hold for that source
// only: each analyser starts from the load's start symbols. Conditionals
// must close in the file that opens them, as both compilers require. What
// goes wrong is told to the context (TContexteDirectives::Avertit) with the
// file and the line, and the reading goes on:
//   - an include file that cannot be found or read, or one that is already
//     being read (an include of itself): it is not read;
//   - an {$ELSE}, {$ELSEIF}, {$ENDIF} or {$IFEND} that closes nothing: the
//     rest of that file is read as TAnalyseur reads it, every branch, no
//     directive evaluated, no include followed;
//   - a conditional still open at the end of a file: closed there;
//   - an {$IF} expression that cannot be evaluated: false.
// A file is checked as far as it is read: a scan that stops early does not
// see the conditionals that close after where it stopped.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "analysis/conditions.h"
#include "analysis/lexer.h"

namespace quillmap {

// What the scans of one load share: the symbols every source starts with,
// the include folders, and the warnings met. While one exists it is the
// current one (Courant()); they nest, the innermost being current.
class TContexteDirectives {
 public:
  // dossiersInclusion: model names, searched in this order after the
  // including file's own folder.
  TContexteDirectives(TSymboles depart, std::vector<std::string> dossiersInclusion);
  ~TContexteDirectives();
  TContexteDirectives(const TContexteDirectives&) = delete;
  TContexteDirectives& operator=(const TContexteDirectives&) = delete;

  // The context of the running load, or nullptr: directives are then comments.
  static TContexteDirectives* Courant();

  const TSymboles& Depart() const { return depart_; }
  const std::vector<std::string>& DossiersInclusion() const { return dossiers_; }

  // Keeps texte unless the same text was kept already.
  void Avertit(std::string texte);
  // The warnings kept, in the order they came.
  const std::vector<std::string>& Avertissements() const { return avertissements_; }

 private:
  TSymboles depart_;
  std::vector<std::string> dossiers_;
  std::vector<std::string> avertissements_;
  std::unordered_set<std::string> dejaVus_;
  TContexteDirectives* precedent_;
};

// Where an include directive's file is: its name as Windows would find it
// (without regard to case, "\" as "/"), relative to the including file's
// folder, then to each include folder in turn; an absolute name as it is. A
// name without an extension is tried as it is, then with ".inc", ".pp" and
// ".pas". Empty when it is nowhere.
std::string TrouveFichierInclus(std::string_view nom, const std::string& dossierCourant,
                                const std::vector<std::string>& dossiers);

class TAnalyseurConditionnel {
 public:
  // nomFichier: the source, a model name (warnings name it as given; give
  // it absolute). Throws IoError when it cannot be opened or read, as
  // TAnalyseur does; contexte must outlive the analyser.
  TAnalyseurConditionnel(const std::string& nomFichier, TContexteDirectives& contexte);
  ~TAnalyseurConditionnel();
  TAnalyseurConditionnel(const TAnalyseurConditionnel&) = delete;
  TAnalyseurConditionnel& operator=(const TAnalyseurConditionnel&) = delete;

  // As TAnalyseur::AnalLex, over the text the compiler reads. Throws IoError
  // when the source cannot be read (an include file that cannot be read is
  // a warning). Every lexeme but a comment or the end of a file, in a
  // branch that is read, comes out at once.
  uint8_t AnalLex() {
    const uint8_t code = courant_->AnalLex();
    ++lexemes_;
    if (actif_ && code != lxCommentaire && code != lxFinTexte) {
      dernier_ = courant_;
      return code;
    }
    return Suite(code);
  }
  // The last lexeme's text, as TAnalyseur gives it; valid until the next
  // AnalLex.
  const std::string& Lexeme() const { return dernier_->Lexeme(); }
  std::string_view LexemeVu() const { return dernier_->LexemeVu(); }

  // The symbols in force where the reading stands.
  const TSymbolesUnite& Symboles() const { return symboles_; }

 private:
  // One file being read: the source, then each include file inside the one
  // before it.
  // Places in a file are told by the number of the lexeme (from 1), which
  // costs the reading one count; the line, and the text of a directive, are
  // found from it only when a warning needs them (RetrouveLexeme).
  struct Source {
    std::unique_ptr<TAnalyseur> analyseur;
    std::string nom;
    uint32_t lexemes = 0;     // while an include file is read: lexemes_ of this file
    std::size_t base = 0;     // the first of cadres_ that this file opened
    bool brut = false;        // read as TAnalyseur reads it, from an unbalanced directive on
  };
  // One conditional that is open.
  struct Cadre {
    bool parentActif;   // the text around it is read
    bool actif;         // the branch where the reading stands is read
    bool pris;          // one of its branches was (or is being) read
    uint32_t lexeme;    // where it opened, for the warnings
  };

  // AnalLex from a lexeme the fast way does not let out: acts on a
  // directive, passes what a branch leaves out, leaves an include file.
  uint8_t Suite(uint8_t code);
  bool Actif() const { return cadres_.empty() || cadres_.back().actif; }
  void MajActif() { actif_ = Actif(); }
  // Acts on a directive, the lexeme-th of its file; true when the reading
  // goes on in a branch that is read, where the directive itself then
  // comes out.
  bool Directive(std::string_view texte, uint32_t lexeme);
  bool Condition(const TDirective& d, std::string_view texte, uint32_t lexeme);
  void Ferme(std::string_view texte, uint32_t lexeme);
  void Inclut(const std::string& nom, uint32_t lexeme);
  // At the end of the file being read: true at the source's own end;
  // otherwise the include file is left and the reading goes on around it.
  bool FinDeFichier();
  void Avertit(const std::string& nom, uint32_t lexeme, const std::string& texte);

  TContexteDirectives& contexte_;
  TSymbolesUnite symboles_;
  std::vector<Source> sources_;
  std::vector<Cadre> cadres_;
  TAnalyseur* courant_;   // the analyser of the file being read (sources_.back())
  TAnalyseur* dernier_;   // the one that gave the last lexeme
  bool actif_ = true;     // Actif(), kept for the fast way
  uint32_t lexemes_ = 0;  // the lexemes read from the file being read
};

// Where the lexeme-th lexeme (from 1) of a file is, found by reading the
// file again: the line (from 1) on which it begins (a carriage return, a
// line feed, or both together end a line), and its text. Line 0 when the
// file cannot be read.
struct TPlaceLexeme {
  uint32_t Ligne = 0;
  std::string Texte;
};
TPlaceLexeme RetrouveLexeme(const std::string& nomFichier, uint32_t lexeme);

}  // namespace quillmap
