#pragma once
// TFileArray: an array of references to TFile objects, in two roles. The
// project table `Fichiers` holds every TFile of the loaded project exactly
// once and owns them (at most MaxUnites of the settings, 1000 unless changed,
// the root included); it also carries the diagram's grid. The dependency
// lists of every TFile hold references in uses-clause order and own nothing;
// each takes one more than the table (1001 at least).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quillmap {

class TCanvas;
class TFile;
class TUBase;
struct DiagramLink;
struct TRect;

// The room of a dependency list at the default limit of the table.
inline constexpr int kCapaciteTable = 1001;

// The slots of a TFileArray. Room is taken as slots are set: a load makes two
// lists per unit, nearly all of them short, and the whole room of every list
// would be 16 MB written for a 1000-unit project; a larger limit costs a
// project below it nothing. A slot never set holds none.
class TReferences {
 public:
  TFile*& operator[](size_t i) {
    if (i >= slots_.size()) slots_.resize(i + 1, nullptr);
    return slots_[i];
  }
  TFile* operator[](size_t i) const { return i < slots_.size() ? slots_[i] : nullptr; }
  // The slots set so far, and those before them.
  std::vector<TFile*>::iterator begin() { return slots_.begin(); }
  std::vector<TFile*>::iterator end() { return slots_.end(); }
  std::vector<TFile*>::const_iterator begin() const { return slots_.begin(); }
  std::vector<TFile*>::const_iterator end() const { return slots_.end(); }

 private:
  std::vector<TFile*> slots_;
};

class TFileArray {
 public:
  TFileArray();
  // The project table frees every element; a dependency list frees nothing.
  ~TFileArray();
  TFileArray(const TFileArray&) = delete;
  TFileArray& operator=(const TFileArray&) = delete;

  uint16_t Nombre = 0;
  TReferences Elements;
  bool EstTrie = true;
  int32_t Ecart = 0;
  int32_t LargeurNom = 0;
  int32_t HauteurLigne = 0;
  uint16_t NbNonTrouves = 0;
  int32_t NbBase = 0;
  uint16_t NbSpeciaux = 0;
  uint16_t NbLignes = 0;
  TFile* Racine = nullptr;

  // Appends F (none gives none) and analyses it, unless RacineSeule is set
  // and F is not the root. A full array keeps its elements and drops F, with
  // a warning the first time.
  TFile* Ajoute(TFile* F);
  // Loads the whole project from its root.
  TFile* AjouteRacine(TFile* R);
  uint16_t GetNiveau() const;
  // The unit named N (ASCII case ignored), created for N and P when new; none
  // when the table is full: N is then kept among UnitesRefusees, and the
  // load tells the user once, at its end.
  TFile* GetFile(const std::string& N, const std::string& P);
  // The units the full table left out, each once, as first named.
  const std::vector<std::string>& UnitesRefusees() const;
  // Index of the first element that is F, or 65535.
  uint16_t GetIndex(const TFile* F) const;
  // DocFile and EMFFile of the last element (after the sort, the root of a
  // project opened from disk); empty for an empty table.
  std::string DocFile() const;
  std::string EMFFile() const;
  uint16_t GetNumberOfElements() const { return Nombre; }
  // Sorts the array, then the lists of its elements (file_arbre.cpp).
  void Trie();

  // Layout, drawing and hit test of the diagram (diagram.cpp), on the
  // sorted project table. PreDraw computes the grid for area A and fits A's
  // right and bottom edges to the diagram.
  void PreDraw(TRect& A);
  // surlignes: links drawn again on top, highlighted (ComposeDiagramme).
  void Draw(TCanvas& C, const TRect& A, const std::vector<DiagramLink>* surlignes = nullptr);
  // The unit whose box holds (x, y), the band, or none.
  TFile* ItemAtPos(int32_t x, int32_t y) const;

 private:
  bool plein_signale_ = false;
  // Upper-cased names of the elements indexed so far, for GetFile: a load
  // asks for a unit by name once per uses-clause entry.
  std::unordered_map<std::string, TFile*> index_noms_;
  uint16_t indexes_ = 0;
  // Made at the first unit refused: every unit has two lists, and none of
  // them refuses by name.
  struct Refus {
    std::vector<std::string> noms;
    std::unordered_set<std::string> majuscules;
  };
  std::unique_ptr<Refus> refus_;
};

// The loaded project: none when no project is loaded.
extern TFileArray* Fichiers;
extern TUBase* UBase;
// While set, Ajoute analyses only the array's root.
extern bool RacineSeule;

// Frees the previous project, then loads the project whose root is N (no
// extension) from the current directory. Errors while reading a file (IoError)
// leave it, the table holding what was loaded so far.
void ChargeProjet(const std::string& N);
void LibereProjet();
void TrieProjet();

}  // namespace quillmap
