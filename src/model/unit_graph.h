#pragma once
// The uses graph of a loaded project, and the questions people ask of it.
//
// Nodes are the units of the sorted project table, in table order (found,
// not found and basic units alike, the root included); a node's number is
// its place in the table. Edges go from a unit to each entry of its
// interface list, then to each entry of its implementation list, in the
// order the lists hold them after the sort (as `quillmap-cli list` prints
// them). A unit that names itself has an edge to itself.
//
// Cycles come in two kinds: a cycle made of interface uses alone is one the
// compiler refuses ("circular unit reference"); a cycle through an
// implementation use compiles but ties its units together. Every search
// here is iterative and linear in the size of the graph: a chain of
// thousands of units costs neither deep recursion nor quadratic time.
//
// Texts are Windows-1252, as in the model.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmap {

class TFileArray;

enum class UseKind : uint8_t { Interface, Implementation };

// "interface" or "implementation".
const char* NomGenre(UseKind genre);

struct UseEdge {
  int Vers;
  UseKind Genre;
};

struct UnitNode {
  std::string Nom;
  std::string Fichier;  // full path; empty unless Trouve
  int Localisation = -1;  // -2 basic unit, -1 not found, 0 and up a location
  int Niveau = 0;
  bool Trouve = false;
  std::vector<UseEdge> Liens;
};

class UnitGraph {
 public:
  std::vector<UnitNode> Unites;

  // The unit named nom, letter case ignored as Pascal ignores it; -1 when
  // the table has none.
  int Cherche(std::string_view nom) const;
};

// The graph of table (sorted), independent of it afterwards.
UnitGraph GrapheDuProjet(const TFileArray& table);

// Strongly connected components of the graph, or of its interface edges
// alone: each unit's component number, numbers from 0 without gaps.
std::vector<int> ComposantesFortes(const UnitGraph& g, bool interfaceSeule);

// A chain of uses: Unites[0] uses Unites[1] (a use of kind Genres[0]), and
// so on; Genres has one entry fewer than Unites.
struct UseChain {
  std::vector<int> Unites;
  std::vector<UseKind> Genres;
};

// A strongly connected component that holds a cycle (two units or more, or
// one unit naming itself): its units in table order and one shortest cycle
// through the first of them, which starts and ends with it.
struct UnitCycle {
  std::vector<int> Unites;
  UseChain Cycle;
  // For a component of the whole graph: it holds a cycle of interface uses.
  bool Interface = false;
};

struct GraphCycles {
  std::vector<UnitCycle> Interface;  // components of the interface edges alone
  std::vector<UnitCycle> Tous;       // components of the whole graph
};

// Both lists ordered by their first unit's place in the table.
GraphCycles TrouveCycles(const UnitGraph& g);

// One shortest chain of uses from de to vers (each step any kind); from a
// unit to itself, a shortest cycle through it. None when vers cannot be
// reached.
std::optional<UseChain> CheminLePlusCourt(const UnitGraph& g, int de, int vers);

struct Utilisation {
  int De;
  UseKind Genre;
};
// The units whose lists name n, in table order, each kind once (interface
// first).
std::vector<Utilisation> UtilisateursDirects(const UnitGraph& g, int n);

struct Distance {
  int Unite;
  int Pas;  // the fewest uses from Unite to n
};
// Every unit from which a chain of uses reaches n, nearest first, then in
// table order; n itself only when it lies on a cycle.
std::vector<Distance> UtilisateursTransitifs(const UnitGraph& g, int n);

}  // namespace quillmap
