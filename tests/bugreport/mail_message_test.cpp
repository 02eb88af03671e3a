// The form of what the mail control sends: the server field, the envelope's
// addresses, and the body on the wire.

#include <gtest/gtest.h>

#include "bugreport/mail_message.h"

namespace quillmap {
namespace {

TEST(MailMessageTest, TheServerFieldNamesAHostAndMaybeAPort) {
  struct Cas {
    const char* texte;
    const char* hote;  // null: refused
    int port;
  };
  // A single colon separates the port, so "mail.example.org:587" splits. An IPv6 address needs
  // brackets to carry one: "[::1]:2525" gives host "::1" and port 2525, while the bare "fe80::1"
  // is all host. A colon with nothing before or after it is refused, as is a port outside 1 to
  // 65535.
  const Cas cas[] = {
      {"mail.example.org", "mail.example.org", 25},
      {" mail.example.org:587 ", "mail.example.org", 587},
      {"[::1]:2525", "::1", 2525},
      {"[::1]", "::1", 25},
      {"fe80::1", "fe80::1", 25},
      {"", nullptr, 0},
      {":25", nullptr, 0},
      {"mail.example.org:", nullptr, 0},
      {"mail.example.org:smtp", nullptr, 0},
      {"mail.example.org:0", nullptr, 0},
      {"mail.example.org:65536", nullptr, 0},
      {"[::1", nullptr, 0},
      {"[::1]x", nullptr, 0},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.texte);
    // 25 is the port to use when the text names none.
    const auto s = AnalyseServeur(c.texte, 25);
    // The null host has to be handled first, since it cannot be compared as a string; the port of
    // such a row is not looked at.
    if (c.hote == nullptr) {
      EXPECT_FALSE(s.has_value());
    } else {
      ASSERT_TRUE(s.has_value());
      EXPECT_EQ(s->Hote, c.hote);
      EXPECT_EQ(s->Port, c.port);
    }
  }
}

TEST(MailMessageTest, TheEnvelopeTakesTheAddressesOfTheHeaders) {
  EXPECT_EQ(AdresseDe(" Jo User <jo@example.org> "), "jo@example.org");
  EXPECT_EQ(AdresseDe("jo@example.org"), "jo@example.org");
  EXPECT_EQ(AdressesDe(""), std::vector<std::string>{});
  // The comma inside the quoted name does not separate addresses, and the empty entry between the
  // two commas is dropped.
  EXPECT_EQ(AdressesDe("a@x.org, \"Doe, Jo\" <jo@x.org>,, <b@x.org>"),
            (std::vector<std::string>{"a@x.org", "jo@x.org", "b@x.org"}));
}

TEST(MailMessageTest, TheBodyGoesWithCrLfDoubledDotsAndLinesAMailCanCarry) {
  struct Cas {
    const char* nom;
    std::string corps;
    CodageCorps codage;
    std::string transmis;
  };
  // Only a dot that starts a line is doubled: "..x" becomes "...x" but "x." stays. In the last
  // row, 75 letters and the "=" of the soft break fill the 76 columns, so the dot lands at the
  // start of a new line and must be doubled there too, although it was in mid-line in the source.
  const Cas cas[] = {
      {"empty", "", CodageCorps::SeptBits, ""},
      {"every kind of line end", "a\nb\r\nc\rd", CodageCorps::SeptBits, "a\r\nb\r\nc\r\nd\r\n"},
      {"dots", ".\n..x\nx.", CodageCorps::SeptBits, "..\r\n...x\r\nx.\r\n"},
      {"accents, \"=\" and a blank at the end", "\xc3\xa9=1 \n", CodageCorps::QuotedPrintable,
       "=C3=A9=3D1=20\r\n"},
      {"a soft break before a dot", std::string(75, 'x') + ".\xc3\xa9", CodageCorps::QuotedPrintable,
       std::string(75, 'x') + "=\r\n..=C3=A9\r\n"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(CodagePour(c.corps), c.codage);
    EXPECT_EQ(CorpsTransmis(c.corps, c.codage), c.transmis);
  }
  // 998 characters, line end not counted, is the longest line that mail allows; one more forces an
  // encoding that can break it.
  EXPECT_EQ(CodagePour(std::string(998, 'x')), CodageCorps::SeptBits);
  EXPECT_EQ(CodagePour(std::string(999, 'x')), CodageCorps::QuotedPrintable);
  // Each byte becomes three characters ("=E9"), 1500 in all, so soft breaks are needed: 25 bytes
  // and the closing "=" make exactly 76.
  const std::string long_accentue = CorpsTransmis(std::string(500, '\xe9'), CodageCorps::QuotedPrintable);
  size_t debut = 0;
  for (size_t fin; (fin = long_accentue.find("\r\n", debut)) != std::string::npos; debut = fin + 2) {
    EXPECT_LE(fin - debut, 76u) << "an encoded line's limit";
  }
}

TEST(MailMessageTest, TheControlAddsOnlyTheHeadersThatWereNotGiven) {
  // A header given with an empty value is still written, as "CC:" with no blank after the colon,
  // and the empty line closes the block.
  EXPECT_EQ(EnTetesTransmis({{"To", "a@x.org"}, {"CC", ""}}, "1 Jan 2025 10:00:00 +0000", CodageCorps::SeptBits,
                            true),
            "To: a@x.org\r\nCC:\r\nDate: 1 Jan 2025 10:00:00 +0000\r\nMIME-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=US-ASCII\r\nContent-Transfer-Encoding: 7bit\r\n\r\n");
  // The given "Date" is kept and the date argument "x" goes unused; the lower-case "content-type"
  // goes out as spelled, with no second one added.
  EXPECT_EQ(EnTetesTransmis({{"content-type", "text/plain; charset=UTF-8"}, {"Date", "d"}}, "x",
                            CodageCorps::QuotedPrintable, false),
            "content-type: text/plain; charset=UTF-8\r\nDate: d\r\nMIME-Version: 1.0\r\n"
            "Content-Transfer-Encoding: quoted-printable\r\n\r\n");
  EXPECT_TRUE(ContientControle("a\rb"));
  // The explicit length keeps the NUL and the "b", which a plain literal would cut off.
  EXPECT_TRUE(ContientControle(std::string("a\0b", 3)));
  EXPECT_TRUE(ContientControle("a\tb"));
  // Bytes above 0x7F, here those of an accented letter in UTF-8, must not be taken for control
  // characters.
  EXPECT_FALSE(ContientControle("Jo \xc3\xa9 <jo@x.org>"));
  EXPECT_FALSE(NomEnTeteValide("Bad Name"));
  EXPECT_FALSE(NomEnTeteValide("X:Y"));
  EXPECT_TRUE(NomEnTeteValide("Message-Id"));
}

}  // namespace
}  // namespace quillmap
