#include "platform/hive_format.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace quillmap::hive {

// "a\\b\" -> "a\b": the form under which paths are kept and compared.
std::string NormalisePath(std::string_view path) {
  std::string out;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = std::min(path.find('\\', start), path.size());
    if (end > start) {
      if (!out.empty()) out += '\\';
      out.append(path.substr(start, end - start));
    }
    start = end + 1;
  }
  return out;
}

std::string JoinPath(const std::string& key, const std::string& sub) {
  return NormalisePath(key + "\\" + sub);
}

// A name holding a line break would split its line of the file.
void CheckName(std::string_view name) {
  if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
    throw std::invalid_argument("A registry name cannot hold a line break: " + Cp1252ToUtf8(name));
  }
}

const char* RootName(RootKey root) {
  return root == RootKey::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}


std::string_view TrimLeft(std::string_view s) {
  size_t i = s.find_first_not_of(" \t");
  return i == std::string_view::npos ? std::string_view() : s.substr(i);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && EgauxSansCasse(s.substr(0, prefix.size()), prefix);
}

std::optional<std::string> HexBytes(std::string_view raw) {
  size_t colon = raw.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  std::string out;
  std::string_view rest = raw.substr(colon + 1);
  while (!(rest = TrimLeft(rest)).empty()) {
    if (rest.size() < 2 || HexDigit(rest[0]) < 0 || HexDigit(rest[1]) < 0) return std::nullopt;
    out += char(HexDigit(rest[0]) * 16 + HexDigit(rest[1]));
    rest = TrimLeft(rest.substr(2));
    if (!rest.empty() && rest[0] != ',') return std::nullopt;
    if (!rest.empty()) rest.remove_prefix(1);
  }
  // The terminating NUL is always written: without it the line was cut short.
  if (out.empty() || out.back() != '\0') return std::nullopt;
  while (!out.empty() && out.back() == '\0') out.pop_back();
  return out;
}

namespace {

// ---------------------------------------------------------------------------
// The REGEDIT4 text, read and written.

constexpr std::string_view kEnTete = "REGEDIT4";


bool OnlyBlanks(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }


// Reads the quoted text that begins at s[pos]; sets pos after its closing
// quote. nullopt when the closing quote is missing.
std::optional<std::string> ReadQuoted(std::string_view s, size_t& pos) {
  std::string out;
  for (size_t i = pos + 1; i < s.size(); ++i) {
    if (s[i] == '"') {
      pos = i + 1;
      return out;
    }
    if (s[i] == '\\' && ++i == s.size()) break;
    out += s[i];
  }
  return std::nullopt;
}

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Exactly eight digits, as written: a dword cut short is dropped, not misread.
std::optional<uint32_t> ParseDword(std::string_view s) {
  s = s.substr(0, s.find_last_not_of(" \t") + 1);
  if (s.size() != 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : s) {
    int d = HexDigit(c);
    if (d < 0) return std::nullopt;
    v = v * 16 + uint32_t(d);
  }
  return v;
}

// What follows "=" on a value line; nullopt when it cannot be understood.
std::optional<HiveValue> ParseData(std::string_view data) {
  HiveValue v;
  if (!data.empty() && data[0] == '"') {
    size_t pos = 0;
    std::optional<std::string> text = ReadQuoted(data, pos);
    if (!text || !OnlyBlanks(data.substr(pos))) return std::nullopt;
    v.text = std::move(*text);
    return v;
  }
  if (StartsWithNoCase(data, "dword:")) {
    std::optional<uint32_t> d = ParseDword(data.substr(6));
    if (!d) return std::nullopt;
    v.kind = ValueKind::Dword;
    v.dword = *d;
    return v;
  }
  if (StartsWithNoCase(data, "hex") && data.find(':') != std::string_view::npos) {
    v.kind = ValueKind::Raw;
    v.text = std::string(data.substr(0, data.find_last_not_of(" \t") + 1));
    return v;
  }
  return std::nullopt;
}

// A value line: "Name"=data or @=data.
std::optional<HiveValue> ParseValueLine(std::string_view line) {
  size_t pos = 1;
  std::string name;
  if (line[0] == '"') {
    pos = 0;
    std::optional<std::string> quoted = ReadQuoted(line, pos);
    if (!quoted) return std::nullopt;
    name = std::move(*quoted);
  }
  std::string_view rest = TrimLeft(line.substr(pos));
  if (rest.empty() || rest[0] != '=') return std::nullopt;
  std::optional<HiveValue> v = ParseData(TrimLeft(rest.substr(1)));
  if (v) v->name = std::move(name);
  return v;
}

// A key line: [HKEY_CURRENT_USER\path]. nullopt for another root, a deletion
// ("[-...]") or a line cut before its "]": the values under it are then
// dropped rather than filed under the wrong key.
std::optional<std::string> ParseKeyLine(std::string_view line, RootKey root) {
  size_t close = line.rfind(']');
  if (close == std::string_view::npos) return std::nullopt;
  std::string_view inner = line.substr(1, close - 1);
  std::string_view root_name = inner.substr(0, inner.find('\\'));
  if (!EgauxSansCasse(root_name, RootName(root))) return std::nullopt;
  return NormalisePath(inner.substr(root_name.size()));
}

// Lines end at LF, CR or NUL: a run of NUL bytes left by a crash then stands
// apart from the lines around it.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = std::min(text.find_first_of(std::string_view("\n\r\0", 3), start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool IsHexContinuation(std::string_view line) {
  return !line.empty() && line.find_first_not_of("0123456789abcdefABCDEF, \t\\") == std::string_view::npos;
}

// Long "hex:" data goes on over the next lines, each but the last ending in
// "\", as the registry editor writes it.
void JoinContinuation(HiveValue& v, const std::vector<std::string_view>& lines, size_t& i) {
  while (v.kind == ValueKind::Raw && v.text.ends_with('\\') && i + 1 < lines.size() &&
         IsHexContinuation(TrimLeft(lines[i + 1]))) {
    v.text.pop_back();
    v.text += TrimLeft(lines[++i]);
    v.text.erase(v.text.find_last_not_of(" \t") + 1);
  }
}

}  // namespace

Hive ParseHive(const std::string& file, RootKey root) {
  Hive hive;
  HiveKey* current = nullptr;
  std::string text = Utf8ToCp1252(file);
  std::vector<std::string_view> lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string_view l = TrimLeft(lines[i]);
    if (l.empty()) continue;
    if (l[0] == '[') {
      std::optional<std::string> path = ParseKeyLine(l, root);
      current = path ? &hive.Create(*path) : nullptr;
    } else if ((l[0] == '"' || l[0] == '@') && current != nullptr) {
      if (std::optional<HiveValue> v = ParseValueLine(l)) {
        JoinContinuation(*v, lines, i);
        current->Set(std::move(*v));
      }
    }
  }
  return hive;
}

namespace {

std::string HexText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "hex(1):";
  for (unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
    out += ',';
  }
  return out + "00";
}

std::string DataText(const HiveValue& v) {
  switch (v.kind) {
    case ValueKind::Dword: {
      char buf[16];
      std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
      return buf;
    }
    case ValueKind::Raw:
      return v.text;
    case ValueKind::Text:
      break;
  }
  // A line break cannot stand inside quotes: such a string goes as its bytes.
  if (v.text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) return HexText(v.text);
  return Quoted(v.text);
}

}  // namespace

std::string SerialiseHive(const Hive& hive, RootKey root) {
  std::string out = std::string(kEnTete) + "\n\n";
  for (const auto& [upper, key] : hive.Keys()) {
    out += "[";
    out += RootName(root);
    if (!key.path.empty()) out += "\\" + key.path;
    out += "]\n";
    for (const HiveValue& v : key.Values()) {
      out += (v.name.empty() ? std::string("@") : Quoted(v.name)) + "=" + DataText(v) + "\n";
    }
    out += "\n";
  }
  return Cp1252ToUtf8(out);
}


}  // namespace quillmap::hive
