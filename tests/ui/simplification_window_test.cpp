// The simplification options window: boxes, preview and stored options agree.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <gtest/gtest.h>
#include <memory>

#include "settings/settings.h"
#include "settings/simplification.h"
#include "ui/simplification_window.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "ui/app_state.h"

namespace quillmap {
namespace {

// One option: its box, the preview parts it hides, its field of the model.
struct Option {
  const char* nom;
  QCheckBox* TfAeration::*box;
  std::vector<QWidget*> (*parts)(const TfAeration&);
  bool TOptionsAeration::*champ;
};

const Option kOptions[] = {
    {"Amont", &TfAeration::cbAmont, [](const TfAeration& f) { return std::vector<QWidget*>{f.H1}; },
     &TOptionsAeration::cbAmont},
    {"Aval", &TfAeration::cbAval, [](const TfAeration& f) { return std::vector<QWidget*>{f.V1, f.V2, f.V3}; },
     &TOptionsAeration::cbAval},
    {"Vignette", &TfAeration::cbVignette,
     [](const TfAeration& f) { return std::vector<QWidget*>{f.Vi1, f.Vi2}; }, &TOptionsAeration::cbVignette},
    {"Doc", &TfAeration::cbDoc, [](const TfAeration& f) { return std::vector<QWidget*>{f.doc}; },
     &TOptionsAeration::cbDoc},
};

// "1" for each option whose box is checked, whose preview parts are all
// hidden and whose model field is set; "0" when all three say unchecked;
// "?" when they disagree.
std::string Etat(const TfAeration& f) {
  std::string s;
  for (const Option& o : kOptions) {
    const bool coche = (f.*o.box)->isChecked();
    bool accord = OptionsAeration().*o.champ == coche;
    for (QWidget* w : o.parts(f)) accord = accord && w->isHidden() == coche;
    s += accord ? (coche ? '1' : '0') : '?';
  }
  return s;
}

class SimplificationWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ReinitialiseParametres();
    ChargeParametres();
  }
  void TearDown() override {
    ReinitialiseParametres();
    OptionsAeration() = TOptionsAeration{};
    fAeration = nullptr;
  }

  test::ScopedConfigDir config_;
};

TEST_F(SimplificationWindowTest, FreshSettingsCheckEveryBoxAndHideThePreview) {
  OptionsAeration() = TOptionsAeration{false, false, false, false};
  TfAeration f;
  EXPECT_EQ(Etat(f), "1111");
  EXPECT_EQ(f.windowTitle(), QStringLiteral("Diagram's simplification options"));
}

TEST_F(SimplificationWindowTest, EachBoxDrivesItsOwnPreviewPartsAndOption) {
  TfAeration f;
  for (const Option& o : kOptions) {
    SCOPED_TRACE(o.nom);
    (f.*o.box)->click();
    std::string attendu = "1111";
    attendu[&o - kOptions] = '0';
    EXPECT_EQ(Etat(f), attendu);
    (f.*o.box)->click();
    EXPECT_EQ(Etat(f), "1111");
  }
}

TEST_F(SimplificationWindowTest, DestroyingStoresTheOptionsThatTheNextWindowReadsBack) {
  auto f = std::make_unique<TfAeration>();
  fAeration = f.get();
  f->cbAval->click();
  f->cbDoc->click();
  f.reset();
  EXPECT_EQ(fAeration, nullptr);

  // A restart: the store is read again from its file.
  ReinitialiseParametres();
  ChargeParametres();
  OptionsAeration() = TOptionsAeration{};
  TfAeration g;
  EXPECT_EQ(Etat(g), "1010");
}

}  // namespace
}  // namespace quillmap
