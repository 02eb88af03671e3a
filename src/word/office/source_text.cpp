#include "word/office/source_text.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/encoding.h"

namespace quillmap::office {

namespace {

constexpr char32_t kRemplacement = 0xFFFD;

// The code points of valid UTF-8 (no overlong form, no surrogate, nothing
// past U+10FFFF); false at the first byte that breaks it.
bool DecodeUtf8(std::string_view s, std::vector<char32_t>& sortie) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = s[i];
    int n = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    if (b < 0x80) {
      cp = b;
    } else if ((b & 0xE0) == 0xC0) {
      n = 1, cp = b & 0x1F, minimum = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      n = 2, cp = b & 0x0F, minimum = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      n = 3, cp = b & 0x07, minimum = 0x10000;
    } else {
      return false;
    }
    for (int k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const unsigned char c = s[i + k];
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    sortie.push_back(cp);
    i += size_t(n) + 1;
  }
  return true;
}

bool Controle(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0xFFFE || c == 0xFFFF; }

}  // namespace

std::u16string TexteSource(std::string_view octets) {
  std::vector<char32_t> points;
  const bool ascii = std::all_of(octets.begin(), octets.end(), [](char c) { return (unsigned char)c < 0x80; });
  if (ascii || !DecodeUtf8(octets, points)) {
    points.clear();
    DecodeUtf8(Cp1252ToUtf8(octets), points);
  } else if (!points.empty() && points.front() == 0xFEFF) {
    points.erase(points.begin());
  }

  std::u16string texte;
  texte.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    char32_t c = points[i];
    if (c == U'\r' || c == U'\n') {
      if (c == U'\r' && i + 1 < points.size() && points[i + 1] == U'\n') ++i;
      texte += u'\r';
      continue;
    }
    if (c != U'\t' && Controle(c)) c = kRemplacement;
    if (c >= 0x10000) {
      c -= 0x10000;
      texte += char16_t(0xD800 + (c >> 10));
      texte += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      texte += char16_t(c);
    }
  }
  return texte;
}

}  // namespace quillmap::office
