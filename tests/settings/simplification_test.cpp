/*
 * Checks that the four aeration flags load as true from a fresh settings folder, and that saved
 * values survive a reset followed by a reload.
 */
#include "settings/simplification.h"

#include <gtest/gtest.h>

#include "settings/settings.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

TEST(OptionsAeration, DefaultTrueStoredInAerationAndReadBack) {
  test::ScopedConfigDir config;
  ReinitialiseParametres();
  ChargeParametres();
  // Cleared first, so the true values checked below can only come from the load.
  OptionsAeration() = {false, false, false, false};
  ChargeOptionsAeration();
  EXPECT_TRUE(OptionsAeration().cbAmont && OptionsAeration().cbAval && OptionsAeration().cbVignette &&
              OptionsAeration().cbDoc);

  OptionsAeration() = {true, false, true, false};
  SauveOptionsAeration();
  // Aval is the second flag, false here.
  EXPECT_EQ(Registre()->ReadString("Aeration", "Aval", ""), "0");
  ReinitialiseParametres();
  ChargeParametres();
  ChargeOptionsAeration();
  EXPECT_TRUE(OptionsAeration().cbAmont);
  EXPECT_FALSE(OptionsAeration().cbAval);
  EXPECT_TRUE(OptionsAeration().cbVignette);
  EXPECT_FALSE(OptionsAeration().cbDoc);
  ReinitialiseParametres();
}

}  // namespace
}  // namespace quillmap
