// The basic-units band keeps its title and mark in the settings across loads;
// a unit is analysed once.

#include "model/file.h"

#include <gtest/gtest.h>

#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/files.h"
#include "settings/settings.h"
#include "project_fixture.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

class BandTest : public test::ProjectTest {
 protected:
  void SetUp() override {
    ProjectTest::SetUp();
    Ecris("P.dpr", "program P;\nuses A;\nbegin end.\n");
    Ecris("A.pas", "unit A;\ninterface\nimplementation\nend.\n");
  }
  void Charge() { ProjectTest::Charge("P.dpr"); }
};

TEST_F(BandTest, TitleAndMarkSurviveAReload) {
  Charge();
  EXPECT_EQ(UBase->Nom, "Basic units");
  EXPECT_FALSE(UBase->Aere);
  EXPECT_EQ(UBase->Localisation, -2);
  UBase->Nom = "Run-time library";
  UBase->Aere = true;
  Charge();  // frees the band, which stores its values, and reads them back
  EXPECT_EQ(UBase->Nom, "Run-time library");
  EXPECT_TRUE(UBase->Aere);
  EXPECT_EQ(Registre()->ReadString("Unit\xE9s de base", "Titre", ""), "Run-time library");
}

TEST_F(BandTest, AReadOnlyStoreKeepsTheBandsValuesOutOfTheSettings) {
  Registre()->SetLectureSeule(true);
  Charge();
  UBase->Nom = "Changed";
  LibereProjet();
  EXPECT_EQ(Registre()->ReadString("Unit\xE9s de base", "Titre", "absent"), "absent");
}

TEST_F(BandTest, ChargeRunsOnce) {
  Charge();
  TFile* a = Fichiers->Elements[0];
  ASSERT_EQ(a->Nom, "A");
  Ecris("A.pas", "unit A;\ninterface\nuses B;\nimplementation\nend.\n");
  a->Niveau = 7;
  a->Charge();
  EXPECT_EQ(a->Niveau, 7);
  EXPECT_EQ(a->ListeInterface->Nombre, 0);
}

// The copies of a unit that the diagram does not use: every other file of
// its name in an active location, in the order the search meets them.
class ShadowTest : public test::ProjectTest {};

TEST_F(ShadowTest, OtherCopiesInActiveLocationsInTheOrderOfTheSearch) {
  Ecris("P.dpr", "program P;\nuses A, B, D, E, F in 'sub\\F.pas', Lost;\nbegin end.\n");
  const std::string unite = "interface\nimplementation\nend.\n";
  for (const char* f : {"A.pas", "lib2/A.pas", "lib1/a.pas",  // found here, then two copies
                        "off/B.pas", "lib1/B.pas",               // first met in an inactive location
                        "lib2/D.pas", "lib1/D.pas",              // found in a location
                        "off/E.pas",                             // only in the inactive location
                        "sub/F.pas", "lib1/F.pas"}) {            // named with its path
    Ecris(f, "unit X;\n" + unite);
  }
  Charge("P.dpr", [&] {
    AjouteLocalisation(-1, Chemin("lib1"), false);
    AjouteLocalisation(-1, Chemin("lib2"), false);
    AjouteLocalisation(-1, Chemin("off"), false);
    Parametres().ListeLocalisations[2]->ActiveLocalisation = false;
  });
  struct Cas {
    const char* unite;
    int localisation;
    std::vector<std::string> masques;
  } cas[] = {
      {"A", 4, {Chemin("lib2/A.pas"), Chemin("lib1/a.pas")}},
      {"B", -1, {Chemin("lib1/B.pas")}},
      {"D", 1, {Chemin("lib1/D.pas")}},
      {"E", -1, {}},
      {"F", 3, {Chemin("lib1/F.pas")}},
      {"Lost", -1, {}},
      {"P", 4, {}},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.unite);
    const TFile* f = Unite(c.unite);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Localisation, c.localisation);
    EXPECT_EQ(f->FichiersMasques(), c.masques);
  }
}

}  // namespace
}  // namespace quillmap
