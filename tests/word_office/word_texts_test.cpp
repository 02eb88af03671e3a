// The word processor's notations: date pictures and lengths with units.

#include "word/office/word_texts.h"

#include <gtest/gtest.h>

namespace quillmap::office {
namespace {

// Tuesday 15 December 2026, 14:05:09.
std::tm Moment() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 11 is December. tm_wday is set by hand, with 0
  // for Sunday, and must change along with the date.
  t.tm_year = 2026 - 1900;
  t.tm_mon = 11;
  t.tm_mday = 15;
  t.tm_wday = 2;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  return t;
}

TEST(ImageDate, WritesFrenchAndEnglishPicturesAsTheWordProcessorDoes) {
  const struct {
    const char* image;
    // The literals break after \xE9 because a hex escape would otherwise take the following "ce"
    // as further hex digits.
    const char* texte;  // Windows-1252
  } cas[] = {
      {"jjjj MMMM j aaaa", "mardi d\xE9" "cembre 15 2026"},
      {"HH:mm", "14:05"},
      {"jjjj MMMM j aaaa at HH:mm", "mardi d\xE9" "cembre 15 2026 at 14:05"},
      {"jj/MM/aa", "15/12/26"},
      {"dddd d MMMM yyyy", "Tuesday 15 December 2026"},
      {"ddd MMM", "Tue Dec"},
      {"h:mm:ss AM/PM", "2:05:09 PM"},
      {"'le' j MMMM", "le 15 d\xE9" "cembre"},
      {"H.mm", "14.05"},
  };
  for (const auto& c : cas) EXPECT_EQ(ImageDate(c.image, Moment()), c.texte) << c.image;
}

TEST(Longueurs, ReadTheUnitsAndWriteCentimetresTheFrenchWay) {
  const struct {
    const char* texte;
    // A bare number counts as centimetres, so "3" expects 3 * kPointsParCm, while po and the
    // double quote are 72-point inches.
    double points;
  } lus[] = {
      {"29,7 cm", 29.7 * kPointsParCm}, {"0,42 cm", 0.42 * kPointsParCm}, {"21cm", 21 * kPointsParCm},
      {"1.5 cm", 1.5 * kPointsParCm},   {"12 pt", 12},                    {"1 po", 72},
      {"2\"", 144},                     {"10 mm", kPointsParCm},          {"3", 3 * kPointsParCm},
      {"-1 cm", -kPointsParCm},
  };
  for (const auto& c : lus) {
    // ASSERT leaves the test on failure, so the next line never dereferences an empty optional.
    ASSERT_TRUE(PointsDeTexte(c.texte).has_value()) << c.texte;
    EXPECT_NEAR(*PointsDeTexte(c.texte), c.points, 1e-6) << c.texte;
  }
  for (const char* faux : {"", "cm", "12 furlongs", "abc"}) EXPECT_FALSE(PointsDeTexte(faux).has_value()) << faux;

  EXPECT_EQ(TexteDePoints(21 * kPointsParCm), "21 cm");
  // Output keeps at most two decimals, rounded, and drops trailing zeros: 12.345 gives "12,35",
  // 0.4 gives "0,4".
  EXPECT_EQ(TexteDePoints(12.345 * kPointsParCm), "12,35 cm");
  EXPECT_EQ(TexteDePoints(0.4 * kPointsParCm), "0,4 cm");
  EXPECT_EQ(TexteDePoints(0), "0 cm");
}

}  // namespace
}  // namespace quillmap::office
