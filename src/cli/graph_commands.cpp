/*
 * Answers questions about which unit uses which, each command following the same path. A local
 * Graphe loads the project and builds its UnitGraph, names typed by the user are turned into
 * indices into that graph, and a query on the graph gives indices that are turned back into names
 * for printing. Charge must succeed before the graph is read. Results go to out as text or as one
 * JSON object, and the state of out after a flush decides between success and 1.
 */
#include "cli/graph_commands.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/list_command.h"
#include "model/file_array.h"
#include "model/graph_export.h"
#include "model/unit_graph.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace quillmap {

namespace {

using Json = nlohmann::ordered_json;

// Names are held in Windows-1252 while the output is UTF-8. The conversion also matters for JSON,
// because dump throws on a string that is not valid UTF-8.
std::string U(const std::string& s) { return Cp1252ToUtf8(s); }

// u must be a valid index: the cast would turn a -1 from Cherche into a huge position, so callers
// go through Unites first.
std::string Nom(const UnitGraph& g, int u) { return U(g.Unites[size_t(u)].Nom); }

Json Noms(const UnitGraph& g, const std::vector<int>& unites) {
  Json noms = Json::array();
  for (int u : unites) noms.push_back(Nom(g, u));
  return noms;
}

// The units named on the command line, in their order; -1 and a message
// on err naming every name that is not a unit of the table.
std::vector<int> Unites(const UnitGraph& g, const CliOptions& options, std::ostream& err) {
  // r and options.unites stay in step, one index for each name. A single absent name discards the
  // whole list: for A at index 3 and an unknown X, r is {3, -1} but the result is empty, so
  // callers need only test empty(). The message quotes at most two absent names.
  std::vector<int> r;
  std::vector<std::string> absents;
  for (const std::string& nom : options.unites) {
    r.push_back(g.Cherche(Utf8ToCp1252(nom)));
    if (r.back() < 0) absents.push_back("'" + nom + "'");
  }
  if (!absents.empty()) {
    err << "quillmap-cli: " << options.fichier << ": no unit named " << absents[0];
    if (absents.size() > 1) err << " nor " << absents[1];
    err << " in the project's table\n";
    return {};
  }
  return r;
}

// The load every command shares, and the graph of its table.
class Graphe {
 public:
  Graphe(const CliOptions& options, std::ostream& err, bool terminal) : chargement_(options, err, terminal) {}
  bool Charge() {
    if (!chargement_.Charge()) return false;
    // With no Fichiers the graph keeps its default state and the load still counts as a success.
    if (Fichiers) graphe = GrapheDuProjet(*Fichiers);
    return true;
  }
  std::string Fichier() const { return U(chargement_.fichier); }
  UnitGraph graphe;

 private:
  ChargementCli chargement_;
};

// The flush comes first so that a write error still held back by buffering shows in the stream's
// state.
int Termine(std::ostream& out) {
  out.flush();
  return out ? 0 : 1;
}

// Indices of A, B and A give "A -> B -> A"; an empty list gives an empty string.
std::string Fleches(const UnitGraph& g, const std::vector<int>& unites) {
  std::string texte;
  for (int u : unites) texte += (texte.empty() ? "" : " -> ") + Nom(g, u);
  return texte;
}

}  // namespace

int ExecuteCycles(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  Graphe graphe(options, err, terminal);
  if (!graphe.Charge()) return 1;
  const UnitGraph& g = graphe.graphe;
  const GraphCycles cycles = TrouveCycles(g);
  if (options.json) {
    // Starting from Json::array() makes an empty result print as [] rather than null.
    Json interface = Json::array(), tous = Json::array();
    for (const UnitCycle& c : cycles.Interface) {
      interface.push_back(Json{{"units", Noms(g, c.Unites)}, {"path", Noms(g, c.Cycle.Unites)}});
    }
    for (const UnitCycle& c : cycles.Tous) {
      tous.push_back(Json{{"units", Noms(g, c.Unites)}, {"path", Noms(g, c.Cycle.Unites)}, {"interface", c.Interface}});
    }
    out << Json{{"file", graphe.Fichier()}, {"interfaceCycles", std::move(interface)}, {"cycles", std::move(tous)}}
               .dump(2)
        << '\n';
  } else {
    for (const UnitCycle& c : cycles.Interface) out << "interface: " << Fleches(g, c.Cycle.Unites) << '\n';
    for (const UnitCycle& c : cycles.Tous) out << "cycle: " << Fleches(g, c.Cycle.Unites) << '\n';
  }
  // A failed write takes precedence over the cycle status, so kSortieCycles is returned only when
  // the whole report went out.
  if (Termine(out) != 0) return 1;
  // The choice affects the status alone, since both lists are printed whatever it is. If only Tous
  // has entries, Echec::Interface gives 0 and Echec::Tous gives 3; Echec::Aucun matches neither
  // test and gives 0.
  const bool echec = (options.echec == CliOptions::Echec::Interface && !cycles.Interface.empty()) ||
                     (options.echec == CliOptions::Echec::Tous && !cycles.Tous.empty());
  return echec ? kSortieCycles : 0;
}

int ExecuteChemin(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  Graphe graphe(options, err, terminal);
  if (!graphe.Charge()) return 1;
  const UnitGraph& g = graphe.graphe;
  const std::vector<int> unites = Unites(g, options, err);
  if (unites.empty()) return 1;
  // unites[1] relies on the command line having supplied two names, FROM then TO. They may be the
  // same unit, which the failure message marks with "(itself)".
  const std::optional<UseChain> chaine = CheminLePlusCourt(g, unites[0], unites[1]);
  if (!chaine) {
    err << "quillmap-cli: " << Nom(g, unites[0]) << " does not use " << Nom(g, unites[1])
        << (unites[0] == unites[1] ? " (itself)" : "") << ", directly or not\n";
    return 1;
  }
  if (options.json) {
    Json pas = Json::array();
    // Genres[k] labels the step from Unites[k] to Unites[k + 1], so Unites must be one longer than
    // Genres: a chain A, B, C has two kinds, and k = 1 reads B and C.
    for (size_t k = 0; k < chaine->Genres.size(); ++k) {
      pas.push_back(Json{{"from", Nom(g, chaine->Unites[k])},
                         {"to", Nom(g, chaine->Unites[k + 1])},
                         {"kind", NomGenre(chaine->Genres[k])}});
    }
    out << Json{{"file", graphe.Fichier()},
                {"from", Nom(g, unites[0])},
                {"to", Nom(g, unites[1])},
                {"path", Noms(g, chaine->Unites)},
                {"steps", std::move(pas)}}
               .dump(2)
        << '\n';
  } else {
    for (size_t k = 0; k < chaine->Genres.size(); ++k) {
      out << Nom(g, chaine->Unites[k]) << " -> " << Nom(g, chaine->Unites[k + 1]) << " ("
          << NomGenre(chaine->Genres[k]) << ")\n";
    }
  }
  return Termine(out);
}

int ExecuteUtilisateurs(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  Graphe graphe(options, err, terminal);
  if (!graphe.Charge()) return 1;
  const UnitGraph& g = graphe.graphe;
  const std::vector<int> unites = Unites(g, options, err);
  if (unites.empty()) return 1;
  const int n = unites[0];
  // JSON entries are gathered here and printed as one object after the loops, whereas text lines
  // go out as they are found. A unit without users therefore gives an empty array or no text, and
  // still returns 0.
  Json liste = Json::array();
  // The transitive form reports a distance for each unit, the direct form the kind of use.
  if (options.transitif) {
    for (const Distance& d : UtilisateursTransitifs(g, n)) {
      if (options.json) {
        liste.push_back(Json{{"name", Nom(g, d.Unite)}, {"distance", d.Pas}});
      } else {
        out << Nom(g, d.Unite) << ' ' << d.Pas << '\n';
      }
    }
  } else {
    for (const Utilisation& u : UtilisateursDirects(g, n)) {
      if (options.json) {
        liste.push_back(Json{{"name", Nom(g, u.De)}, {"kind", NomGenre(u.Genre)}});
      } else {
        out << Nom(g, u.De) << ' ' << NomGenre(u.Genre) << '\n';
      }
    }
  }
  if (options.json) {
    out << Json{{"file", graphe.Fichier()},
                {"unit", Nom(g, n)},
                {"transitive", options.transitif},
                {"users", std::move(liste)}}
               .dump(2)
        << '\n';
  }
  return Termine(out);
}

int ExecuteExport(const CliOptions& options, std::ostream& out, std::ostream& err, bool terminal) {
  // The output is named relative to where the command started; the load
  // moves the current directory to the project's folder.
  const std::string sortie =
      options.sortie.empty() ? std::string() : std::filesystem::absolute(options.sortie).lexically_normal().string();
  Graphe graphe(options, err, terminal);
  if (!graphe.Charge()) return 1;
  std::string texte;
  switch (options.graphe) {
    case CliOptions::Graphe::Dot:
      texte = ExporteDot(graphe.graphe, LegendeDuProjet());
      break;
    case CliOptions::Graphe::Graphml:
      texte = ExporteGraphml(graphe.graphe);
      break;
    case CliOptions::Graphe::Csv:
      texte = ExporteCsv(graphe.graphe);
      break;
  }
  // With -o nothing goes to out, so its state is not consulted; a failed write leaves by exception
  // instead of a return code.
  if (!sortie.empty()) {
    RemplaceFichier(sortie, texte);
    return 0;
  }
  out << texte;
  return Termine(out);
}

}  // namespace quillmap
