#pragma once
// The REGEDIT4 text of a hive file, and the hive it stands for in memory.
//
// The file: a first line "REGEDIT4", a blank line, then for every key a line
// "[<ROOT>\<path>]" followed by its values, one a line:
//   "Name"="text"        a string; "\\" and "\"" escape a backslash and a quote
//   @="text"             the key's default value
//   "Name"=dword:0000002a
//   "Name"=hex(1):..     a string holding a line break, as its bytes
//   "Name"=hex:..        any other kind, kept as written
// Text is Windows-1252 in memory and UTF-8 in the file. Reading never fails:
// a line that cannot be understood is skipped, and the values under a key
// line that cannot be read are dropped rather than filed under another key.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/encoding.h"
#include "platform/registry.h"

namespace quillmap::hive {


enum class ValueKind { Text, Dword, Raw };

struct HiveValue {
  std::string name;
  ValueKind kind = ValueKind::Text;
  std::string text;  // Text: the string; Raw: what follows "=" in the file
  uint32_t dword = 0;
};

// One key's values, in the order first written, found by name through an
// index of their upper-cased names: a key may hold tens of thousands of
// values, each of which the parser files in turn.
class HiveKey {
 public:
  std::string path;  // as first written, relative to the root; "" is the root

  const std::vector<HiveValue>& Values() const { return values_; }

  const HiveValue* Find(std::string_view name) const {
    auto it = index_.find(MajusculesAscii(name));
    return it == index_.end() ? nullptr : &values_[it->second];
  }
  // Returns whether anything changed. A value already there keeps its place
  // and the letter case of its name.
  bool Set(HiveValue value) {
    auto [it, inserted] = index_.try_emplace(MajusculesAscii(value.name), values_.size());
    if (inserted) {
      values_.push_back(std::move(value));
      return true;
    }
    HiveValue& old = values_[it->second];
    if (old.kind == value.kind && old.text == value.text && old.dword == value.dword) return false;
    value.name = old.name;
    old = std::move(value);
    return true;
  }
  bool Remove(std::string_view name) {
    auto it = index_.find(MajusculesAscii(name));
    if (it == index_.end()) return false;
    const size_t place = it->second;
    index_.erase(it);
    values_.erase(values_.begin() + std::ptrdiff_t(place));
    for (auto& [upper, i] : index_) {
      if (i > place) --i;
    }
    return true;
  }
  // Gives the value old_name the name new_name (which may differ only in
  // letter case). False when there is no such value, or when another value
  // already bears new_name.
  bool Rename(std::string_view old_name, const std::string& new_name) {
    auto it = index_.find(MajusculesAscii(old_name));
    if (it == index_.end()) return false;
    std::string upper = MajusculesAscii(new_name);
    if (upper != it->first) {
      if (index_.count(upper) != 0) return false;
      const size_t place = it->second;
      index_.erase(it);
      index_.emplace(std::move(upper), place);
      values_[place].name = new_name;
      return true;
    }
    values_[it->second].name = new_name;
    return true;
  }

 private:
  std::vector<HiveValue> values_;
  std::unordered_map<std::string, size_t> index_;  // upper-cased name -> place in values_
};

// Keys are filed by their upper-cased path, so that the subkeys of a key are
// one run of entries: those that begin with its path and a "\".
class Hive {
 public:
  const HiveKey* Find(std::string_view path) const {
    auto it = keys_.find(MajusculesAscii(path));
    return it == keys_.end() ? nullptr : &it->second;
  }
  HiveKey* Find(std::string_view path) { return const_cast<HiveKey*>(std::as_const(*this).Find(path)); }
  bool Exists(std::string_view path) const { return path.empty() || Find(path); }

  // Creates the key and the parents it lacks; the names already there keep
  // their letter case.
  HiveKey& Create(std::string_view path, bool* created = nullptr) {
    std::string stored;
    HiveKey* key = nullptr;
    if (path.empty()) return Entry("", "", created);
    size_t start = 0;
    while (start <= path.size()) {
      size_t end = std::min(path.find('\\', start), path.size());
      std::string upper = MajusculesAscii(path.substr(0, end));
      std::string_view name = path.substr(start, end - start);
      key = &Entry(upper, stored.empty() ? std::string(name) : stored + "\\" + std::string(name), created);
      stored = key->path;
      start = end + 1;
    }
    return *key;
  }

  bool Erase(std::string_view path) {
    std::string upper = MajusculesAscii(path);
    if (path.empty() || keys_.erase(upper) == 0) return false;
    std::string prefix = upper + "\\";
    auto first = keys_.lower_bound(prefix);
    auto last = first;
    while (last != keys_.end() && last->first.starts_with(prefix)) ++last;
    keys_.erase(first, last);
    return true;
  }

  std::vector<std::string> Children(std::string_view path) const {
    std::string prefix = path.empty() ? std::string() : MajusculesAscii(path) + "\\";
    std::vector<std::string> names;
    for (auto it = keys_.lower_bound(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it) {
      std::string_view rest = std::string_view(it->first).substr(prefix.size());
      if (!rest.empty() && rest.find('\\') == std::string_view::npos) {
        names.push_back(it->second.path.substr(it->second.path.size() - rest.size()));
      }
    }
    return names;
  }

  const std::map<std::string, HiveKey>& Keys() const { return keys_; }

 private:
  HiveKey& Entry(const std::string& upper, const std::string& path, bool* created) {
    auto [it, inserted] = keys_.try_emplace(upper);
    if (inserted) {
      it->second.path = path;
      if (created) *created = true;
    }
    return it->second;
  }

  std::map<std::string, HiveKey> keys_;
};


// "a\\b\" -> "a\b": the form under which paths are kept and compared.
std::string NormalisePath(std::string_view path);
std::string JoinPath(const std::string& key, const std::string& sub);
// Throws std::invalid_argument for a name holding a line break, which would
// split its line of the file.
void CheckName(std::string_view name);
const char* RootName(RootKey root);

// Pieces of the text's syntax that the registry's readers share.
int HexDigit(char c);  // -1 for anything but a hex digit
bool StartsWithNoCase(std::string_view s, std::string_view prefix);
// The bytes of a "hex(n):" value's text, or nothing when it is malformed.
std::optional<std::string> HexBytes(std::string_view raw);

Hive ParseHive(const std::string& file, RootKey root);
std::string SerialiseHive(const Hive& hive, RootKey root);

}  // namespace quillmap::hive
