#pragma once
// The list operations on the basic unit names kept in the settings record.
// Names compare exactly here (letter case counts); the resolution of unit
// names compares them upper-cased.

#include <string>

namespace quillmap {

// Whether N is in the list, letter case included.
bool UniteDeBaseListee(const std::string& N);
// Appends N; false, after a warning, when the list is full or holds N.
bool AjouteUniteDeBase(const std::string& N);
// Removes the last occurrence of N; a warning when N is not listed.
void SupprimeUniteDeBase(const std::string& N);

}  // namespace quillmap
