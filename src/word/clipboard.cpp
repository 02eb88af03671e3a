/*
 * Keeps one process-wide picture buffer that each deposit overwrites and that reads return by
 * reference.
 */
#include "word/clipboard.h"

#include <utility>

namespace quillmap {

namespace {

std::string& Depot() {
  static std::string depot;
  return depot;
}

}  // namespace

void DeposeDiagramme(std::string emf) { Depot() = std::move(emf); }

const std::string& DiagrammeDepose() { return Depot(); }

}  // namespace quillmap
