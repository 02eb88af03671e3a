#pragma once
// Project files (Lazarus' .lpi and .lpk, Delphi's .dproj) read into a tree
// of elements, with expat: the tree keeps what the readers need (names,
// attributes, text, the line of each element) and nothing more.
//
// Reading never goes outside the file: a document that declares a DTD or an
// entity is refused (a project file has no use for either, and an entity is
// how a hostile file would reach other files, the network or memory without
// bound), and only the predefined entities and character references are
// expanded.

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmap {

// A project file that is not well-formed XML, or is refused: the message
// reads "<file>:<line>: <what is wrong>".
class XmlError : public std::runtime_error {
 public:
  XmlError(const std::string& fichier, long ligne, const std::string& quoi);
  const std::string& Fichier() const { return fichier_; }
  long Ligne() const { return ligne_; }

 private:
  std::string fichier_;
  long ligne_;
};

struct TNoeudXml {
  std::string Nom;  // as written, a namespace prefix included
  std::vector<std::pair<std::string, std::string>> Attributs;
  std::string Texte;  // the character data directly inside, pieces joined
  std::vector<std::unique_ptr<TNoeudXml>> Enfants;
  long Ligne = 0;  // where its start tag begins, from 1

  // The value of the attribute named nom (compared exactly), or nullptr.
  const std::string* Attribut(std::string_view nom) const;
  // The first child element named nom (ASCII case ignored, as the IDEs'
  // readers do), or nullptr.
  const TNoeudXml* Enfant(std::string_view nom) const;
  // Every child element named nom, in document order.
  std::vector<const TNoeudXml*> EnfantsNommes(std::string_view nom) const;
  // The element at the end of a path of child names separated by "/", each
  // step taking the first match ("CompilerOptions/SearchPaths/OtherUnitFiles"),
  // or nullptr.
  const TNoeudXml* Chemin(std::string_view chemin) const;
};

// At most this many bytes are read from a project file: no real one comes
// near it, and a larger one is refused with its size rather than exhausting
// memory.
inline constexpr std::size_t kTailleMaxXml = std::size_t(64) << 20;

// Elements nest at most this deep: a real project file nests a dozen, and a
// tree far deeper would exhaust the stack of whatever walks or frees it.
inline constexpr std::size_t kProfondeurMaxXml = 256;

// The document element of the file at chemin. Throws IoError when the file
// cannot be read (naming it), XmlError when it is not well-formed, declares a
// DTD or an entity, nests deeper than kProfondeurMaxXml or is larger than
// kTailleMaxXml.
std::unique_ptr<TNoeudXml> LitXml(const std::string& chemin);
// The same from text already read; fichier names it in messages.
std::unique_ptr<TNoeudXml> LitXmlTexte(std::string_view texte, const std::string& fichier);

}  // namespace quillmap
