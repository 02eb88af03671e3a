#pragma once
// The sorted project table as JSON: what `quillmap-cli list` prints. Users'
// scripts and the other commands rely on these keys; texts are UTF-8.

#include <nlohmann/json.hpp>
#include <string>

namespace quillmap {

// fichier: the absolute path of the opened file (a model name).
nlohmann::ordered_json ProjetEnJson(const std::string& fichier, bool redemarre);

}  // namespace quillmap
