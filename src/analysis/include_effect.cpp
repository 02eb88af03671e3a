#include "analysis/include_effect.h"

#include <algorithm>

namespace quillmap {

// The including files do not change while a file is read: a file is found
// among them, or not, every time it is looked for.
void TEffetInclusion::NoteChaine(const std::string& fichier, bool lu) {
  if (std::none_of(Chaine.begin(), Chaine.end(), [&](const auto& c) { return c.first == fichier; })) {
    Chaine.emplace_back(fichier, lu);
  }
}

}  // namespace quillmap
