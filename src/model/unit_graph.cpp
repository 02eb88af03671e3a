#include "model/unit_graph.h"

#include <algorithm>
#include <unordered_map>

#include "model/file.h"
#include "model/file_array.h"
#include "platform/encoding.h"
#include "platform/files.h"

namespace quillmap {

const char* NomGenre(UseKind genre) { return genre == UseKind::Interface ? "interface" : "implementation"; }

int UnitGraph::Cherche(std::string_view nom) const {
  for (size_t i = 0; i < Unites.size(); ++i) {
    if (EgauxSansCasse(Unites[i].Nom, nom)) return int(i);
  }
  return -1;
}

UnitGraph GrapheDuProjet(const TFileArray& table) {
  UnitGraph g;
  std::unordered_map<const TFile*, int> numeros;
  for (uint16_t i = 0; i < table.Nombre; ++i) {
    if (table.Elements[i]) numeros.emplace(table.Elements[i], int(g.Unites.size()));
    const TFile* f = table.Elements[i];
    UnitNode n;
    if (f) {
      n.Nom = f->Nom;
      n.Fichier = f->Trouve ? ExpandeChemin(f->NomComplet) : std::string();
      n.Localisation = f->Localisation;
      n.Niveau = f->Niveau;
      n.Trouve = f->Trouve;
    }
    g.Unites.push_back(std::move(n));
  }
  for (uint16_t i = 0; i < table.Nombre; ++i) {
    const TFile* f = table.Elements[i];
    if (!f) continue;
    auto ajoute = [&](const TFileArray* liste, UseKind genre) {
      if (!liste) return;
      for (uint16_t k = 0; k < liste->Nombre; ++k) {
        auto it = numeros.find(liste->Elements[k]);
        if (it != numeros.end()) g.Unites[i].Liens.push_back({it->second, genre});
      }
    };
    ajoute(f->ListeInterface.get(), UseKind::Interface);
    ajoute(f->ListeImplementation.get(), UseKind::Implementation);
  }
  return g;
}

namespace {

bool Retenu(const UseEdge& e, bool interfaceSeule) { return !interfaceSeule || e.Genre == UseKind::Interface; }

}  // namespace

// Tarjan's algorithm with an explicit stack of frames (a unit and the next
// of its edges to follow) in place of recursion.
std::vector<int> ComposantesFortes(const UnitGraph& g, bool interfaceSeule) {
  const int n = int(g.Unites.size());
  std::vector<int> ordre(n, -1), bas(n, 0), composante(n, -1);
  std::vector<char> empile(n, 0);
  std::vector<int> pile;
  struct Cadre {
    int unite;
    size_t lien;
  };
  std::vector<Cadre> appels;
  int suivant = 0, composantes = 0;
  for (int depart = 0; depart < n; ++depart) {
    if (ordre[depart] >= 0) continue;
    auto entre = [&](int v) {
      ordre[v] = bas[v] = suivant++;
      pile.push_back(v);
      empile[v] = 1;
      appels.push_back({v, 0});
    };
    entre(depart);
    while (!appels.empty()) {
      const int v = appels.back().unite;
      const std::vector<UseEdge>& liens = g.Unites[v].Liens;
      if (appels.back().lien < liens.size()) {
        const UseEdge& e = liens[appels.back().lien++];
        if (!Retenu(e, interfaceSeule)) continue;
        if (ordre[e.Vers] < 0) {
          entre(e.Vers);
        } else if (empile[e.Vers]) {
          bas[v] = std::min(bas[v], ordre[e.Vers]);
        }
        continue;
      }
      appels.pop_back();
      if (!appels.empty()) {
        int& parent = bas[appels.back().unite];
        parent = std::min(parent, bas[v]);
      }
      if (bas[v] != ordre[v]) continue;
      int w;
      do {
        w = pile.back();
        pile.pop_back();
        empile[w] = 0;
        composante[w] = composantes;
      } while (w != v);
      ++composantes;
    }
  }
  return composante;
}

namespace {

// Breadth-first search from de for vers over the retained edges, within
// the units where dans[u] == zone (every unit when dans is null). vers is
// recognised at the end of an edge, never at the start: de == vers asks for
// a shortest cycle. parent and genre are scratch space of the graph's size,
// left dirty only on the units of the zone.
std::optional<UseChain> Parcours(const UnitGraph& g, int de, int vers, bool interfaceSeule, const std::vector<int>* dans,
                                 int zone, std::vector<int>& parent, std::vector<UseKind>& genre) {
  auto inclus = [&](int u) { return dans == nullptr || (*dans)[u] == zone; };
  std::vector<int> file{de};
  parent[de] = de;
  std::optional<UseChain> trouve;
  int dernier = -1;
  UseKind dernier_genre = UseKind::Interface;
  for (size_t tete = 0; tete < file.size() && dernier < 0; ++tete) {
    const int u = file[tete];
    for (const UseEdge& e : g.Unites[u].Liens) {
      if (!Retenu(e, interfaceSeule) || !inclus(e.Vers)) continue;
      if (e.Vers == vers) {
        dernier = u;
        dernier_genre = e.Genre;
        break;
      }
      if (parent[e.Vers] >= 0) continue;
      parent[e.Vers] = u;
      genre[e.Vers] = e.Genre;
      file.push_back(e.Vers);
    }
  }
  if (dernier >= 0) {
    UseChain c;
    c.Unites.push_back(vers);
    c.Genres.push_back(dernier_genre);
    for (int u = dernier; u != de; u = parent[u]) {
      c.Unites.push_back(u);
      c.Genres.push_back(genre[u]);
    }
    c.Unites.push_back(de);
    std::reverse(c.Unites.begin(), c.Unites.end());
    std::reverse(c.Genres.begin(), c.Genres.end());
    trouve = std::move(c);
  }
  for (int u : file) parent[u] = -1;
  return trouve;
}

bool SeNomme(const UnitGraph& g, int u, bool interfaceSeule) {
  for (const UseEdge& e : g.Unites[u].Liens) {
    if (e.Vers == u && Retenu(e, interfaceSeule)) return true;
  }
  return false;
}

std::vector<UnitCycle> CyclesDe(const UnitGraph& g, bool interfaceSeule, std::vector<int>& composante) {
  composante = ComposantesFortes(g, interfaceSeule);
  const int n = int(g.Unites.size());
  int nb = 0;
  for (int c : composante) nb = std::max(nb, c + 1);
  // Units are visited in table order, so each component's units come out
  // in table order and the components in the order of their first unit.
  std::vector<std::vector<int>> membres(nb);
  std::vector<int> ordre;
  for (int u = 0; u < n; ++u) {
    if (membres[composante[u]].empty()) ordre.push_back(composante[u]);
    membres[composante[u]].push_back(u);
  }
  std::vector<int> parent(n, -1);
  std::vector<UseKind> genre(n, UseKind::Interface);
  std::vector<UnitCycle> cycles;
  for (int c : ordre) {
    std::vector<int>& unites = membres[c];
    if (unites.size() < 2 && !SeNomme(g, unites[0], interfaceSeule)) continue;
    UnitCycle cycle;
    std::optional<UseChain> chemin =
        Parcours(g, unites[0], unites[0], interfaceSeule, &composante, c, parent, genre);
    // A component that holds a cycle always has one through each unit.
    if (chemin) cycle.Cycle = std::move(*chemin);
    cycle.Unites = std::move(unites);
    cycles.push_back(std::move(cycle));
  }
  return cycles;
}

}  // namespace

GraphCycles TrouveCycles(const UnitGraph& g) {
  GraphCycles r;
  std::vector<int> composante_interface, composante;
  r.Interface = CyclesDe(g, true, composante_interface);
  r.Tous = CyclesDe(g, false, composante);
  // A component of interface uses lies inside one component of the whole
  // graph.
  std::vector<char> marque(g.Unites.size(), 0);
  for (const UnitCycle& c : r.Interface) marque[composante[c.Unites[0]]] = 1;
  for (UnitCycle& c : r.Tous) c.Interface = marque[composante[c.Unites[0]]] != 0;
  return r;
}

std::optional<UseChain> CheminLePlusCourt(const UnitGraph& g, int de, int vers) {
  std::vector<int> parent(g.Unites.size(), -1);
  std::vector<UseKind> genre(g.Unites.size(), UseKind::Interface);
  return Parcours(g, de, vers, false, nullptr, 0, parent, genre);
}

std::vector<Utilisation> UtilisateursDirects(const UnitGraph& g, int n) {
  std::vector<Utilisation> r;
  for (size_t u = 0; u < g.Unites.size(); ++u) {
    bool vu[2] = {false, false};
    for (const UseEdge& e : g.Unites[u].Liens) {
      if (e.Vers == n) vu[e.Genre == UseKind::Interface ? 0 : 1] = true;
    }
    if (vu[0]) r.push_back({int(u), UseKind::Interface});
    if (vu[1]) r.push_back({int(u), UseKind::Implementation});
  }
  return r;
}

std::vector<Distance> UtilisateursTransitifs(const UnitGraph& g, int n) {
  const int total = int(g.Unites.size());
  // Who uses whom, the edges turned round; a unit naming another twice
  // counts once.
  std::vector<std::vector<int>> utilisateurs(total);
  for (int u = 0; u < total; ++u) {
    for (const UseEdge& e : g.Unites[u].Liens) {
      std::vector<int>& l = utilisateurs[e.Vers];
      if (l.empty() || l.back() != u) l.push_back(u);
    }
  }
  std::vector<int> pas(total, -1);
  std::vector<int> file{n};
  pas[n] = 0;
  std::vector<Distance> r;
  int boucle = -1;  // n's own distance, when a cycle brings it back
  for (size_t tete = 0; tete < file.size(); ++tete) {
    const int v = file[tete];
    for (int u : utilisateurs[v]) {
      if (u == n) {
        if (boucle < 0) boucle = pas[v] + 1;
        continue;
      }
      if (pas[u] >= 0) continue;
      pas[u] = pas[v] + 1;
      file.push_back(u);
    }
  }
  for (size_t i = 1; i < file.size(); ++i) r.push_back({file[i], pas[file[i]]});
  if (boucle > 0) r.push_back({n, boucle});
  std::sort(r.begin(), r.end(), [](const Distance& a, const Distance& b) {
    return a.Pas != b.Pas ? a.Pas < b.Pas : a.Unite < b.Unite;
  });
  return r;
}

}  // namespace quillmap
