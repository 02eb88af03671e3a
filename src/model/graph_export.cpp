#include "model/graph_export.h"

#include <cstdio>
#include <map>

#include "model/file.h"
#include "model/file_array.h"
#include "platform/encoding.h"
#include "settings/locations.h"
#include "settings/settings.h"

namespace quillmap {

GraphLegend LegendeDuProjet() {
  GraphLegend l;
  const TParametres& p = Parametres();
  for (int i = 0; i < p.NbLocalisations; ++i) {
    const TLocation& loc = *p.ListeLocalisations[i];
    l.Localisations.push_back({loc.Chemin, loc.Couleur});
  }
  if (UBase) l.TitreBase = UBase->Nom;
  l.CouleurBase = p.CouleurUnitesDeBase;
  l.CouleurNonTrouve = p.CouleurFichierNonTrouve;
  return l;
}

namespace {

// --- DOT -------------------------------------------------------------------

// A double-quoted DOT string. Labels and tooltips give "\" a meaning of its
// own ("\N" is the node's name), so it is doubled; a line end becomes "\n",
// which they read as one; other control characters become spaces.
std::string Dot(const std::string& cp1252) {
  std::string out = "\"";
  for (char c : Cp1252ToUtf8(cp1252)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + '"';
}

std::string Hexa(TColor c) {
  char texte[8];
  std::snprintf(texte, sizeof texte, "#%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
  return texte;
}

struct Groupe {
  std::string Id;
  std::string Titre;  // Windows-1252
  TColor Couleur;
  std::vector<int> Unites;
};

// The clusters in the order of the legend: the locations by number, then
// the units not found, then the basic units. Groups without a unit are
// left out.
std::vector<Groupe> Groupes(const UnitGraph& g, const GraphLegend& legende) {
  std::map<int, Groupe> groupes;
  for (size_t u = 0; u < g.Unites.size(); ++u) {
    const int loc = g.Unites[u].Localisation;
    // Numbered after the locations: the units not found, then the basic ones.
    const int cle = loc >= 0 ? loc : int(legende.Localisations.size()) + (loc == -1 ? 0 : 1);
    auto [it, nouveau] = groupes.try_emplace(cle);
    if (nouveau) {
      Groupe& gr = it->second;
      if (loc >= 0 && size_t(loc) < legende.Localisations.size()) {
        gr = {"cluster_" + std::to_string(loc), legende.Localisations[size_t(loc)].Chemin,
              legende.Localisations[size_t(loc)].Couleur, {}};
      } else if (loc == -2) {
        gr = {"cluster_basic", legende.TitreBase, legende.CouleurBase, {}};
      } else if (loc == -1) {
        gr = {"cluster_not_found", "Not found", legende.CouleurNonTrouve, {}};
      } else {
        gr = {"cluster_" + std::to_string(loc), "Location " + std::to_string(loc), 0, {}};
      }
    }
    it->second.Unites.push_back(int(u));
  }
  std::vector<Groupe> r;
  for (auto& [cle, gr] : groupes) r.push_back(std::move(gr));
  return r;
}

// --- GraphML ---------------------------------------------------------------

// XML text: the five markup characters as entities, a carriage return as a
// reference (a reader would turn it into a line feed), and the control
// characters XML 1.0 cannot hold at all as U+FFFD.
std::string Xml(const std::string& cp1252) {
  std::string out;
  for (char c : Cp1252ToUtf8(cp1252)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '\r': out += "&#13;"; break;
      case '\t':
      case '\n': out += c; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
  return out;
}

// --- CSV -------------------------------------------------------------------

std::string Csv(const std::string& cp1252) {
  std::string texte = Cp1252ToUtf8(cp1252);
  if (texte.find_first_of(",\"\r\n") == std::string::npos) return texte;
  std::string out = "\"";
  for (char c : texte) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

}  // namespace

std::string ExporteDot(const UnitGraph& g, const GraphLegend& legende) {
  // A use lies on a cycle of interface uses when both its ends fall in the
  // same component of the interface edges: such a component holds a cycle
  // through every one of its edges.
  const std::vector<int> composante = ComposantesFortes(g, true);
  // Each name is quoted once, for its node and every use that names it.
  std::vector<std::string> ids;
  ids.reserve(g.Unites.size());
  for (const UnitNode& n : g.Unites) ids.push_back(Dot(n.Nom));
  std::string out;
  // Room for the whole text at once: about a line per unit with its file,
  // and one per use.
  size_t taille = 64;
  for (size_t u = 0; u < g.Unites.size(); ++u) {
    taille += 48 + 2 * ids[u].size() + g.Unites[u].Fichier.size() + 48 * g.Unites[u].Liens.size();
  }
  out.reserve(taille);
  out += "digraph " + (ids.empty() ? std::string("\"Project\"") : ids.back()) + " {\n";
  out += "  node [shape=box];\n";
  for (const Groupe& gr : Groupes(g, legende)) {
    const std::string couleur = Hexa(gr.Couleur);
    out += "  subgraph " + gr.Id + " {\n";
    out += "    label=" + Dot(gr.Titre) + ";\n";
    out += "    color=\"" + couleur + "\";\n";
    out += "    fontcolor=\"" + couleur + "\";\n";
    for (int u : gr.Unites) {
      const UnitNode& n = g.Unites[size_t(u)];
      out += "    " + ids[size_t(u)] + " [color=\"" + couleur + "\"";
      if (!n.Fichier.empty()) out += ", tooltip=" + Dot(n.Fichier);
      out += "];\n";
    }
    out += "  }\n";
  }
  for (size_t u = 0; u < g.Unites.size(); ++u) {
    for (const UseEdge& e : g.Unites[u].Liens) {
      out += "  ";
      out += ids[u];
      out += " -> ";
      out += ids[size_t(e.Vers)];
      const bool cycle = e.Genre == UseKind::Interface && composante[u] == composante[size_t(e.Vers)];
      if (e.Genre == UseKind::Implementation) {
        out += " [style=dashed]";
      } else if (cycle) {
        out += " [color=\"#ff0000\", penwidth=2]";
      }
      out += ";\n";
    }
  }
  out += "}\n";
  return out;
}

std::string ExporteGraphml(const UnitGraph& g) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\"\n"
      "    xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"\n"
      "    xsi:schemaLocation=\"http://graphml.graphdrawing.org/xmlns "
      "http://graphml.graphdrawing.org/xmlns/1.0/graphml.xsd\">\n"
      "  <key id=\"name\" for=\"node\" attr.name=\"name\" attr.type=\"string\"/>\n"
      "  <key id=\"file\" for=\"node\" attr.name=\"file\" attr.type=\"string\"/>\n"
      "  <key id=\"location\" for=\"node\" attr.name=\"location\" attr.type=\"int\"/>\n"
      "  <key id=\"level\" for=\"node\" attr.name=\"level\" attr.type=\"int\"/>\n"
      "  <key id=\"found\" for=\"node\" attr.name=\"found\" attr.type=\"boolean\"/>\n"
      "  <key id=\"basic\" for=\"node\" attr.name=\"basic\" attr.type=\"boolean\"/>\n"
      "  <key id=\"kind\" for=\"edge\" attr.name=\"kind\" attr.type=\"string\"/>\n";
  size_t taille = out.size() + 64;
  for (const UnitNode& n : g.Unites) taille += 256 + n.Nom.size() + n.Fichier.size() + 96 * n.Liens.size();
  out.reserve(taille);
  const std::string racine = g.Unites.empty() ? std::string("Project") : g.Unites.back().Nom;
  out += "  <graph id=\"" + Xml(racine) + "\" edgedefault=\"directed\">\n";
  auto donnee = [&](const char* cle, const std::string& valeur) {
    out += "      <data key=\"";
    out += cle;
    out += "\">";
    out += valeur;
    out += "</data>\n";
  };
  auto booleen = [](bool b) { return std::string(b ? "true" : "false"); };
  for (size_t u = 0; u < g.Unites.size(); ++u) {
    const UnitNode& n = g.Unites[u];
    out += "    <node id=\"n" + std::to_string(u) + "\">\n";
    donnee("name", Xml(n.Nom));
    if (!n.Fichier.empty()) donnee("file", Xml(n.Fichier));
    donnee("location", std::to_string(n.Localisation));
    donnee("level", std::to_string(n.Niveau));
    donnee("found", booleen(n.Trouve));
    donnee("basic", booleen(n.Localisation == -2));
    out += "    </node>\n";
  }
  size_t k = 0;
  for (size_t u = 0; u < g.Unites.size(); ++u) {
    for (const UseEdge& e : g.Unites[u].Liens) {
      out += "    <edge id=\"e" + std::to_string(k++) + "\" source=\"n" + std::to_string(u) + "\" target=\"n" +
             std::to_string(e.Vers) + "\">\n";
      donnee("kind", NomGenre(e.Genre));
      out += "    </edge>\n";
    }
  }
  out += "  </graph>\n</graphml>\n";
  return out;
}

std::string ExporteCsv(const UnitGraph& g) {
  std::string out = "from,to,kind\n";
  size_t taille = out.size();
  for (const UnitNode& n : g.Unites) taille += (2 * n.Nom.size() + 24) * n.Liens.size();
  out.reserve(taille);
  for (const UnitNode& n : g.Unites) {
    for (const UseEdge& e : n.Liens) {
      out += Csv(n.Nom) + "," + Csv(g.Unites[size_t(e.Vers)].Nom) + "," + NomGenre(e.Genre) + "\n";
    }
  }
  return out;
}

}  // namespace quillmap
