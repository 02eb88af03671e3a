#pragma once
// TFileArray: a fixed array of 1001 references to TFile objects, in two roles.
// The project table `Fichiers` holds every TFile of the loaded project exactly
// once and owns them (at most 1000 units, the root included); it also carries
// the diagram's grid. The dependency lists of every TFile hold references in
// uses-clause order and own nothing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillmap {

class TCanvas;
class TFile;
class TUBase;
struct DiagramLink;
struct TRect;

inline constexpr int kCapaciteTable = 1001;
inline constexpr int kMaxUnites = 1000;

// The 1001 slots of a TFileArray. Room is taken as slots are set: a load
// makes two lists per unit, nearly all of them short, and the whole room of
// every list would be 16 MB written for a 1000-unit project. A slot never set
// holds none.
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
  static constexpr size_t size() { return kCapaciteTable; }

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
  // when the table is full (after the user was told).
  TFile* GetFile(const std::string& N, const std::string& P);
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
