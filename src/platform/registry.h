#pragma once
// Our stand-in for the Windows registry: one hive file per root key, in the
// REGEDIT4 text format, under ConfigDir():
//   HKEY_CURRENT_USER  -> <ConfigDir>/HKEY_CURRENT_USER.reg
//   HKEY_LOCAL_MACHINE -> <ConfigDir>/HKEY_LOCAL_MACHINE.reg
//
// Contract:
// - Every write is visible to other processes at once: the writer takes an
//   exclusive flock on "<hive>.lock", re-reads the hive (unless it is as this
//   process last read or wrote it), applies its change and replaces the file
//   atomically (RemplaceFichier). Readers re-read the hive whenever it changed
//   on disk (size, mtime, ctime or inode), so a value written by one process
//   is seen by the next read of another, unless a HiveSnapshot holds the
//   hive. Between changes a read costs one stat() of the hive file.
// - Reading never creates anything: a hive that does not exist reads as empty,
//   and ConfigDir() and the hive file are created by the first write.
// - A damaged or half-written hive never throws on read: every line that can be
//   understood is kept, the rest is skipped; callers then see their defaults.
//   A hive that exists but cannot be read also reads as empty.
// - Failures to write (folder not writable, disk full, hive unreadable) throw
//   IoError naming the hive file and the system's reason; the hive on disk is
//   then left as it was. A write that changes nothing does not touch the file.
// - Key paths are relative to the root, use "\" between names and are compared
//   without regard to ASCII case, as Windows does; a leading "\" and empty
//   names are ignored. Value names are compared the same way. Names and values
//   are Windows-1252 bytes in memory and UTF-8 in the file. Key and value names
//   cannot hold line breaks or NUL (std::invalid_argument); string values can.
// - Values of other types met in a hive ("hex:", "hex(7):"...) are kept as they
//   are written; "hex(1):" and "hex(2):" ones read as strings.
// - One thread: the objects below share a per-process cache of each hive.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmap {

enum class RootKey { CurrentUser, LocalMachine };

// Path of the hive file of a root key under ConfigDir().
std::string HivePath(RootKey root);

// A TRegistry-like handle: a root plus an optional open key. With no key open,
// values are those of the root key itself.
class Registry {
 public:
  explicit Registry(RootKey root = RootKey::CurrentUser);

  // Opens key (relative to the root). With create, the key is created when
  // absent (a write). Returns false when it is absent and create is false; the
  // key open before then stays open.
  bool OpenKey(const std::string& key, bool create);
  void CloseKey();
  const std::string& CurrentPath() const { return current_; }

  bool KeyExists(const std::string& key) const;  // relative to the root
  // Deletes key (relative to the root) and all its subkeys; false when it did
  // not exist.
  bool DeleteKey(const std::string& key);

  // Values of the open key. Writing into an open key that another process
  // deleted creates it again.
  bool ValueExists(const std::string& name) const;
  // nullopt when absent or not a string.
  std::optional<std::string> ReadString(const std::string& name) const;
  void WriteString(const std::string& name, const std::string& value);
  std::optional<uint32_t> ReadInteger(const std::string& name) const;  // dword only
  void WriteInteger(const std::string& name, uint32_t value);           // dword
  bool DeleteValue(const std::string& name);
  // Renames a value of the open key; false when old_name is absent or another
  // value already has new_name.
  bool RenameValue(const std::string& old_name, const std::string& new_name);
  std::vector<std::string> GetValueNames() const;  // in the order of the file
  std::vector<std::string> GetKeyNames() const;    // direct subkeys of the open key

 private:
  RootKey root_;
  std::string current_;
  bool open_ = false;
};

// A TRegIniFile-like view: sections are subkeys of one key, values are named
// values in them; everything is stored as a string (REG_SZ). An empty section
// names the key itself.
class RegIniFile {
 public:
  // Writes nothing: the key and its sections are created by the first write
  // into them, so a program that only reads leaves the hive as it found it.
  RegIniFile(RootKey root, const std::string& key);

  // Absent section or value, or a value that is not a string, gives def.
  std::string ReadString(const std::string& section, const std::string& name,
                         const std::string& def) const;
  void WriteString(const std::string& section, const std::string& name,
                   const std::string& value);
  // Text read by TexteEnEntier; a text that is not a number gives def. A value
  // stored as a dword is read as its number.
  int32_t ReadInteger(const std::string& section, const std::string& name, int32_t def) const;
  void WriteInteger(const std::string& section, const std::string& name, int32_t value);
  // Read as ReadInteger with default 1 or 0; true when not 0. Written "1"/"0".
  bool ReadBool(const std::string& section, const std::string& name, bool def) const;
  void WriteBool(const std::string& section, const std::string& name, bool value);

  bool SectionExists(const std::string& section) const;
  void EraseSection(const std::string& section);   // the subkey and its subkeys
  void DeleteKey(const std::string& section, const std::string& name);  // one value
  const std::string& Key() const { return key_; }

  // A read-only view ignores every write and erase: a program that promises
  // not to change the settings (the command line) cannot do so by accident.
  void SetLectureSeule(bool v) { lecture_seule_ = v; }
  bool LectureSeule() const { return lecture_seule_; }

 private:
  std::string SectionPath(const std::string& section) const;

  RootKey root_;
  std::string key_;
  bool lecture_seule_ = false;
};

// While a HiveSnapshot lives, each hive is taken from disk at most once: the
// first read under it takes the file as it stands, and every later read sees
// that same version, plus the writes of this process, whatever other
// processes write meanwhile. A load reads all its settings under one, so that
// a count and the values it counts come from the same version of the file,
// and a large hive is parsed once per load. Snapshots nest (the outermost
// counts). One thread, as the whole program.
class HiveSnapshot {
 public:
  HiveSnapshot();
  ~HiveSnapshot();
  HiveSnapshot(const HiveSnapshot&) = delete;
  HiveSnapshot& operator=(const HiveSnapshot&) = delete;
};

// Gathers the writes this process makes to one hive, through any Registry or
// RegIniFile, into one rewrite of its file: the lock is taken at the first
// change and held until Commit, which writes the file once (or not at all when
// nothing changed). Reads in this process see the pending changes; other
// processes see them all at once after Commit. Destroyed without Commit (an
// exception on the way), the changes are dropped and the file stays as it was.
// Updates nest: only the outermost Commit writes.
class HiveUpdate {
 public:
  explicit HiveUpdate(RootKey root = RootKey::CurrentUser);
  ~HiveUpdate();
  HiveUpdate(const HiveUpdate&) = delete;
  HiveUpdate& operator=(const HiveUpdate&) = delete;

  // Takes the lock now and reads the hive under it, rather than at the first
  // change: what the update reads before it writes (a count, then the entry
  // it numbers) is then what it changes, and no other process writes in
  // between. Throws IoError when the hive cannot be locked or read.
  void LockNow();
  // Throws IoError as a single write would; the changes are then dropped.
  void Commit();

 private:
  RootKey root_;
  std::string path_;
  bool done_ = false;
};

// The integer conversion of the platform: leading blanks, optional "-",
// decimal digits, or "$" / "0x" / "0X" followed by hex digits, and nothing
// after. Decimal must fit 32 signed bits; hex may use all 32 bits ("$FFFFFFFF"
// is -1). Used by RegIniFile::ReadInteger and by the colour texts.
std::optional<int32_t> TexteEnEntier(const std::string& s);

}  // namespace quillmap
