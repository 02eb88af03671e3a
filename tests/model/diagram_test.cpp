// Layout and drawing of small diagrams computed by hand, the large-table and
// small-table layouts, marks and options, and the fitting of names.

#include "model/diagram.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>

#include "model/file.h"
#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/files.h"
#include "platform/metafile.h"
#include "settings/basic_units.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "settings/simplification.h"
#include "project_fixture.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

// Every character is as wide as the font's width and as high as its height:
// sizes that can be worked out by hand.
class MesureSimple : public TTextMeasurer {
 public:
  int facteur = 1;
  TSize Extent(const TLogFont& f, std::string_view texte) override {
    return {int32_t(texte.size()) * std::abs(f.Width) * facteur, std::abs(f.Height)};
  }
  TTextMetric Metrics(const TLogFont& f) override {
    return {std::abs(f.Height), std::abs(f.Height) * 4 / 5, std::abs(f.Height) / 5, 0, std::abs(f.Width)};
  }
};

std::string Cadre(const TRect& r) {
  return std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) + "," +
         std::to_string(r.Bottom);
}

bool Contient(const std::string& dump, const std::string& ligne) {
  return dump.find(ligne + "\n") != std::string::npos;
}

class DiagramTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    OptionsAeration() = TOptionsAeration{};
  }

  MesureSimple mesure_;
  TMetafile mf_{mesure_};
};

TEST_F(DiagramTest, ThreeUnitsLaidOutByHand) {
  Ecris("P.dpr", "program P;\nuses A, B;\nbegin end.\n");
  Ecris("A.pas", "unit A;\ninterface\nuses B;\nimplementation\nend.\n");
  Ecris("B.pas", "unit B;\ninterface\nimplementation\nend.\n");
  Charge("P.dpr");
  TRect zone = ComposeDiagramme(mf_);

  // Rows 2000 / 3 + 1; W = 2 + 3 + 4 link columns; C = 3 characters.
  EXPECT_EQ(Fichiers->HauteurLigne, 667);
  EXPECT_EQ(Fichiers->LargeurNom, 1800);  // (3 div 3) * 2 * (2700 div 3)
  EXPECT_EQ(Fichiers->Ecart, 100);        // (2700 - 1800) div 9
  EXPECT_EQ(Rayon, 50);
  EXPECT_EQ(Cadre(zone), "0,0,2700,2668");  // four rows: three units and the band
  // The picture keeps one unit past the area for the lines on its edges.
  EXPECT_EQ(mf_.Width, 2701);
  EXPECT_EQ(mf_.Height, 2669);
  EXPECT_EQ(Cadre(Unite("B")->Cadre), "200,1334,2000,2001");
  EXPECT_EQ(Cadre(Unite("A")->Cadre), "500,667,2300,1334");
  EXPECT_EQ(Cadre(Unite("P")->Cadre), "900,0,2700,667");
  EXPECT_EQ(Unite("B")->XLien, 2000);
  EXPECT_EQ(Unite("B")->YLien, 1667);
  EXPECT_EQ(Cadre(UBase->Cadre), "0,0,0,0");  // no basic unit: no band

  std::string dump = mf_.Dump();
  // A's interface bar, then its link to B: down, across to B's box, a disc.
  EXPECT_TRUE(Contient(dump, "rectangle 2100 1234 2250 1334")) << dump;
  EXPECT_TRUE(Contient(dump, "moveto 2200 1334\nlineto 2200 1667"));
  EXPECT_TRUE(Contient(dump, "moveto 2200 1667\nlineto 2000 1667"));
  EXPECT_TRUE(Contient(dump, "ellipse 2150 1617 2250 1717"));
  // P has no interface list: the small block, then its implementation line.
  EXPECT_TRUE(Contient(dump, "rectangle 2400 567 2450 667"));
  EXPECT_TRUE(Contient(dump, "moveto 2450 667\nlineto 2700 667"));
  // Inside (902, 2)-(2698, 665): font 398 high and 199 wide, centred.
  EXPECT_TRUE(Contient(dump, "font #2 h=398 w=199 weight=400 face=Times New Roman")) << dump;
  EXPECT_TRUE(Contient(dump, "text 1800 134 \"P\""));

  EXPECT_EQ(Fichiers->ItemAtPos(950, 10), Unite("P"));
  EXPECT_EQ(Fichiers->ItemAtPos(899, 10), nullptr);
  EXPECT_EQ(Fichiers->ItemAtPos(2699, 666), Unite("P"));
  EXPECT_EQ(Fichiers->ItemAtPos(2700, 10), nullptr);
}

TEST_F(DiagramTest, NotFoundUnitsAndTheBand) {
  Ecris("P.dpr", "program P;\nuses SysUtils, Lost, Gone, A;\nbegin end.\n");
  Ecris("A.pas", "unit A;\ninterface\nuses SysUtils;\nimplementation\nend.\n");
  Charge("P.dpr", [] { AjouteUniteDeBase("SysUtils"); });
  ComposeDiagramme(mf_);
  // Table: SysUtils, Gone, Lost (not found, later first), A, P.
  ASSERT_EQ(Fichiers->NbBase, 1);
  ASSERT_EQ(Fichiers->NbNonTrouves, 2);
  const int32_t h = Fichiers->HauteurLigne;
  EXPECT_EQ(h, 2000 / 4 + 1);
  // Not-found units fill the rows under the staircase, at the left edge.
  EXPECT_EQ(Cadre(Fichiers->Elements[2]->Cadre), "0," + std::to_string(2 * h) + "," +
                                                      std::to_string(Fichiers->LargeurNom) + "," +
                                                      std::to_string(3 * h));
  EXPECT_EQ(Fichiers->Elements[1]->Cadre.Top, 3 * h);
  EXPECT_EQ(UBase->Cadre.Top, 4 * h);
  EXPECT_EQ(Fichiers->ItemAtPos(5, 4 * h + 1), UBase);
  // A's link to the basic unit goes down to the band.
  std::string dump = mf_.Dump();
  EXPECT_NE(dump.find("lineto " + std::to_string(Unite("A")->Cadre.Right - Fichiers->Ecart) + " " +
                      std::to_string(4 * h)),
            std::string::npos);
}

TEST_F(DiagramTest, MarksFollowTheOptions) {
  Ecris("P.dpr", "program P;\nuses A, SysUtils;\nbegin end.\n");
  Ecris("A.pas", "unit A;\ninterface\nuses SysUtils;\nimplementation\nend.\n");
  Charge("P.dpr", [] { AjouteUniteDeBase("SysUtils"); });
  ComposeDiagramme(mf_);
  TFile* a = Unite("A");
  const TRect avant = a->Cadre;
  const std::string tout = mf_.Dump();

  a->Aere = true;
  OptionsAeration() = {false, false, true, false};  // only the label goes
  ComposeDiagramme(mf_);
  EXPECT_EQ(Cadre(a->Cadre), Cadre(avant));  // keeps its place
  EXPECT_EQ(mf_.Dump().find("text " + std::to_string((avant.Left + avant.Right) / 2)), std::string::npos);
  EXPECT_EQ(Fichiers->ItemAtPos(avant.Left + 1, avant.Top + 1), nullptr);  // a marked label never answers

  UBase->Aere = true;
  OptionsAeration() = {true, true, true, true};
  ComposeDiagramme(mf_);
  std::string dump = mf_.Dump();
  // No link reaches the band nor A; A draws no links of its own.
  EXPECT_EQ(dump.find("lineto " + std::to_string(a->XLien)), std::string::npos);
  EXPECT_LT(dump.size(), tout.size());
  EXPECT_EQ(Fichiers->ItemAtPos(1, UBase->Cadre.Top + 1), UBase);  // the band answers, marked or not
}

TEST_F(DiagramTest, LargeTablesWidenAndKeepRowsLegible) {
  std::string uses = "program P;\nuses U0";
  for (int i = 1; i < 400; ++i) uses += ", UnitWithAFairlyLongName" + std::to_string(i);
  Ecris("P.dpr", uses + ";\nbegin end.\n");
  Ecris("U0.pas", "unit U0; interface implementation end.");
  for (int i = 1; i < 400; ++i) {
    Ecris("UnitWithAFairlyLongName" + std::to_string(i) + ".pas", "unit X; interface uses U0; implementation end.");
  }
  Charge("P.dpr");
  TRect zone = ComposeDiagramme(mf_);
  // 401 rows of 2000 / 401 = 4 would be illegible: 12 * 401 high instead.
  EXPECT_EQ(Fichiers->HauteurLigne, 12 * 401 / 401 + 1);
  EXPECT_GE(Fichiers->Ecart, 2);
  EXPECT_GT(zone.Right, 2700);
  // Link columns: P 400 + 2, U0 2, each of the 399 others 1 + 2.
  EXPECT_EQ(zone.Right, Fichiers->LargeurNom + Fichiers->Ecart * (402 + 2 + 399 * 3));
  // Every name got a legible share of the width, and the name column is wide
  // enough for the longest name ("UnitWithAFairlyLongName399", 26
  // characters) in characters half a row wide: 26 * 13 div 2, where the
  // average name alone would give 25 * 2 * 2.
  EXPECT_GE(Fichiers->LargeurNom, 2 * 2 * (Unite("UnitWithAFairlyLongName1")->Nom.size() - 1));
  EXPECT_EQ(Fichiers->LargeurNom, 169);
}

// Only an area the large-table mend enlarged widens its name column, to the
// longest name drawn in a box: the staircase's units and the units not
// found, never the basic units, whose names share the band. The link columns
// keep their step and the area's right edge follows the column.
TEST_F(DiagramTest, EnlargedLayoutsWidenTheNameColumnToTheLongestName) {
  struct Cas {
    const char* quoi;
    std::string perdu;  // a unit not found, used by the root; none if empty
    std::string base;   // a basic unit used by the root; none if empty
    int32_t hauteurLigne, largeurNom, ecart, droite;
  };
  // 199 units "U001".."U199" used by P, none using anything: W = 201 + 199 * 2
  // link columns (two more with the extra units), C = 199 * 4 + 1, D = 200.
  // The width is enough (2700 div 797 = 3, Ecart 2682 div W = 4) but 200
  // rows of 10 are not: rows of 12 * 200 div 200 + 1.
  const Cas cas[] = {
      {"rows enlarged: the longest name has 4 characters", "", "", 13, 4 * 13 / 2, 4, 26 + 599 * 4},
      {"a unit not found holds the longest name; a longer basic unit does not count",
       std::string(40, 'Q'), std::string(60, 'B'), 13, 40 * 13 / 2, 4, 260 + 601 * 4},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    std::string uses = "program P;\nuses U001";
    for (int i = 2; i < 200; ++i) uses += ", U" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
    if (!c.perdu.empty()) uses += ", " + c.perdu;
    if (!c.base.empty()) uses += ", " + c.base;
    Ecris("P.dpr", uses + ";\nbegin end.\n");
    for (int i = 1; i < 200; ++i) {
      std::string nom = "U" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i);
      Ecris(nom + ".pas", "unit " + nom + "; interface implementation end.");
    }
    Charge("P.dpr", [&] {
      if (!c.base.empty()) AjouteUniteDeBase(c.base);
    });
    TRect zone = ComposeDiagramme(mf_);
    EXPECT_EQ(Fichiers->HauteurLigne, c.hauteurLigne);
    EXPECT_EQ(Fichiers->LargeurNom, c.largeurNom);
    EXPECT_EQ(Fichiers->Ecart, c.ecart);
    EXPECT_EQ(zone.Right, c.droite);
    EXPECT_EQ(Unite("P")->Cadre.Right, c.droite);
  }
}

TEST_F(DiagramTest, OneUnitAndOnlyBasicUnitsStillDraw) {
  Ecris("P.dpr", "program P;\nuses SysUtils, Classes;\nbegin end.\n");
  Charge("P.dpr", [] {
    AjouteUniteDeBase("SysUtils");
    AjouteUniteDeBase("Classes");
  });
  TRect zone = ComposeDiagramme(mf_);
  EXPECT_GT(Fichiers->Ecart, 0);
  EXPECT_GE(Rayon, 1);
  EXPECT_LE(zone.Right, 2700);
  EXPECT_GT(Unite("P")->Cadre.Right, Unite("P")->Cadre.Left);

  // The project's own folder marked basic: the root itself is a basic unit.
  Charge("P.dpr", [] { Parametres().ListeLocalisations[0]->BaseLocalisation = true; });
  ASSERT_EQ(Fichiers->Nombre, Fichiers->GetNumberOfElements());
  zone = ComposeDiagramme(mf_);
  EXPECT_EQ(Fichiers->NbLignes, 0);
  EXPECT_EQ(Cadre(UBase->Cadre), Cadre(zone));
  EXPECT_EQ(Fichiers->ItemAtPos(10, 10), UBase);
}

TEST_F(DiagramTest, EmptyTableDrawsNothingOnTheWholeArea) {
  Fichiers = new TFileArray();
  TRect zone = ComposeDiagramme(mf_);
  EXPECT_EQ(Cadre(zone), "0,0,2700,2000");
  EXPECT_EQ(Fichiers->ItemAtPos(10, 10), nullptr);
  EXPECT_EQ(mf_.Limites().Right, 0);
}

TEST(EcritDansCadre, ShrinksTheTemplateFontUntilTheNameFits) {
  MesureSimple mesure;
  TMetafile mf(mesure);
  EcritDansCadre(mf, TRect{0, 0, 100, 40}, "ABCD", kCentreCentre);
  // Inside 96 x 36: targets 58 x 22; width 58 / 4 = 14, then half the height.
  std::string dump = mf.Dump();
  EXPECT_TRUE(Contient(dump, "font #1 h=22 w=11 weight=400 face=Times New Roman")) << dump;
  EXPECT_TRUE(Contient(dump, "text 50 9 \"ABCD\""));

  mesure.facteur = 2;  // twice as wide: the width shrinks to 58 / 8
  mf.Vide();
  EcritDansCadre(mf, TRect{0, 0, 100, 40}, "ABCD", kCentreCentre);
  EXPECT_TRUE(Contient(mf.Dump(), "font #1 h=22 w=7 weight=400 face=Times New Roman")) << mf.Dump();

  mf.Vide();
  EcritDansCadre(mf, TRect{0, 0, 3, 3}, "", kCentreCentre);  // nothing to fit: no endless loop
  EXPECT_NE(mf.Dump().find("text "), std::string::npos);
}

// A font 0 high or wide means "the default size" to every reader: a name
// that cannot fit keeps a font of at least 1 by 1 instead.
TEST(EcritDansCadre, TheFontNeverGoesBelowOneUnit) {
  struct Cas {
    const char* quoi;
    TRect cadre;
    std::string texte;
    int facteur;
    const char* police;
  } cas[] = {
      // Inside 36 x 36: target width 22 for 50 characters.
      {"a long name in a narrow box", {0, 0, 40, 40}, std::string(50, 'N'), 1, "h=2 w=1"},
      // Inside 196 x 1: target height 1, half of it 0.
      {"a box one unit high inside", {0, 0, 200, 5}, "ABCD", 1, "h=1 w=1"},
      {"a box smaller than its margins", {0, 0, 3, 3}, "AB", 1, "h=1 w=1"},
      // Starts 22 x 11 inside 96 x 36, shrinks its width while 400 times too wide.
      {"shrinking stops at 1", {0, 0, 100, 40}, "ABCD", 100, "h=22 w=1"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.quoi);
    MesureSimple mesure;
    mesure.facteur = c.facteur;
    TMetafile mf(mesure);
    EcritDansCadre(mf, c.cadre, c.texte, kCentreCentre);
    EXPECT_TRUE(Contient(mf.Dump(), std::string("font #1 ") + c.police + " weight=400 face=Times New Roman"))
        << mf.Dump();
  }
}

}  // namespace
}  // namespace quillmap

namespace quillmap {
namespace {

class Collecteur : public TDocumentationSink {
 public:
  void AjouteUnite(const std::string& Nom, const std::string& Image, const std::string& NomComplet) override {
    noms.push_back(Nom);
    images.push_back(Image);
    (void)NomComplet;
  }
  std::vector<std::string> noms, images;
};

TEST_F(DiagramTest, ManyLinksWidenTheBoxToTheLeftDownToZero) {
  std::string uses = "program P;\nuses A0";
  for (int i = 1; i < 60; ++i) uses += ", A" + std::to_string(i);
  Ecris("P.dpr", uses + ";\nbegin end.\n");
  for (int i = 0; i < 60; ++i) Ecris("A" + std::to_string(i) + ".pas", "unit A; interface implementation end.");
  Charge("P.dpr");
  ComposeDiagramme(mf_);
  const TFile& p = *Unite("P");
  const int32_t S = Fichiers->Ecart;
  ASSERT_GT(60 * S, Fichiers->LargeurNom);  // the links need more than a box
  EXPECT_EQ(p.Cadre.Left, std::max(p.Cadre.Right - 62 * S, 0));
  EXPECT_EQ(p.XLien, p.Cadre.Right);
}

TEST_F(DiagramTest, ADocumentGetsEveryFoundUnitThatIsNotLeftOut) {
  Ecris("P.dpr", "program P;\nuses A, B, Lost;\nbegin end.\n");
  Ecris("A.pas", "unit A; interface implementation end.");
  Ecris("B.pas", "unit B; interface implementation end.");
  Charge("P.dpr");
  Collecteur doc;
  GenerationWord = true;
  GenerateurWord = &doc;
  Unite("B")->Aere = true;  // cbDoc is on by default: B gets no chapter
  ComposeDiagramme(mf_);
  GenerationWord = false;
  GenerateurWord = nullptr;
  EXPECT_EQ(doc.noms, (std::vector<std::string>{"A", "P"}));
  EXPECT_EQ(doc.images[0], ExpandeChemin(Parametres().RepertoireImages + "/A.BMP"));
}

// Lines of text split at line ends.
std::vector<std::string> Lignes(const std::string& texte) {
  std::vector<std::string> lignes;
  std::istringstream in(texte);
  for (std::string l; std::getline(in, l);) lignes.push_back(l);
  return lignes;
}

TEST_F(DiagramTest, HighlightedLinksAreDrawnAgainInRedOverAnUnchangedDrawing) {
  Ecris("P.dpr", "program P;\nuses A, B, C;\nbegin end.\n");
  Ecris("A.pas", "unit A;\ninterface\nuses B, C;\nimplementation\nend.\n");
  Ecris("B.pas", "unit B;\ninterface\nuses C;\nimplementation\nuses A;\nend.\n");
  Ecris("C.pas", "unit C;\ninterface\nimplementation\nend.\n");
  Charge("P.dpr");
  ComposeDiagramme(mf_);
  const std::string simple = mf_.Dump();
  const std::vector<DiagramLink> cycle{{Unite("A"), UseKind::Interface, Unite("B")},
                                       {Unite("B"), UseKind::Implementation, Unite("A")}};
  ComposeDiagramme(mf_, &cycle);
  const std::string surligne = mf_.Dump();

  // The drawing as it was, then only the two links once more.
  ASSERT_TRUE(surligne.starts_with(simple));
  const std::vector<std::string> ajout = Lignes(surligne.substr(simple.size()));
  const std::vector<std::string> avant = Lignes(simple);
  int traits = 0, disques = 0;
  for (const std::string& l : ajout) {
    if (l.starts_with("pen ")) {
      EXPECT_TRUE(l.ends_with(" width=" + std::to_string(Fichiers->Ecart / 3) + " color=255,0,0")) << l;
    } else if (l.starts_with("brush ")) {
      EXPECT_TRUE(l.ends_with(" color=255,0,0")) << l;
    } else if (l.starts_with("moveto ") || l.starts_with("lineto ") || l.starts_with("ellipse ")) {
      // Exactly over a part of a link of the plain drawing.
      EXPECT_NE(std::find(avant.begin(), avant.end(), l), avant.end()) << l;
      traits += l.starts_with("lineto ");
      disques += l.starts_with("ellipse ");
    } else {
      EXPECT_TRUE(l.starts_with("select ") || l.starts_with("delete ")) << l;
    }
  }
  EXPECT_EQ(traits, 4);  // down and across, for each link
  EXPECT_EQ(disques, 2);
  // A's link to B leaves A's box at B's column (A's two interface links
  // stand left of the box's right edge, in list order), and ends at B's box.
  const TFile& a = *Unite("A");
  const TFile& b = *Unite("B");
  const int32_t rang = a.ListeInterface->Elements[0] == &b ? 0 : 1;
  const int32_t c = a.Cadre.Right - (2 - rang) * a.Ecart;
  const std::string attendu = "moveto " + std::to_string(c) + " " + std::to_string(a.Cadre.Bottom) + "\nlineto " +
                              std::to_string(c) + " " + std::to_string(b.YLien) + "\n";
  EXPECT_NE(surligne.find(attendu, simple.size()), std::string::npos) << surligne.substr(simple.size());

  // A link the simplification leaves out stays out, highlighted or not.
  Unite("B")->Aere = true;
  OptionsAeration() = {false, true, false, false};
  ComposeDiagramme(mf_);
  const std::string marque = mf_.Dump();
  ComposeDiagramme(mf_, &cycle);
  const std::vector<std::string> reste = Lignes(mf_.Dump().substr(marque.size()));
  EXPECT_EQ(std::count_if(reste.begin(), reste.end(), [](const std::string& l) { return l.starts_with("ellipse"); }), 1);
}

}  // namespace
}  // namespace quillmap
