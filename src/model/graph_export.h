#pragma once
// The uses graph (unit_graph.h) in the formats other tools read: Graphviz's
// DOT, GraphML (networkx, yEd, Gephi) and CSV (spreadsheets). Each writer
// returns the whole text in UTF-8: names and paths, Windows-1252 in the
// model, are converted, then escaped as the format requires.

#include <string>
#include <vector>

#include "model/unit_graph.h"
#include "platform/color.h"

namespace quillmap {

// What the DOT picture groups the units by: one cluster per location that
// holds a unit (its folder and colour), one for the basic units (the band's
// title and colour) and one for the units not found.
struct GraphLegend {
  struct Dossier {
    std::string Chemin;  // Windows-1252
    TColor Couleur = 0;
  };
  std::vector<Dossier> Localisations;  // by location number
  std::string TitreBase = "Basic units";
  TColor CouleurBase = 0;
  TColor CouleurNonTrouve = 0;
};

// The legend of the loaded project: its locations, the band's title and the
// colours of the settings.
GraphLegend LegendeDuProjet();

// A directed graph named after the root (the table's last unit): units are
// boxes, one cluster per group of the legend, each in its colour;
// implementation uses are dashed, and the uses that lie on a cycle of
// interface uses are red.
std::string ExporteDot(const UnitGraph& g, const GraphLegend& legende);

// Node n<i> for the table's unit i, with the data name, file (when found),
// location, level, found and basic; edge e<k> with its kind.
std::string ExporteGraphml(const UnitGraph& g);

// "from,to,kind", then one use a line, quoted as RFC 4180 says when a
// field needs it.
std::string ExporteCsv(const UnitGraph& g);

}  // namespace quillmap
