// The automation layer: values and their conversions, argument lookup, and
// the table of program identifiers with its two ways in.

#include "word/automation.h"

#include <gtest/gtest.h>

namespace quillmap {
namespace {

TEST(TVariant, ConvertsAsAutomationDoesAndRefusesWhatItCannot) {
  struct Cas {
    TVariant v;
    int32_t entier;
    bool booleen;
    std::string texte;
  };
  // Automation's True is -1, so Entier gives -1 for it, not 1. Blanks around a number are skipped
  // when " 12 " is read as 12, yet Texte hands them back unchanged. An empty variant converts to
  // 0, false and no text instead of throwing.
  const Cas cas[] = {
      {TVariant(int32_t(7)), 7, true, "7"},
      {TVariant(true), -1, true, "True"},
      {TVariant(false), 0, false, "False"},
      {TVariant(28.35), 28, true, "28.35"},
      {TVariant("-1"), -1, true, "-1"},
      {TVariant(" 12 "), 12, true, " 12 "},
      {TVariant(), 0, false, ""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.v.Decrit());
    EXPECT_EQ(c.v.Entier(), c.entier);
    EXPECT_EQ(c.v.Booleen(), c.booleen);
    EXPECT_EQ(c.v.Texte(), c.texte);
  }
  EXPECT_FLOAT_EQ(TVariant(0.42 * 28.35).Reel(), 11.907f) << "cm in points, a 4-byte float";
  // A Boolean false is not the integer 0, though both read as 0.
  EXPECT_FALSE(TVariant(false) == TVariant(int32_t(0)));
  EXPECT_TRUE(TVariant(true) == TVariant(true));
  // Text must be a number as a whole: "12cm" throws rather than reading as 12.
  for (const TVariant& v : {TVariant("abc"), TVariant("12cm"), TVariant("")}) {
    EXPECT_THROW(v.Entier(), AutomationError) << v.Decrit();
  }
  EXPECT_THROW(TVariant(int32_t(1)).Objet(), AutomationError);
}

TEST(TArguments, FindsByPositionThenByNameWithoutRegardToCase) {
  // Position 1 holds an empty variant, so the lookup there goes on to the name and finds Count, 2,
  // whereas position 0 is filled and its name is not needed.
  TArguments a{{TVariant(int32_t(1)), TVariant()}, {{"Count", TVariant(int32_t(2))}, {"Which", TVariant("x")}}};
  EXPECT_EQ(a.Argument(0, "What")->Entier(), 1);
  EXPECT_EQ(a.Argument(1, "count")->Entier(), 2) << "an empty positional is not given";
  EXPECT_EQ(a.Nomme("WHICH")->Texte(), "x");
  // With neither the position nor the name present the result is a null pointer, not an exception,
  // so a caller has to test it before use.
  EXPECT_EQ(a.Argument(5, "Name"), nullptr);
}

class Objet : public TDispatch {
 public:
  TVariant Appelle(const std::string& nom, const TArguments&) override {
    if (nom == "Ping") return TVariant("pong");
    throw AutomationError(kNomInconnu);
  }
  TVariant Lit(const std::string&) override { throw AutomationError(kNomInconnu); }
  void Ecrit(const std::string&, const TVariant&) override { throw AutomationError(kNomInconnu); }
};

TEST(AutomationServers, AttachAndCreateAreTwoWaysInThatAServerMayRefuse) {
  EXPECT_THROW(CreateOleObject("Quillmap.Nothing"), AutomationError);
  auto instance = std::make_shared<Objet>();
  int crees = 0;
  // The pair is attach, then create; with a null attach GetActiveOleObject fails while
  // CreateOleObject still works. The lambda refers to locals of this test, so the entry has to be
  // replaced before the test returns, and the previous entry is kept for that.
  AutomationServer ancien = EnregistreServeur("Quillmap.Test", {nullptr, [&] {
                                                                  ++crees;
                                                                  return instance;
                                                                }});
  try {
    GetActiveOleObject("Quillmap.Test");
    ADD_FAILURE() << "nothing runs yet";
  } catch (const AutomationError& e) {
    EXPECT_STREQ(e.what(), "Operation unavailable");
  }
  TVariant o = CreateOleObject("Quillmap.Test");
  EXPECT_EQ(crees, 1);
  EXPECT_EQ(Appelle(o, "Ping").Texte(), "pong");
  try {
    Appelle(o, "Pong");
    ADD_FAILURE() << "an unknown name fails";
  } catch (const AutomationError& e) {
    EXPECT_STREQ(e.what(), kNomInconnu);
  }
  EnregistreServeur("Quillmap.Test", ancien);
  EXPECT_THROW(CreateOleObject("Quillmap.Test"), AutomationError) << "removed again";
}

}  // namespace
}  // namespace quillmap
