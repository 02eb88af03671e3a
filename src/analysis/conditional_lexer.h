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
// An include file is read by an analyser of its own, in place, as far as
// the reading goes. A load opens it once: when a reading reaches its end,
// the load's context keeps its bytes, and a later reading reads them from
// memory. The second time the load includes it from a given state of the
// symbols, its analyser records what its reading lets out and changes
// (TEffetInclusion); once at the file's end, the context keeps the record,
// and wherever the load includes the file again from the same state, the
// same files being read around it, the record is given out as if the file
// were read. Most include files are included once, which no record would
// repay. A file of more than a megabyte, or that lets out more than a few
// hundred thousand lexemes (tables of data), is not kept: so large a file is
// seldom included twice, and keeping it would cost more memory than reading
// it again costs time.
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
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "analysis/conditions.h"
#include "analysis/include_effect.h"
#include "analysis/lexer.h"

namespace quillmap {

// What the scans of one load share: the symbols every source starts with,
// the include folders, the warnings met, and what reading each include file
// did. While one exists it is the current one (Courant()); they nest, the
// innermost being current.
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

  // How the {$IF} expressions read (EvalueCondition): strictly unless the
  // load reads the sources as Free Pascal does.
  void Syntaxe(TSyntaxeCondition syntaxe) { syntaxe_ = syntaxe; }
  TSyntaxeCondition Syntaxe() const { return syntaxe_; }

  // Keeps texte unless the same text was kept already.
  void Avertit(std::string texte);
  // The warnings kept, in the order they came.
  const std::vector<std::string>& Avertissements() const { return avertissements_; }

  // The records of include files read in this load, by file and state of
  // the symbols (cle: the file's full name, a zero, the state): the first
  // that vaut accepts, or nullptr.
  const TEffetInclusion* EffetConnu(const std::string& cle,
                                    const std::function<bool(const TEffetInclusion&)>& vaut) const;
  // Keeps effet for the load and returns it; it stays valid as long as the
  // context.
  const TEffetInclusion* GardeEffet(const std::string& cle, std::unique_ptr<TEffetInclusion> effet);
  // With false, nothing is kept: every inclusion opens and reads its file,
  // as a source is read (the tests compare both ways).
  void GardeLesEffets(bool garde) { gardeLesEffets_ = garde; }
  bool GardeLesEffets() const { return gardeLesEffets_; }
  // Where an include's name (its "*" replaced) leads from the folder of the
  // file that includes it: the full name of the file, or empty when it is
  // nowhere (TrouveFichierInclus). Found once per load.
  const std::string& FichierInclus(const std::string& nom, const std::string& dossier);
  // How many times the load included a file from a state of the symbols
  // (cle, as EffetConnu), this time counted.
  std::size_t Rencontre(const std::string& cle) { return ++rencontres_[cle]; }
  // The bytes of an include file (its full name) read to its end in this
  // load, or none.
  std::shared_ptr<const std::string> Contenu(const std::string& fichier) const;
  void GardeContenu(const std::string& fichier, std::string contenu);
  // How many times this context's analysers opened the include file (its
  // full name), and how many times they read it, from the file or from its
  // bytes kept: every inclusion but those a record answered.
  std::size_t Ouvertures(const std::string& fichier) const { return Compte(ouvertures_, fichier); }
  std::size_t Lectures(const std::string& fichier) const { return Compte(lectures_, fichier); }

 private:
  // The analysers count what they open and read.
  friend class TAnalyseurConditionnel;
  static std::size_t Compte(const std::unordered_map<std::string, std::size_t>& c, const std::string& fichier);

  TSymboles depart_;
  std::vector<std::string> dossiers_;
  std::vector<std::string> avertissements_;
  std::unordered_set<std::string> dejaVus_;
  std::unordered_map<std::string, std::vector<std::unique_ptr<TEffetInclusion>>> effets_;
  bool gardeLesEffets_ = true;
  TSyntaxeCondition syntaxe_ = TSyntaxeCondition::Stricte;
  std::unordered_map<std::string, std::size_t> ouvertures_;
  std::unordered_map<std::string, std::size_t> lectures_;
  std::unordered_map<std::string, std::size_t> rencontres_;
  std::unordered_map<std::string, std::shared_ptr<const std::string>> contenus_;
  std::unordered_map<std::string, std::string> fichiersInclus_;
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
  // when the source or an include file cannot be read (one that cannot be
  // opened is a warning). Outside include files, every lexeme but a comment
  // or the end of the text, in a branch that is read, comes out at once.
  uint8_t AnalLex() {
    if (simple_) {
      const uint8_t code = analyseur_->AnalLex();
      if (actif_ && code != lxCommentaire && code != lxFinTexte) return code;
      return Suite(code);
    }
    return AnalLexCompose();
  }
  // As TAnalyseur::AvanceJusqua, over the text the compiler reads: the
  // directives met on the way are acted on, and what a branch left out
  // holds is passed over to the next directive.
  uint8_t AvanceJusqua(const TMotsCles& mots);
  // The last lexeme's text, as TAnalyseur gives it; valid until the next
  // AnalLex.
  const std::string& Lexeme() const;
  std::string_view LexemeVu() const { return dAilleurs_ ? vueDAilleurs_ : analyseur_->LexemeVu(); }

  // The symbols in force where the reading stands; an include file whose
  // record is being given out counts as read to its end.
  const TSymbolesUnite& Symboles() const { return enfant_ ? enfant_->Symboles() : symboles_; }

 private:
  // One conditional that is open.
  struct Cadre {
    bool parentActif;  // the text around it is read
    bool actif;        // the branch where the reading stands is read
    bool pris;         // one of its branches was (or is being) read
    uint64_t place;    // where it opened (TAnalyseur::PlaceLexeme), for the warnings
  };
  // A record kept by the load, being given out.
  struct Rejeu {
    const TEffetInclusion* effet = nullptr;
    TEffetInclusion::Curseur suivant;  // its next lexeme
    std::size_t mot = 0;               // its first reserved word not passed yet
  };

  // The analyser of include file inclus, read in place of its directive
  // in incluant, from the symbols in force there: from contenu, its bytes,
  // when the load has them, else from the file, whose bytes it keeps when
  // garde; it records what it does when enregistre. Throws IoError when the
  // file cannot be opened.
  TAnalyseurConditionnel(const std::string& inclus, TAnalyseurConditionnel& incluant,
                         std::shared_ptr<const std::string> contenu, bool garde, bool enregistre);

  // AnalLex when the lexemes come from an include file, or are recorded.
  uint8_t AnalLexCompose();
  // The next lexeme let out: from the record being given out, from the
  // include file being read, or from this file.
  uint8_t Prochain();
  // AnalLex from a lexeme the fast way does not let out: acts on a
  // directive, passes what a branch leaves out.
  uint8_t Suite(uint8_t code);
  bool Actif() const { return cadres_.empty() || cadres_.back().actif; }
  void MajActif() { actif_ = Actif(); }
  void MajSimple() { simple_ = rejeu_.effet == nullptr && !enfant_ && !effet_; }
  // Acts on a directive that begins at place in the file; true when the
  // reading goes on in a branch that is read, where the directive itself
  // then comes out.
  bool Directive(std::string_view texte, uint64_t place);
  bool Condition(const TDirective& d, std::string_view texte, uint64_t place);
  void Ferme(std::string_view texte, uint64_t place);
  void Inclut(const std::string& nom, uint64_t place);
  // At the end of the file: the conditionals still open are told.
  void FinDeFichier();
  // The record's lexeme where the replay stands (none left: lxFinTexte, the
  // replay being over), the next one of mots.
  uint8_t Rejoue();
  uint8_t AvanceDansRejeu(const TMotsCles& mots);
  uint8_t Rejoint();
  // The include file being read is at its end; its record, when it is
  // whole, is kept for the load.
  void FinDeLInclus();
  void Enregistre(uint8_t code);
  void Abandonne();
  // Whether a file is being read: this one, or one that includes it. While
  // this file's reading is recorded, the answers are part of the record.
  bool Lu(const std::string& fichier) const;
  bool LuNote(const std::string& fichier);
  bool Vaut(const TEffetInclusion& effet) const;
  void Retient(const TEffetInclusion& effet);
  void Avertit(uint64_t place, const std::string& texte);

  TContexteDirectives& contexte_;
  TAnalyseurConditionnel* incluant_ = nullptr;  // for an include file
  std::string nom_;
  std::string racine_;  // what "*" stands for: the source's name without its extension
  TSymbolesUnite symboles_;
  std::unique_ptr<TAnalyseur> analyseur_;
  std::vector<Cadre> cadres_;
  bool brut_ = false;   // read as TAnalyseur reads it, from an unbalanced directive on
  bool actif_ = true;   // Actif(), kept for the fast way
  bool simple_ = true;  // MajSimple(): the lexemes come from this file and are not recorded
  Rejeu rejeu_;
  // The include file being read, and what its record is kept under.
  std::unique_ptr<TAnalyseurConditionnel> enfant_;
  std::string cleEnfant_;
  // The last lexeme came from a record or an include file: its text.
  bool dAilleurs_ = false;
  std::string_view vueDAilleurs_;
  mutable std::string texteDAilleurs_;
  // The record of this include file's reading; none for a source, or once
  // the file proves too large to keep.
  std::unique_ptr<TEffetInclusion> effet_;
  // The bytes of this include file as they are read from it, when they are
  // to be kept.
  std::unique_ptr<std::string> contenu_;
};

// Where the lexeme that begins at place (TAnalyseur::PlaceLexeme) in a file
// is, found by reading the file again: the line (from 1) on which it begins
// (a carriage return, a line feed, or both together end a line), and its
// text. Line 0 when the file cannot be read.
struct TPlaceLexeme {
  uint32_t Ligne = 0;
  std::string Texte;
};
TPlaceLexeme RetrouvePlace(const std::string& nomFichier, uint64_t place);

}  // namespace quillmap
