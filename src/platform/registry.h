#pragma once
// Our stand-in for the Windows registry: one hive file per root key, in the
// REGEDIT4 text format, under ConfigDir():
//   HKEY_CURRENT_USER  -> <ConfigDir>/HKEY_CURRENT_USER.reg
//   HKEY_LOCAL_MACHINE -> <ConfigDir>/HKEY_LOCAL_MACHINE.reg
//
// Contract:
// - Every write is visible to other processes at once: the writer takes an
//   exclusive flock on "<hive>.lock", re-reads the hive, applies its change,
//   writes "<hive>.tmp.<pid>" and renames it over the hive. Readers re-read the
//   hive whenever it changed on disk (size, mtime or inode), so a value written
//   by one process is seen by the next read of another.
// - A damaged or half-written hive never throws on read: every line that can be
//   understood is kept, the rest is skipped; callers then see their defaults.
// - Failures to write (folder not writable, disk full) throw IoError naming the
//   hive file; the hive on disk is then left as it was.
// - Key paths use "\" between names and are compared without regard to ASCII
//   case, as Windows does; a leading "\" is ignored. Names and values are
//   Windows-1252 bytes in memory and UTF-8 in the file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmap {

enum class RootKey { CurrentUser, LocalMachine };

// Path of the hive file of a root key under ConfigDir().
std::string HivePath(RootKey root);

// A TRegistry-like handle: a root plus an optional open key.
class Registry {
 public:
  explicit Registry(RootKey root = RootKey::CurrentUser);

  // Opens key (relative to the root). With create, the key is created when
  // absent (a write). Returns false when it is absent and create is false.
  bool OpenKey(const std::string& key, bool create);
  void CloseKey();
  const std::string& CurrentPath() const { return current_; }

  bool KeyExists(const std::string& key) const;
  // Deletes key and all its subkeys; false when it did not exist.
  bool DeleteKey(const std::string& key);

  // Values of the open key.
  bool ValueExists(const std::string& name) const;
  std::optional<std::string> ReadString(const std::string& name) const;
  void WriteString(const std::string& name, const std::string& value);
  std::optional<uint32_t> ReadInteger(const std::string& name) const;  // dword
  void WriteInteger(const std::string& name, uint32_t value);           // dword
  bool DeleteValue(const std::string& name);
  // Renames a value of the open key; false when old_name is absent.
  bool RenameValue(const std::string& old_name, const std::string& new_name);
  std::vector<std::string> GetValueNames() const;
  std::vector<std::string> GetKeyNames() const;  // direct subkeys of the open key

 private:
  RootKey root_;
  std::string current_;
  bool open_ = false;
};

// A TRegIniFile-like view: sections are subkeys of one key, values are named
// values in them; everything is stored as a string (REG_SZ).
class RegIniFile {
 public:
  RegIniFile(RootKey root, const std::string& key);  // creates the key if absent

  // Absent section or value gives def.
  std::string ReadString(const std::string& section, const std::string& name,
                         const std::string& def) const;
  void WriteString(const std::string& section, const std::string& name,
                   const std::string& value);
  // Decimal text, or hexadecimal prefixed with "$" or "0x"/"0X" (leading
  // blanks allowed, "-" allowed); anything else gives def. A value stored as a
  // dword is read as its number.
  int32_t ReadInteger(const std::string& section, const std::string& name, int32_t def) const;
  void WriteInteger(const std::string& section, const std::string& name, int32_t value);
  // Read as ReadInteger with default 1 or 0; true when not 0. Written "1"/"0".
  bool ReadBool(const std::string& section, const std::string& name, bool def) const;
  void WriteBool(const std::string& section, const std::string& name, bool value);

  bool SectionExists(const std::string& section) const;
  void EraseSection(const std::string& section);
  void DeleteKey(const std::string& section, const std::string& name);
  const std::string& Key() const { return key_; }

 private:
  RootKey root_;
  std::string key_;
};

// The integer conversion of the platform: leading blanks, optional "-",
// decimal digits, or "$" / "0x" / "0X" followed by hex digits, and nothing
// after. Used by RegIniFile::ReadInteger and by the colour texts.
std::optional<int32_t> TexteEnEntier(const std::string& s);

}  // namespace quillmap
