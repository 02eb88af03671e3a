#include "cli/json_text.h"

#include <charconv>
#include <cstdint>

namespace quillmap {

namespace {

using Json = nlohmann::ordered_json;

// A text that dump would refuse: it then says so itself.
struct TexteInvalide {};

// The length of the UTF-8 sequence at s[i] (at least 2 bytes), 0 when it is
// not a well-formed one (overlong forms, surrogates and code points past
// U+10FFFF included, as dump refuses them).
size_t LongueurUtf8(const std::string& s, size_t i) {
  const auto octet = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned b0 = octet(i);
  const auto suite = [&](size_t k, unsigned bas = 0x80, unsigned haut = 0xBF) {
    const unsigned b = octet(k);
    return b >= bas && b <= haut;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) return suite(i + 1) ? 2 : 0;
  if (b0 == 0xE0) return suite(i + 1, 0xA0) && suite(i + 2) ? 3 : 0;
  if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return suite(i + 1) && suite(i + 2) ? 3 : 0;
  if (b0 == 0xED) return suite(i + 1, 0x80, 0x9F) && suite(i + 2) ? 3 : 0;
  if (b0 == 0xF0) return suite(i + 1, 0x90) && suite(i + 2) && suite(i + 3) ? 4 : 0;
  if (b0 >= 0xF1 && b0 <= 0xF3) return suite(i + 1) && suite(i + 2) && suite(i + 3) ? 4 : 0;
  if (b0 == 0xF4) return suite(i + 1, 0x80, 0x8F) && suite(i + 2) && suite(i + 3) ? 4 : 0;
  return 0;
}

void Chaine(std::string& out, const std::string& s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t debut = 0;
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      const size_t n = LongueurUtf8(s, i);
      if (n == 0) throw TexteInvalide{};
      i += n;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') {
      ++i;
      continue;
    }
    out.append(s, debut, i - debut);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
    debut = ++i;
  }
  out.append(s, debut, std::string::npos);
  out += '"';
}

template <typename Entier>
void Nombre(std::string& out, Entier n) {
  char buf[24];
  const auto [fin, erreur] = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, fin);
}

void Valeur(std::string& out, const Json& j, int indent, int niveau) {
  switch (j.type()) {
    case Json::value_t::object: {
      if (j.empty()) {
        out += "{}";
        return;
      }
      out += "{\n";
      bool premier = true;
      for (auto it = j.begin(); it != j.end(); ++it) {
        if (!premier) out += ",\n";
        premier = false;
        out.append(size_t(indent) * (niveau + 1), ' ');
        Chaine(out, it.key());
        out += ": ";
        Valeur(out, it.value(), indent, niveau + 1);
      }
      out += '\n';
      out.append(size_t(indent) * niveau, ' ');
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (j.empty()) {
        out += "[]";
        return;
      }
      out += "[\n";
      bool premier = true;
      for (const Json& e : j) {
        if (!premier) out += ",\n";
        premier = false;
        out.append(size_t(indent) * (niveau + 1), ' ');
        Valeur(out, e, indent, niveau + 1);
      }
      out += '\n';
      out.append(size_t(indent) * niveau, ' ');
      out += ']';
      return;
    }
    case Json::value_t::string:
      Chaine(out, j.get_ref<const std::string&>());
      return;
    case Json::value_t::boolean:
      out += j.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      Nombre(out, j.get<int64_t>());
      return;
    case Json::value_t::number_unsigned:
      Nombre(out, j.get<uint64_t>());
      return;
    case Json::value_t::null:
      out += "null";
      return;
    default:
      // Numbers with a fraction, binary values, and whatever else dump knows:
      // its own text.
      out += j.dump(indent);
  }
}

}  // namespace

std::string TexteJson(const Json& j, int indent) {
  std::string out;
  try {
    Valeur(out, j, indent, 0);
  } catch (const TexteInvalide&) {
    return j.dump(indent);
  }
  return out;
}

}  // namespace quillmap
