#include "platform/encoding.h"

#include <array>
#include <cstdint>

namespace quillmap {

namespace {

// Code points of bytes 0x80 to 0x9F; 0 marks the five unassigned bytes, which
// map to the C1 control of the same value as the system's own conversion does.
constexpr std::array<uint16_t, 32> kHaut = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

uint32_t CodePoint(unsigned char b) {
  if (b >= 0x80 && b < 0xA0 && kHaut[b - 0x80] != 0) return kHaut[b - 0x80];
  return b;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

int ByteFor(uint32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return int(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHaut[i] == cp) return 0x80 + i;
  }
  if (cp >= 0x80 && cp < 0xA0 && kHaut[cp - 0x80] == 0) return int(cp);
  return -1;
}

}  // namespace

namespace {

bool ToutAscii(std::string_view s) {
  for (unsigned char b : s) {
    if (b >= 0x80) return false;
  }
  return true;
}

}  // namespace

// Nearly every name and text is plain ASCII, the same in both encodings.
std::string Cp1252ToUtf8(std::string_view s) {
  if (ToutAscii(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (unsigned char b : s) AppendUtf8(out, CodePoint(b));
  return out;
}

std::string Utf8ToCp1252(std::string_view s) {
  if (ToutAscii(s)) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char b = s[i];
    int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    bool valid = len > 0 && i + len <= s.size();
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; valid && k < len; ++k) {
      unsigned char c = s[i + k];
      if ((c & 0xC0) != 0x80) valid = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (valid && len > 1 && cp < (len == 2 ? 0x80u : len == 3 ? 0x800u : 0x10000u)) valid = false;
    if (!valid) {
      out += char(b);
      ++i;
      continue;
    }
    int byte = ByteFor(cp);
    out += byte < 0 ? '?' : char(byte);
    i += len;
  }
  return out;
}

std::string MajusculesAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = MajusculeAscii(c);
  return out;
}

bool EgauxSansCasse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (MajusculeAscii(a[i]) != MajusculeAscii(b[i])) return false;
  }
  return true;
}

}  // namespace quillmap
