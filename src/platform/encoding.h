#pragma once
// Text inside the model is Windows-1252 bytes, as the sources are. These two
// functions convert at the edges: UTF-8 in the files and output we write.

#include <string>
#include <string_view>

namespace quillmap {

std::string Cp1252ToUtf8(std::string_view s);
// Characters that Windows-1252 cannot hold become '?'. Bytes that are not
// valid UTF-8 are kept as they are, so Windows-1252 text passes unchanged.
std::string Utf8ToCp1252(std::string_view s);

// Upper case by the ASCII rule: only a to z change.
inline char MajusculeAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
std::string MajusculesAscii(std::string_view s);
bool EgauxSansCasse(std::string_view a, std::string_view b);

}  // namespace quillmap
