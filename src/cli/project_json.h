#pragma once
// The sorted project table as JSON: what `quillmap-cli list` prints. Users'
// scripts and the other commands rely on these keys; texts are UTF-8.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/rect.h"

#include "project/project_file.h"

namespace quillmap {

// fichier: the absolute path of the opened file (a model name). With zone
// (the area the layout returned), the layout too: "grid", "band", and each
// unit's "frame", "xLien", "yLien".
// With projet (what the project file opened gave), "project" says it, and
// each location that came from it has its "origin" and "source".
nlohmann::ordered_json ProjetEnJson(const std::string& fichier, bool redemarre,
                                    const std::optional<TRect>& zone = std::nullopt,
                                    const TParametresProjet* projet = nullptr);

}  // namespace quillmap
