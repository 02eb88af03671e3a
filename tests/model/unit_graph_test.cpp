// The uses graph: cycles of both kinds with a shortest cycle each, chains,
// users, on small graphs written by hand; long chains on a small stack; and
// the graph of a loaded project.

#include "model/unit_graph.h"

#include <pthread.h>

#include <functional>
#include <gtest/gtest.h>
#include <sstream>

#include "project_fixture.h"

namespace quillmap {
namespace {

// A unit written "A: B C | D": A names B and C in its interface and D in
// its implementation. Units are numbered in the order given.
UnitGraph Graphe(const std::vector<std::string>& unites) {
  UnitGraph g;
  for (const std::string& u : unites) g.Unites.push_back({u.substr(0, u.find(':')), "", 0, 1, true, {}});
  for (size_t i = 0; i < unites.size(); ++i) {
    std::istringstream mots(unites[i].substr(unites[i].find(':') + 1));
    UseKind genre = UseKind::Interface;
    for (std::string mot; mots >> mot;) {
      if (mot == "|") {
        genre = UseKind::Implementation;
        continue;
      }
      const int vers = g.Cherche(mot);
      if (vers < 0) throw std::invalid_argument("no unit " + mot);
      g.Unites[i].Liens.push_back({vers, genre});
    }
  }
  return g;
}

std::string Noms(const UnitGraph& g, const std::vector<int>& unites) {
  std::string s;
  for (int u : unites) s += (s.empty() ? "" : " ") + g.Unites[size_t(u)].Nom;
  return s;
}

// Every step of the chain is an edge of the graph, of the kind it says
// (interface alone when asked).
void VerifieChaine(const UnitGraph& g, const UseChain& c, bool interfaceSeule) {
  ASSERT_EQ(c.Genres.size() + 1, c.Unites.size());
  for (size_t k = 0; k < c.Genres.size(); ++k) {
    const std::vector<UseEdge>& liens = g.Unites[size_t(c.Unites[k])].Liens;
    const bool existe = std::any_of(liens.begin(), liens.end(), [&](const UseEdge& e) {
      return e.Vers == c.Unites[k + 1] && e.Genre == c.Genres[k];
    });
    EXPECT_TRUE(existe) << "step " << k << " of " << Noms(g, c.Unites);
    if (interfaceSeule) EXPECT_EQ(c.Genres[k], UseKind::Interface);
  }
}

// One line per cycle: "units / path", "+" after the path of a component of
// the whole graph that holds an interface cycle.
std::string Resume(const UnitGraph& g, const std::vector<UnitCycle>& cycles) {
  std::string s;
  for (const UnitCycle& c : cycles) {
    s += Noms(g, c.Unites) + " / " + Noms(g, c.Cycle.Unites) + (c.Interface ? " +" : "") + "\n";
  }
  return s;
}

TEST(UnitGraphCycles, BothKindsWithAShortestCycleThroughTheFirstUnit) {
  struct Cas {
    const char* quoi;
    std::vector<std::string> unites;
    std::string interface;  // Resume of the interface cycles
    std::string tous;       // Resume of the whole graph's
  } cas[] = {
      {"a chain has none", {"A: B", "B: | C", "C:"}, "", ""},
      {"a unit naming itself in its interface", {"A: A", "B: A"}, "A / A A\n", "A / A A +\n"},
      {"a unit naming itself in its implementation", {"A: | A"}, "", "A / A A\n"},
      {"two units through their interfaces", {"A: B", "B: A"}, "A B / A B A\n", "A B / A B A +\n"},
      {"a cycle through an implementation", {"A: B", "B: | A"}, "", "A B / A B A\n"},
      {"units in table order, whatever the order of the cycle",
       {"A: | C", "B: A", "C: B"}, "", "A B C / A C B A\n"},
      {"an interface cycle inside a larger component",
       {"A: B", "B: A | C", "C: A"}, "A B / A B A\n", "A B C / A B A +\n"},
      {"the interface cycle takes no implementation use, the whole graph's may",
       {"A: B", "B: C | A", "C: A"}, "A B C / A B C A\n", "A B C / A B A +\n"},
      {"the shortest of two cycles through the first unit",
       {"A: B E", "B: C", "C: D", "D: A", "E: A"}, "A B C D E / A E A\n", "A B C D E / A E A +\n"},
      {"separate components in the order of their first unit",
       {"Z: Y", "Y: Z", "A: | B", "B: | A", "C: C"}, "Z Y / Z Y Z\nC / C C\n",
       "Z Y / Z Y Z +\nA B / A B A\nC / C C +\n"},
      {"a unit named twice in one list is one edge more, no cycle", {"A: B B", "B:"}, "", ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    const UnitGraph g = Graphe(c.unites);
    const GraphCycles cycles = TrouveCycles(g);
    EXPECT_EQ(Resume(g, cycles.Interface), c.interface);
    EXPECT_EQ(Resume(g, cycles.Tous), c.tous);
    for (const UnitCycle& cy : cycles.Interface) VerifieChaine(g, cy.Cycle, true);
    for (const UnitCycle& cy : cycles.Tous) VerifieChaine(g, cy.Cycle, false);
  }
}

TEST(UnitGraphPaths, AShortestChainWithTheKindOfEachUse) {
  const UnitGraph g = Graphe({"A: B | C", "B: D", "C: D", "D: | E", "E:", "F: F", "G: | A"});
  struct Cas {
    const char* de;
    const char* vers;
    std::string chaine;  // "" for none; else the units, then the kinds' initials
  } cas[] = {
      {"A", "B", "A B i"},
      {"A", "E", "A B D E iim"},  // through B (the interface) before C
      {"G", "E", "G A B D E miim"},
      {"C", "A", ""},
      {"E", "A", ""},
      {"A", "A", ""},           // no cycle through A
      {"F", "F", "F F i"},      // itself: a cycle of one
      {"a", "d", "A B D ii"},   // names as Pascal compares them
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.de) + " to " + c.vers);
    const int de = g.Cherche(c.de), vers = g.Cherche(c.vers);
    ASSERT_GE(de, 0);
    ASSERT_GE(vers, 0);
    std::optional<UseChain> chaine = CheminLePlusCourt(g, de, vers);
    std::string texte;
    if (chaine) {
      VerifieChaine(g, *chaine, false);
      texte = Noms(g, chaine->Unites) + " ";
      for (UseKind k : chaine->Genres) texte += k == UseKind::Interface ? 'i' : 'm';
    }
    EXPECT_EQ(texte, c.chaine);
  }
  EXPECT_EQ(g.Cherche("Nowhere"), -1);
}

TEST(UnitGraphUsers, DirectUsersWithTheirKindAndTransitiveOnesWithTheirDistance) {
  // C is named by A in both lists and twice by B; D lies on a cycle with C.
  const UnitGraph g = Graphe({"A: C | C", "B: | C C", "C: D", "D: C", "E: A", "F:"});
  auto direct = [&](const char* nom) {
    std::string s;
    for (const Utilisation& u : UtilisateursDirects(g, g.Cherche(nom))) {
      s += g.Unites[size_t(u.De)].Nom + (u.Genre == UseKind::Interface ? "i " : "m ");
    }
    return s;
  };
  auto transitif = [&](const char* nom) {
    std::string s;
    for (const Distance& d : UtilisateursTransitifs(g, g.Cherche(nom))) {
      s += g.Unites[size_t(d.Unite)].Nom + std::to_string(d.Pas) + " ";
    }
    return s;
  };
  EXPECT_EQ(direct("C"), "Ai Am Bm Di ");
  EXPECT_EQ(direct("F"), "");
  // C comes back to itself through D; A is not on a cycle.
  EXPECT_EQ(transitif("C"), "A1 B1 D1 C2 E2 ");
  EXPECT_EQ(transitif("A"), "E1 ");
  EXPECT_EQ(transitif("E"), "");
}

// Runs f on a thread whose stack holds a few hundred small frames at most:
// a search that recursed once per unit of a long chain would overflow it.
void SurPetitePile(const std::function<void()>& f) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, 64 * 1024);
  pthread_t fil;
  auto lance = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&fil, &attr, lance, const_cast<std::function<void()>*>(&f)), 0);
  pthread_join(fil, nullptr);
  pthread_attr_destroy(&attr);
}

TEST(UnitGraphLarge, AFiveThousandUnitChainNeedsNoDeepStack) {
  constexpr int kUnites = 5000;
  UnitGraph chaine;
  for (int i = 0; i < kUnites; ++i) {
    chaine.Unites.push_back({"U" + std::to_string(i), "", 0, 1, true, {}});
    if (i + 1 < kUnites) chaine.Unites.back().Liens.push_back({i + 1, UseKind::Interface});
  }
  UnitGraph boucle = chaine;
  boucle.Unites.back().Liens.push_back({0, UseKind::Implementation});

  GraphCycles sans, avec;
  std::optional<UseChain> bout;
  std::vector<Distance> amont;
  SurPetitePile([&] {
    sans = TrouveCycles(chaine);
    avec = TrouveCycles(boucle);
    bout = CheminLePlusCourt(chaine, 0, kUnites - 1);
    amont = UtilisateursTransitifs(chaine, kUnites - 1);
  });
  EXPECT_TRUE(sans.Interface.empty());
  EXPECT_TRUE(sans.Tous.empty());
  EXPECT_TRUE(avec.Interface.empty());
  ASSERT_EQ(avec.Tous.size(), 1u);
  EXPECT_EQ(avec.Tous[0].Unites.size(), size_t(kUnites));
  ASSERT_EQ(avec.Tous[0].Cycle.Unites.size(), size_t(kUnites) + 1);
  EXPECT_EQ(avec.Tous[0].Cycle.Unites.back(), 0);
  EXPECT_EQ(avec.Tous[0].Cycle.Genres.back(), UseKind::Implementation);
  ASSERT_TRUE(bout);
  EXPECT_EQ(bout->Unites.size(), size_t(kUnites));
  ASSERT_EQ(amont.size(), size_t(kUnites) - 1);
  EXPECT_EQ(amont.front().Unite, kUnites - 2);
  EXPECT_EQ(amont.back().Unite, 0);
  EXPECT_EQ(amont.back().Pas, kUnites - 1);
}

class ProjectGraphTest : public test::ProjectTest {};

TEST_F(ProjectGraphTest, TheTableInItsOrderWithBothListsAsTheSortLeftThem) {
  Ecris("P.dpr", "program P;\nuses B, A, Lost;\nbegin end.\n");
  Ecris("A.pas", "unit A;\ninterface\nuses B;\nimplementation\nuses A, C;\nend.\n");
  Ecris("B.pas", "unit B;\ninterface\nimplementation\nuses A;\nend.\n");
  Ecris("C.pas", "unit C;\ninterface\nimplementation\nend.\n");
  Charge("P.dpr");
  const UnitGraph g = GrapheDuProjet(*Fichiers);
  ASSERT_EQ(g.Unites.size(), size_t(Fichiers->Nombre));
  std::string texte;
  for (size_t i = 0; i < g.Unites.size(); ++i) {
    const UnitNode& n = g.Unites[i];
    EXPECT_EQ(n.Nom, Fichiers->Elements[i]->Nom);
    texte += n.Nom + "@" + std::to_string(n.Localisation) + ":";
    for (const UseEdge& e : n.Liens) {
      texte += std::string(" ") + (e.Genre == UseKind::Interface ? "i" : "m") + g.Unites[size_t(e.Vers)].Nom;
    }
    texte += "\n";
  }
  EXPECT_EQ(texte, "Lost@-1:\nC@0:\nA@0: iB mC mA\nB@0: mA\nP@0: mLost mA mB\n");
  EXPECT_EQ(g.Unites[1].Fichier, RepertoireCourant() + "/C.pas") << "a full path, as list gives it";
  EXPECT_EQ(g.Unites[0].Fichier, "");
  EXPECT_FALSE(g.Unites[0].Trouve);
  EXPECT_EQ(g.Cherche("lost"), 0);
}

}  // namespace
}  // namespace quillmap
