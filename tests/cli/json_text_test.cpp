#include "cli/json_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace quillmap {
namespace {

using Json = nlohmann::ordered_json;

// What the commands print must not change with the writer: every kind of
// value, nested and empty containers, and texts with every byte that dump
// escapes or checks.
TEST(TexteJson, WritesWhatDumpWrites) {
  const Json cas[] = {
      Json::object(),
      Json::array(),
      nullptr,
      true,
      Json{{"a", 1}, {"b", Json::array()}, {"c", Json::object()}, {"d", Json::array({Json::object(), Json::array()})}},
      Json::array({1, -2, std::numeric_limits<int64_t>::min(), std::numeric_limits<uint64_t>::max(), 0u, false}),
      Json::array({0.5, -1e300, 3.0, 1.0 / 3.0}),
      Json{{"texte", std::string("tab\tline\nquote\" slash\\ \x01\x1f\x7f bell\b ff\f cr\r")}},
      Json{{"utf8", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 \xEF\xBF\xBF \xF4\x8F\xBF\xBF"}},
      Json{{"cl\xC3\xA9 \"x\"", Json{{"", ""}}}},
      Json::array({Json::array({Json::array({"deep"})}), "s"}),
      Json::binary({1, 2, 3}),
  };
  for (const Json& j : cas) {
    for (int indent : {0, 2, 4}) EXPECT_EQ(TexteJson(j, indent), j.dump(indent)) << j.dump();
  }
}

// A text that is not UTF-8 is refused as dump refuses it: overlong forms,
// surrogates, code points past U+10FFFF, cut sequences, stray bytes.
TEST(TexteJson, RefusesWhatDumpRefuses) {
  for (const char* texte : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3", "\xE2\x82",
                            "\x80", "\xFF", "ok \xE9 latin-1"}) {
    const Json j = Json::array({"before", texte});
    EXPECT_THROW(j.dump(2), Json::type_error) << texte;
    EXPECT_THROW(TexteJson(j, 2), Json::type_error) << texte;
  }
}

}  // namespace
}  // namespace quillmap
