#pragma once
// The text of a JSON value exactly as nlohmann's dump(indent) writes it, for
// the large tables the commands print: dump passes every byte of every text
// through its UTF-8 checker and its output adapter one call at a time, which
// costs a 1000-unit table more than its load's lookups.

#include <nlohmann/json.hpp>
#include <string>

namespace quillmap {

// Byte for byte dump(indent) (indent >= 0), and the same exception when a
// text is not valid UTF-8.
std::string TexteJson(const nlohmann::ordered_json& j, int indent);

}  // namespace quillmap
