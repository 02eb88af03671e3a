#pragma once
// The part of MSBuild's evaluation that a Delphi project file needs: its
// properties, set in document order, each value expanded when it is set
// (`$(Name)` is the value the property has at that point, the empty text
// when it has none), and the condition language of its Condition
// attributes. Delphi's IDE and its command-line build both read a .dproj
// through MSBuild, so these rules are what decides which property groups
// apply for a configuration and a platform.
//
// Property names are compared without regard to ASCII case, and so are the
// two sides of "==" and "!=", as MSBuild does. Global properties (the
// configuration and platform asked for) are set before the file is read and
// the file cannot change them.
//
// A reference that cannot be resolved here, a property the file never sets
// and that is not one of MSBuild's reserved ones (`$(BDS)`, an IDE
// environment variable), or a property function (`$([System.IO.Path]::...)`,
// `$(Name.Replace(...))`), leaves a mark in the value instead of its text:
// the reader that splits the value drops the piece holding it and says why
// (Inconnue). In a condition such a reference is the empty text, as MSBuild
// makes an absent environment variable (but Exists() of a path that holds
// one is false: it names nothing known), and it is reported at once.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmap {

// MSBuild's escapes undone: "%3B" is ";", "%24" is "$"... A value is split
// on its semicolons first, so that an escaped one stays in its piece.
std::string Desechappe(std::string_view s);

class TEvaluationMsBuild {
 public:
  // A reference that could not be resolved, where it was written.
  struct TReference {
    std::string Texte;    // "$(BDS)", as written
    std::string Element;  // the property (or "Condition") it was written in
    long Ligne = 0;
    std::string Raison;
    std::string Fichier;  // the file it was written in
  };

  // fichier names the project in messages; dossier is its folder, against
  // which Exists() takes a relative path.
  TEvaluationMsBuild(std::string fichier, std::string dossier);

  // The file whose elements are evaluated next (the project, or a file it
  // imports): messages and marks name it. Relative paths of conditions stay
  // the project's, as in MSBuild.
  void FixeFichier(std::string fichier) { fichier_ = std::move(fichier); }

  // A property the file cannot change (MSBuild's global properties).
  void FixeGlobale(std::string_view nom, std::string valeur);
  // A property with a value before the file is read (a reserved one).
  void Fixe(std::string_view nom, std::string valeur);
  // A property the file sets somewhere: a reference to it before it is set
  // is the empty text, with no word said.
  void Declare(std::string_view nom);
  bool EstDeclaree(std::string_view nom) const;

  // Sets a property from the file (nothing when it is global).
  void Affecte(std::string_view nom, std::string valeur, long ligne);
  // The value of a property, nullptr when it has none.
  const std::string* Valeur(std::string_view nom) const;
  // Where the file last set a property: line 0 when it never did.
  long LigneDe(std::string_view nom) const;
  const std::string& FichierDe(std::string_view nom) const;

  // The text with its references expanded; element and ligne say where it
  // was written, for the marks of what cannot be resolved. Throws XmlError
  // when the value grows past kTailleMaxValeur, or all the values expanded
  // so far past kTailleMaxDeveloppee (references that double a value).
  std::string Developpe(std::string_view texte, std::string_view element, long ligne);
  static constexpr std::size_t kTailleMaxValeur = std::size_t(1) << 20;
  static constexpr std::size_t kTailleMaxDeveloppee = std::size_t(64) << 20;

  // Whether a Condition attribute holds. An empty condition holds. Throws
  // XmlError (the file, ligne) when it is not a condition MSBuild accepts,
  // or is nested too deep to be one a person wrote.
  bool Condition(std::string_view texte, long ligne);

  // Whether a piece of an expanded value holds a mark, and which reference
  // it stands for.
  static bool ContientMarque(std::string_view piece);
  const TReference* Inconnue(std::string_view piece) const;
  // The piece with its marks put back as they were written.
  std::string TelQuEcrit(std::string_view piece) const;

  // What the conditions could not resolve, in the order met.
  const std::vector<TReference>& ReferencesDesConditions() const { return dans_conditions_; }

  const std::string& Fichier() const { return fichier_; }  // the file evaluated now
  const std::string& Dossier() const { return dossier_; }

 private:
  struct TPropriete {
    std::string Valeur;
    long Ligne = 0;
    std::string Fichier;
  };
  std::string Marque(TReference r);
  void Borne(std::size_t taille, std::string_view element, long ligne) const;
  // Expands one "$(...)" whose text, parentheses included, is reference.
  std::string Reference(std::string_view reference, std::string_view element, long ligne);

  std::string fichier_;
  std::string projet_;  // the project file itself
  std::string dossier_;
  std::unordered_map<std::string, TPropriete> proprietes_;  // by upper-cased name
  std::unordered_set<std::string> globales_;
  std::unordered_set<std::string> declarees_;
  std::vector<TReference> marques_;
  std::vector<TReference> dans_conditions_;
  bool en_condition_ = false;
  std::size_t developpe_ = 0;
};

}  // namespace quillmap
