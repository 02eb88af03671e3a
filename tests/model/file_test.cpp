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

}  // namespace
}  // namespace quillmap
