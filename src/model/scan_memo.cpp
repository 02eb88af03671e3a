/*
 * Stacks live memos through precedent_, so they must be destroyed in reverse order of creation.
 */
#include "model/scan_memo.h"

#include <utility>

namespace quillmap {

namespace {

ScanMemo* courant = nullptr;

}  // namespace

ScanMemo::ScanMemo() : precedent_(courant) { courant = this; }

ScanMemo::~ScanMemo() { courant = precedent_; }

ScanMemo* ScanMemo::Courant() { return courant; }

const TLectureSource* ScanMemo::Trouve(const std::string& chemin) const {
  auto it = lectures_.find(chemin);
  return it == lectures_.end() ? nullptr : &it->second;
}

void ScanMemo::Garde(const std::string& chemin, TLectureSource lecture) {
  // Replacing an existing path's record keeps its address, so pointers from Trouve then show the
  // new scan.
  lectures_.insert_or_assign(chemin, std::move(lecture));
}

}  // namespace quillmap
