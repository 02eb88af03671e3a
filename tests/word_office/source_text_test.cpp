// A unit's source as the book shows it: decoded as the source window
// decodes it, one paragraph a line.

#include "word/office/source_text.h"

#include <gtest/gtest.h>

namespace quillmap::office {
namespace {

// Runs one table of byte strings through TexteSource. The expected texts show the order of
// decisions: valid UTF-8 is taken as such, and one bad sequence makes the whole text Windows-1252.
TEST(TexteSource, DecodesAsTheSourceWindowAndEndsEveryKindOfLine) {
  struct Cas {
    const char* nom;
    std::string octets;
    std::u16string texte;
  };
  // The case with a NUL gives its length, 5, since a plain literal would end at the NUL. The
  // character beyond the basic plane is two UTF-16 units in the expected text.
  const Cas cas[] = {
      {"ASCII, CR LF", "unit A;\r\nend.\r\n", u"unit A;\rend.\r"},
      {"LF, no last line end", "a\nb", u"a\rb"},
      {"CR alone, as old Mac files", "a\rb\r\rc", u"a\rb\r\rc"},
      {"Windows-1252", "{ Caf\xE9 \x80 \x96 }", u"{ Caf\u00E9 \u20AC \u2013 }"},
      {"UTF-8", "{ Caf\xC3\xA9 \xE2\x82\xAC }", u"{ Caf\u00E9 \u20AC }"},
      {"UTF-8 with a byte order mark, dropped", "\xEF\xBB\xBFunit B;", u"unit B;"},
      {"UTF-8 beyond the basic plane", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"invalid UTF-8 is Windows-1252", "\xC3\xA9 \xE9", u"\u00C3\u00A9 \u00E9"},
      {"a sequence cut short at the end is Windows-1252", "ok \xC3", u"ok \u00C3"},
      {"an overlong form is Windows-1252", "\xC0\xAF", u"\u00C0\u00AF"},
      {"a tab stays", "\tbegin", u"\tbegin"},
      {"NUL and other controls are U+FFFD", std::string("a\0b\x1A\x0C", 5), u"a\uFFFDb\uFFFD\uFFFD"},
      {"an unassigned Windows-1252 byte is U+FFFD", "x\x81y", u"x\uFFFDy"},
      {"empty", "", u""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(TexteSource(c.octets), c.texte);
  }
}

// Two lines of 200000 characters and one CR make 400001 units, and the first CR at 200000 shows
// that the first line was not split.
TEST(TexteSource, KeepsAVeryLongLineWhole) {
  const std::string ligne(200000, 'x');
  const std::u16string texte = TexteSource(ligne + "\r\n" + ligne);
  ASSERT_EQ(texte.size(), 2 * ligne.size() + 1);
  EXPECT_EQ(texte.find(u'\r'), ligne.size());
}

}  // namespace
}  // namespace quillmap::office
