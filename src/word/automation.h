#pragma once
// Late-bound automation, as the documentation generator drives a word
// processor: an object is asked by name for a method call, a property read
// or a property write, with positional arguments first and named arguments
// after them; what it returns is another value, perhaps another object.
// Names and texts are Windows-1252 bytes, as everywhere in the model (the
// French statement names keep their accented letters).
//
// A program identifier ("Word.Basic", "Word.Application") names a server in
// one table. Attaching to a running instance and creating a new one are two
// operations, each of which a server may refuse.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace quillmap {

class TDispatch;

// An automation value. Empty stands for "no value" and for an argument not
// given. Objects are shared: copying a value adds a reference to the object,
// and the last value to go releases it.
class TVariant {
 public:
  enum class Sorte { Vide, Entier, Booleen, Reel, Texte, Objet };

  TVariant() = default;
  TVariant(int32_t v) : sorte_(Sorte::Entier), entier_(v) {}
  TVariant(bool v) : sorte_(Sorte::Booleen), entier_(v ? -1 : 0) {}
  TVariant(float v) : sorte_(Sorte::Reel), reel_(v) {}
  // Automation's reals here are 4-byte: a double is rounded to one.
  TVariant(double v) : TVariant(static_cast<float>(v)) {}
  TVariant(std::string v) : sorte_(Sorte::Texte), texte_(std::move(v)) {}
  TVariant(const char* v) : TVariant(std::string(v)) {}
  TVariant(std::shared_ptr<TDispatch> v) : sorte_(Sorte::Objet), objet_(std::move(v)) {}

  Sorte Type() const { return sorte_; }
  bool EstVide() const { return sorte_ == Sorte::Vide; }

  // The value as each type, converted as automation converts: numbers and
  // Booleans between themselves (True is -1), a text holding a number to
  // that number. A value that cannot be converted throws AutomationError
  // "Type mismatch".
  int32_t Entier() const;
  bool Booleen() const;
  float Reel() const;
  std::string Texte() const;
  // The object; throws AutomationError "Object required" for any other value.
  const std::shared_ptr<TDispatch>& Objet() const;

  // One line, for tests and messages: 7, -1, True, 0.42, "text", <object>, <empty>.
  std::string Decrit() const;

  friend bool operator==(const TVariant& a, const TVariant& b);

 private:
  Sorte sorte_ = Sorte::Vide;
  int32_t entier_ = 0;
  float reel_ = 0;
  std::string texte_;
  std::shared_ptr<TDispatch> objet_;
};

// A named argument: its name exactly as the server knows it.
struct TArgumentNomme {
  std::string Nom;
  TVariant Valeur;
};

// The arguments of one call: positional, then named.
struct TArguments {
  std::vector<TVariant> Positionnels;
  std::vector<TArgumentNomme> Nommes;

  // The named argument of that name (compared without regard to ASCII case,
  // as automation names are), or nullptr.
  const TVariant* Nomme(const std::string& nom) const;
  // The argument at position i, else the named one, else nullptr.
  const TVariant* Argument(size_t i, const std::string& nom) const;
};

// What a server reports when it refuses a call: its own text, which the
// caller shows as it is.
class AutomationError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message a server gives for a name it does not know.
inline constexpr const char* kNomInconnu = "Unknown name.";

// An automation object. Every operation may throw AutomationError with the
// server's message; a name the object does not know throws kNomInconnu.
class TDispatch {
 public:
  virtual ~TDispatch() = default;
  virtual TVariant Appelle(const std::string& nom, const TArguments& arguments) = 0;
  virtual TVariant Lit(const std::string& nom) = 0;
  virtual void Ecrit(const std::string& nom, const TVariant& valeur) = 0;
};

// The servers of the program identifiers. Each operation returns an object
// or throws AutomationError; a null function refuses.
struct AutomationServer {
  // The running instance; throws when none runs.
  std::function<std::shared_ptr<TDispatch>()> Attache;
  // A new instance (or the running one, as a single-instance server does).
  std::function<std::shared_ptr<TDispatch>()> Cree;
};

// Registers (or, with an empty server, removes) the server of progId and
// returns the one it replaces, so that a test can put it back.
AutomationServer EnregistreServeur(const std::string& progId, AutomationServer serveur);

// GetActiveObject and CreateOleObject. An identifier no server is registered
// for throws AutomationError "Invalid class string"; a server that has no
// running instance throws "Operation unavailable".
std::shared_ptr<TDispatch> GetActiveOleObject(const std::string& progId);
std::shared_ptr<TDispatch> CreateOleObject(const std::string& progId);

// Calls in the Parts' notation: Appelle(o, "Add", {...}, {{"Name", "x"}}).
TVariant Appelle(const TVariant& objet, const std::string& nom, std::vector<TVariant> positionnels = {},
                 std::vector<TArgumentNomme> nommes = {});
TVariant Lit(const TVariant& objet, const std::string& nom);
void Ecrit(const TVariant& objet, const std::string& nom, const TVariant& valeur);

}  // namespace quillmap
