#include "platform/font_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <unordered_map>

#include "platform/encoding.h"

namespace quillmap {

namespace {

constexpr int64_t kDefaultCell = 16;
constexpr int32_t kNormalWeight = 400;
// Beyond this many sizes the size tables are dropped and rebuilt on demand:
// a diagram uses a few hundred, a long session should not grow without end.
constexpr size_t kMaxSizes = 4096;

// What measuring needs from one face, in font units.
struct FaceData {
  std::string family;  // empty: the built-in face
  int32_t unitsPerEm = 1000;
  int32_t winAscent = 900;
  int32_t winDescent = 200;
  int32_t avgCharWidth = 500;
  std::array<int32_t, 256> advances{};  // by Windows-1252 byte
};

// One face at one size, in logical units.
struct SizeData {
  TTextMetric metric;
  std::array<int32_t, 256> advances{};
};

// A face is keyed by what the font asks for (name, weight, italic); a size
// adds the height and width, normalised so that equal requests share a key.
struct KeyView {
  std::string_view name;
  int32_t weight = 0;
  bool italic = false;
  int64_t height = 0;
  int64_t width = 0;
  bool operator==(const KeyView&) const = default;
};

struct Key {
  std::string name;
  int32_t weight = 0;
  bool italic = false;
  int64_t height = 0;
  int64_t width = 0;
  operator KeyView() const { return {name, weight, italic, height, width}; }
};

Key Own(const KeyView& v) { return {std::string(v.name), v.weight, v.italic, v.height, v.width}; }

struct KeyHash {
  using is_transparent = void;
  size_t operator()(const KeyView& k) const {
    size_t h = std::hash<std::string_view>{}(k.name);
    for (int64_t v : {int64_t(k.weight), int64_t(k.italic), k.height, k.width}) {
      h ^= std::hash<int64_t>{}(v) + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    }
    return h;
  }
};

struct KeyEq {
  using is_transparent = void;
  bool operator()(const KeyView& a, const KeyView& b) const { return a == b; }
};

template <typename T>
using KeyMap = std::unordered_map<Key, std::unique_ptr<T>, KeyHash, KeyEq>;

KeyView FaceKey(const TLogFont& f) {
  return {f.FaceName, f.Weight == 0 ? kNormalWeight : f.Weight, f.Italic, 0, 0};
}

KeyView SizeKey(const TLogFont& f) {
  KeyView k = FaceKey(f);
  k.height = f.Height == 0 ? kDefaultCell : int64_t(f.Height);
  k.width = std::abs(int64_t(f.Width));
  return k;
}

int32_t Round(double v) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return int32_t(std::lround(std::clamp(v, lo, hi)));
}

// The Unicode character a Windows-1252 byte stands for, taken from the one
// conversion table the program keeps.
uint32_t CodePoint(unsigned char b) {
  std::string u = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(&b), 1));
  uint32_t cp = static_cast<unsigned char>(u[0]);
  if (u.size() == 2) cp = ((cp & 0x1F) << 6) | (u[1] & 0x3F);
  if (u.size() == 3) cp = ((cp & 0x0F) << 12) | ((u[1] & 0x3F) << 6) | (u[2] & 0x3F);
  return cp;
}

struct FontFile {
  std::string path;
  int index = 0;
  std::string family;
};

// The file fontconfig picks for a face name. The name goes in as a family
// value, not through FcNameParse, so a '-' or ':' in it stays part of the name.
std::optional<FontFile> Resolve(const KeyView& key) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  std::string name = Cp1252ToUtf8(key.name);
  if (!name.empty()) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(key.weight, 1, 1000)));
  FcPatternAddInteger(pattern, FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<FontFile> found;
  FcChar8* path = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    found = FontFile{reinterpret_cast<const char*>(path), 0, {}};
    FcPatternGetInteger(match, FC_INDEX, 0, &found->index);
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
      found->family = reinterpret_cast<const char*>(family);
    }
  }
  FcPatternDestroy(match);
  return found;
}

// The Windows metrics of the OS/2 table; without them, the horizontal
// header's ascender and descender, which is what FreeType reports. Returns
// the OS/2 table's version, -1 without one.
int ReadVerticalMetrics(FT_Face face, FaceData& d) {
  d.winAscent = d.winDescent = d.avgCharWidth = 0;
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  bool hasOs2 = os2 && os2->version != 0xFFFF;
  if (hasOs2) {
    d.winAscent = os2->usWinAscent;
    d.winDescent = os2->usWinDescent;
    d.avgCharWidth = os2->xAvgCharWidth;
  }
  if (d.winAscent + d.winDescent <= 0) {
    d.winAscent = face->ascender;
    d.winDescent = -face->descender;
  }
  if (d.winAscent + d.winDescent <= 0) {
    d.winAscent = d.unitsPerEm;
    d.winDescent = 0;
  }
  return hasOs2 ? os2->version : -1;
}

// Symbol fonts have no Unicode map; GDI finds their characters at U+F000
// plus the byte, where the symbol map puts them.
void ReadAdvances(FT_Face face, FaceData& d) {
  uint32_t symbolBase = 0;
  bool unicode = face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE;
  if (!unicode && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) symbolBase = 0xF000;
  for (int b = 0; b < 256; ++b) {
    uint32_t code = symbolBase ? symbolBase + b : CodePoint(static_cast<unsigned char>(b));
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, FT_Get_Char_Index(face, code), FT_LOAD_NO_SCALE, &advance) == 0) {
      d.advances[b] = int32_t(advance);
    }
  }
}

// How often each lowercase letter, then the space, occurs in a thousand
// characters of English: the weights of the average width as older OS/2
// tables define it.
constexpr std::array<int32_t, 27> kLetterWeights = {64, 14, 27, 35, 100, 20, 14, 42, 63,
                                                    3,  6,  35, 20, 56,  56, 17, 4,  49,
                                                    56, 71, 31, 10, 18,  3,  18, 2,  166};

std::optional<int32_t> WeightedAverage(const FaceData& d) {
  int64_t sum = 0;
  for (int i = 0; i < 27; ++i) {
    int32_t advance = d.advances[i < 26 ? 'a' + i : ' '];
    if (advance <= 0) return std::nullopt;
    sum += int64_t(kLetterWeights[i]) * advance;
  }
  return int32_t(sum / 1000);
}

// The average width the faces of Windows state. Newer OS/2 tables (version
// 3 on) average every glyph instead, and the metric-compatible substitutes
// use that: Liberation Serif states 1163 units where Times New Roman states
// 821, though their letters are the same width. So the width is recomputed
// from the letters with the older weights, which gives back the Windows
// face's figure; a face without those letters keeps its stated width, or
// failing that the mean of its printable ASCII characters.
void FillAverageWidth(FaceData& d, int os2Version) {
  if (d.avgCharWidth > 0 && os2Version <= 2) return;
  if (auto weighted = WeightedAverage(d)) {
    d.avgCharWidth = *weighted;
    return;
  }
  if (d.avgCharWidth > 0) return;
  int64_t sum = 0, count = 0;
  for (int b = 0x20; b < 0x7F; ++b) {
    if (d.advances[b] > 0) sum += d.advances[b], ++count;
  }
  d.avgCharWidth = count ? int32_t(sum / count) : d.unitsPerEm / 2;
}

std::unique_ptr<FaceData> LoadFace(FT_Library library, const FontFile& file) {
  FT_Face raw = nullptr;
  if (FT_New_Face(library, file.path.c_str(), file.index, &raw) != 0) return nullptr;
  std::unique_ptr<FT_FaceRec_, FT_Error (*)(FT_Face)> face(raw, FT_Done_Face);
  if (!FT_IS_SCALABLE(raw) || raw->units_per_EM == 0) return nullptr;
  auto d = std::make_unique<FaceData>();
  d->family = file.family;
  d->unitsPerEm = raw->units_per_EM;
  int os2Version = ReadVerticalMetrics(raw, *d);
  ReadAdvances(raw, *d);
  FillAverageWidth(*d, os2Version);
  return d;
}

std::unique_ptr<FaceData> BuiltinFace() {
  auto d = std::make_unique<FaceData>();
  d->advances.fill(d->unitsPerEm / 2);
  return d;
}

std::unique_ptr<SizeData> Scale(const FaceData& f, int64_t height, int64_t width) {
  double cell = f.winAscent + f.winDescent;
  double em = height > 0 ? double(height) * f.unitsPerEm / cell : -double(height);
  double scale = em / f.unitsPerEm;
  double avgPixels = f.avgCharWidth * scale;
  double xscale = (width > 0 && avgPixels > 0) ? double(width) / avgPixels : 1.0;
  auto s = std::make_unique<SizeData>();
  TTextMetric& m = s->metric;
  m.Ascent = Round(f.winAscent * scale);
  m.Descent = Round(f.winDescent * scale);
  m.Height = m.Ascent + m.Descent;
  m.InternalLeading = m.Height - Round(em);
  m.AveCharWidth = Round(avgPixels * xscale);
  for (int b = 0; b < 256; ++b) s->advances[b] = Round(f.advances[b] * scale * xscale);
  return s;
}

}  // namespace

struct FontMetrics::Cache {
  FT_Library library = nullptr;
  bool fontconfig = false;
  KeyMap<FaceData> faces;
  KeyMap<SizeData> sizes;

  Cache() {
    fontconfig = FcInit();
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  ~Cache() {
    if (library) FT_Done_FreeType(library);
  }

  const FaceData& Face(const KeyView& key) {
    auto it = faces.find(key);
    if (it != faces.end()) return *it->second;
    std::unique_ptr<FaceData> face;
    if (library && fontconfig) {
      if (auto file = Resolve(key)) face = LoadFace(library, *file);
    }
    if (!face) face = BuiltinFace();
    return *faces.emplace(Own(key), std::move(face)).first->second;
  }

  const SizeData& Size(const TLogFont& font) {
    KeyView key = SizeKey(font);
    auto it = sizes.find(key);
    if (it != sizes.end()) return *it->second;
    if (sizes.size() >= kMaxSizes) sizes.clear();
    auto size = Scale(Face(FaceKey(font)), key.height, key.width);
    return *sizes.emplace(Own(key), std::move(size)).first->second;
  }
};

FontMetrics::FontMetrics() : cache_(std::make_unique<Cache>()) {}

FontMetrics::~FontMetrics() = default;

TSize FontMetrics::Extent(const TLogFont& font, std::string_view text) {
  const SizeData& s = cache_->Size(font);
  int64_t cx = 0;
  for (unsigned char c : text) cx += s.advances[c];
  return {int32_t(std::min<int64_t>(cx, std::numeric_limits<int32_t>::max())), s.metric.Height};
}

TTextMetric FontMetrics::Metrics(const TLogFont& font) { return cache_->Size(font).metric; }

std::string FontMetrics::FamilyFor(const TLogFont& font) {
  return cache_->Face(FaceKey(font)).family;
}

}  // namespace quillmap
