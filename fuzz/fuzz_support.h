#pragma once
// What the harnesses share: a folder of their own for the files an input
// becomes, and the way a broken property stops the run.

#include <string>

namespace quillmap::fuzz {

// A fresh folder, on a memory file system when the machine has one (the
// writes sync their files), removed with everything in it at the end.
class DossierDeTravail {
 public:
  DossierDeTravail();
  ~DossierDeTravail();
  DossierDeTravail(const DossierDeTravail&) = delete;
  DossierDeTravail& operator=(const DossierDeTravail&) = delete;

  const std::string& Chemin() const { return chemin_; }
  // Empties the folder.
  void Vide() const;
  // Writes contenu to Chemin()/relatif, making the folders on the way.
  void Ecrit(const std::string& relatif, const std::string& contenu) const;

 private:
  std::string chemin_;
};

// The whole content of a file, empty when there is none.
std::string LitTout(const std::string& chemin);

// Reports a property that does not hold, with what shows it, and aborts: the
// fuzzer keeps the input that did it.
[[noreturn]] void Echec(const std::string& propriete, const std::string& detail);

// A printable rendering of bytes, for the reports.
std::string Visible(const std::string& octets);

}  // namespace quillmap::fuzz
