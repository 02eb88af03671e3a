#pragma once
// What the scan of each source found, kept for the length of one load. A
// project whose in-clauses name folders that are not locations yet is built
// twice (the second time with those folders as locations); the second build
// takes each source's uses clauses from here instead of reading and
// analysing the file again. Sources are known by their system path, so a
// name that the second build resolves to another file reads that file.

#include <string>
#include <unordered_map>
#include <vector>

namespace quillmap {

// One entry of a uses clause, as the scan met it.
struct TEntreeUses {
  bool Interface = false;  // the interface's clause, else the implementation's (or a program's)
  std::string Nom;         // the unit's name
  std::string Chemin;      // its in-clause path, empty when there is none
};

// A source's scan: whether it is a unit, and its uses entries in the order met.
struct TLectureSource {
  bool EstUnite = false;
  std::vector<TEntreeUses> Entrees;
};

// Made by the load for its duration, reached by the scans through Courant().
// Memos nest: the innermost is the current one, and the previous comes back
// when it goes.
class ScanMemo {
 public:
  ScanMemo();
  ~ScanMemo();
  ScanMemo(const ScanMemo&) = delete;
  ScanMemo& operator=(const ScanMemo&) = delete;

  // The memo of the running load, or nullptr outside a load.
  static ScanMemo* Courant();

  // The scan of the source at chemin, or nullptr when it was not scanned yet.
  // The record stays valid for the memo's life, whatever is kept after it:
  // replaying it loads other units, whose scans are kept meanwhile.
  const TLectureSource* Trouve(const std::string& chemin) const;
  void Garde(const std::string& chemin, TLectureSource lecture);

 private:
  std::unordered_map<std::string, TLectureSource> lectures_;
  ScanMemo* precedent_;
};

}  // namespace quillmap
