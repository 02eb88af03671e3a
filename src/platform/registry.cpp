/*
 * Keeps registry-style keys and values in one text hive per root, cached in the process and shared
 * by its handles. Registry and RegIniFile hold little more than a root and a path: their reads end
 * in HiveFile::Read, their writes in HiveFile::Change, which locks, applies a callback and stores
 * the result. An open HiveUpdate makes Change work on one pending copy until the commit, and a
 * HiveSnapshot lets Read skip its check of the file. The cache, the pending copy and the snapshot
 * counters have no mutex, hence the single thread.
 */
#include "platform/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "platform/config_dir.h"
#include "platform/hive_format.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace quillmap {


using namespace hive;

namespace {

// ---------------------------------------------------------------------------
// The hive file on disk.

struct FileId {
  // Default-made, it stands for a file that is not there. Two such ids compare equal, so an absent
  // hive is cached like a present one.
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  timespec mtime{};
  timespec ctime{};

  static FileId Of(const struct stat& st) {
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
  }
  // ctime takes part because a program can rewrite a file at the same size and set its mtime back,
  // while ctime still moves.
  bool operator==(const FileId& o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
           ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

FileId StatFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? FileId::Of(st) : FileId{};
}

// Holds an exclusive flock for its lifetime. The lock sits on a file of its own: Store replaces
// the hive, and a lock on the old inode would not keep out a process that opens the new one.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) throw IoError(SystemErrorMessage("Cannot open the lock file", path, errno));
    while (::flock(fd_, LOCK_EX) != 0) {
      // A signal may interrupt the wait; that is no failure, so it starts again.
      if (errno == EINTR) continue;
      // Saved first, since close() may overwrite errno. The close is done by hand because a
      // constructor that throws never gets its destructor run.
      int err = errno;
      ::close(fd_);
      throw IoError(SystemErrorMessage("Cannot lock", path, err));
    }
  }
  ~FileLock() { ::close(fd_); }  // closing releases the lock
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int fd_;
};

void CreateFolder(const std::string& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) throw IoError(SystemErrorMessage("Cannot create the folder", dir, ec.value()));
}

// The open HiveSnapshots: how deep, and which one, so that a hive knows
// whether it was read under the current one.
int gSnapshotDepth = 0;
// Goes up with each outermost snapshot and never down. A hive read under snapshot 3, or between 3
// and 4, carries 3, so its first read under 4 checks the file again.
uint64_t gSnapshotNumber = 0;

// The hive of one root as this process last read it. Read() checks the file
// with one stat() and parses it again only when it changed; under a
// HiveSnapshot, only at the first read.
class HiveFile {
 public:
  HiveFile(std::string path, RootKey root) : path_(std::move(path)), root_(root) {}

  // The reference goes into the pending or the cached hive. A later Read, Change or commit may
  // replace that hive, so keep neither the reference nor pointers found through it across one.
  const Hive& Read() {
    // Comes before the snapshot test, so that this process sees its own uncommitted changes.
    if (pending_) return *pending_;
    if (gSnapshotDepth > 0 && valid_ && snapshot_ == gSnapshotNumber) return hive_;
    snapshot_ = gSnapshotNumber;
    FileId now = StatFile(path_);
    if (valid_ && now == id_) return hive_;
    // A hive that cannot be read reads as empty. Its identity is taken before
    // the read: a file replaced in between is read again next time, never
    // kept stale.
    std::optional<std::string> bytes;
    try {
      bytes = LitFichier(path_);
    } catch (const IoError&) {
    }
    hive_ = bytes ? ParseHive(*bytes, root_) : Hive();
    id_ = now;
    valid_ = true;
    return hive_;
  }

  // Applies change to the hive as it is on disk, under the lock, and writes
  // the result when change reports that it changed something.
  void Change(const std::function<bool(Hive&)>& change) {
    if (depth_ > 0) {
      LockUpdate();
      // change stands left of || on purpose: with dirty_ already true, the other order would skip
      // the call and lose the change.
      dirty_ = change(*pending_) || dirty_;
      return;
    }
    // Declared before the hive, so it is released last, after Store has replaced the file.
    std::unique_ptr<FileLock> lock = Lock();
    Hive hive = LoadLocked();
    if (change(hive)) Store(std::move(hive));
  }

  // Only counts; no lock is taken until the first Change or LockUpdate.
  void BeginUpdate() { ++depth_; }
  void LockUpdate() {
    if (depth_ > 0 && !pending_) {
      lock_ = Lock();
      pending_ = std::make_unique<Hive>(LoadLocked());
    }
  }
  void CommitUpdate() {
    // With two nested updates depth_ is 2: the inner commit lowers it to 1 and returns, the outer
    // one reaches 0 and goes on to write.
    if (depth_ == 0 || --depth_ > 0) return;
    // The state moves into locals before Store: if that throws, the members are already clear and
    // the lock is released as the stack unwinds.
    std::unique_ptr<Hive> pending = std::move(pending_);
    std::unique_ptr<FileLock> lock = std::move(lock_);
    bool dirty = std::exchange(dirty_, false);
    if (pending && dirty) Store(std::move(*pending));
  }
  void AbandonUpdate() {
    depth_ = 0;
    // The pending hive was a copy, so dropping it leaves hive_ untouched.
    pending_.reset();
    lock_.reset();
    dirty_ = false;
  }

 private:
  std::unique_ptr<FileLock> Lock() {
    // The lock file is created inside this folder, so the folder has to come first.
    CreateFolder(std::filesystem::path(path_).parent_path().string());
    return std::make_unique<FileLock>(path_ + ".lock");
  }

  // Under the lock a hive that cannot be read is an error: writing over it
  // would lose what it holds. A hive unchanged since this process last read
  // or wrote it is not parsed again: every writer holds the lock, so the
  // file cannot change between the stat() and the use.
  Hive LoadLocked() {
    if (valid_ && StatFile(path_) == id_) return hive_;
    std::optional<std::string> bytes = LitFichier(path_);
    return bytes ? ParseHive(*bytes, root_) : Hive();
  }

  void Store(Hive hive) {
    // Stays false until the new file is in place and its id taken: if the write throws, the next
    // access goes back to the disk instead of trusting the cache.
    valid_ = false;
    RemplaceFichier(path_, SerialiseHive(hive, root_));
    // We hold the lock, so what is on disk now is what we wrote.
    hive_ = std::move(hive);
    id_ = StatFile(path_);
    valid_ = true;
  }

  std::string path_;
  RootKey root_;
  Hive hive_;
  FileId id_;
  bool valid_ = false;
  int depth_ = 0;
  std::unique_ptr<Hive> pending_;
  std::unique_ptr<FileLock> lock_;
  bool dirty_ = false;
  uint64_t snapshot_ = 0;  // the HiveSnapshot of the last read
};

// One HiveFile per hive path, so that every object of the process shares the
// parsed hive; the path follows ConfigDir(), which tests move.
HiveFile& HiveOf(const std::string& path, RootKey root) {
  static std::map<std::string, std::unique_ptr<HiveFile>> hives;
  std::unique_ptr<HiveFile>& h = hives[path];
  // root counts only when the entry is made; later calls find it by path alone.
  if (!h) h = std::make_unique<HiveFile>(path, root);
  return *h;
}

HiveFile& HiveOf(RootKey root) { return HiveOf(HivePath(root), root); }

// Null when the key or the value is absent. Use the pointer before the next access to that hive.
const HiveValue* FindValue(RootKey root, const std::string& key, const std::string& name) {
  const HiveKey* k = HiveOf(root).Read().Find(key);
  return k ? k->Find(name) : nullptr;
}

std::optional<std::string> TextOf(const HiveValue* v) {
  if (v == nullptr || v->kind == ValueKind::Dword) return std::nullopt;
  if (v->kind == ValueKind::Text) return v->text;
  // Other types keep their written form in text, so the prefix tells which ones are strings; a
  // "hex(7):" value falls through to nullopt.
  if (StartsWithNoCase(v->text, "hex(1):") || StartsWithNoCase(v->text, "hex(2):")) return HexBytes(v->text);
  return std::nullopt;
}

void SetValue(RootKey root, const std::string& key, HiveValue value) {
  // Checked before Change, so a bad name throws before the lock is taken.
  CheckName(value.name);
  CheckName(key);
  HiveOf(root).Change([&](Hive& hive) {
    bool created = false;
    bool changed = hive.Create(key, &created).Set(value);
    // A newly created key has to be stored even if Set reports no change.
    return changed || created;
  });
}

bool RemoveValue(RootKey root, const std::string& key, const std::string& name) {
  bool removed = false;
  HiveOf(root).Change([&](Hive& hive) {
    HiveKey* k = hive.Find(key);
    // Change returns nothing, so the result leaves through the captured variable. Returning false
    // for an absent value also spares the file a rewrite.
    removed = k != nullptr && k->Remove(name);
    return removed;
  });
  return removed;
}

bool EraseKey(RootKey root, const std::string& key) {
  bool erased = false;
  // The assignment inside the return is meant: it gives the result to Change and to the caller.
  HiveOf(root).Change([&](Hive& hive) { return erased = hive.Erase(key); });
  return erased;
}

HiveValue MakeText(const std::string& name, const std::string& value) {
  HiveValue v;
  v.name = name;
  v.text = value;
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string HivePath(RootKey root) { return ConfigDir() + "/" + RootName(root) + ".reg"; }

Registry::Registry(RootKey root) : root_(root) {}

bool Registry::OpenKey(const std::string& key, bool create) {
  std::string path = NormalisePath(key);
  if (!HiveOf(root_).Read().Exists(path)) {
    if (!create) return false;
    CheckName(path);
    HiveOf(root_).Change([&](Hive& hive) {
      bool created = false;
      hive.Create(path, &created);
      // False when another process created the key since the read above; nothing is then written.
      return created;
    });
  }
  // Set last, so that a failed check or write leaves the earlier key open.
  current_ = path;
  open_ = true;
  return true;
}

void Registry::CloseKey() {
  current_.clear();
  open_ = false;
}

bool Registry::KeyExists(const std::string& key) const {
  return HiveOf(root_).Read().Exists(NormalisePath(key));
}

bool Registry::DeleteKey(const std::string& key) { return EraseKey(root_, NormalisePath(key)); }

bool Registry::ValueExists(const std::string& name) const {
  return FindValue(root_, current_, name) != nullptr;
}

std::optional<std::string> Registry::ReadString(const std::string& name) const {
  return TextOf(FindValue(root_, current_, name));
}

void Registry::WriteString(const std::string& name, const std::string& value) {
  SetValue(root_, current_, MakeText(name, value));
}

std::optional<uint32_t> Registry::ReadInteger(const std::string& name) const {
  const HiveValue* v = FindValue(root_, current_, name);
  // No conversion from text: a string "5" gives nullopt here, while RegIniFile::ReadInteger
  // returns 5.
  if (v == nullptr || v->kind != ValueKind::Dword) return std::nullopt;
  return v->dword;
}

void Registry::WriteInteger(const std::string& name, uint32_t value) {
  HiveValue v;
  v.name = name;
  v.kind = ValueKind::Dword;
  v.dword = value;
  SetValue(root_, current_, std::move(v));
}

bool Registry::DeleteValue(const std::string& name) { return RemoveValue(root_, current_, name); }

bool Registry::RenameValue(const std::string& old_name, const std::string& new_name) {
  CheckName(new_name);
  bool renamed = false;
  HiveOf(root_).Change([&](Hive& hive) {
    HiveKey* key = hive.Find(current_);
    const HiveValue* v = key ? key->Find(old_name) : nullptr;
    if (v == nullptr) return false;
    // Already spelt that way: a success with nothing to write, so the two results differ. A change
    // of case alone, "size" to "Size", goes on to Rename.
    if (v->name == new_name) {
      renamed = true;
      return false;
    }
    renamed = key->Rename(old_name, new_name);
    return renamed;
  });
  return renamed;
}

std::vector<std::string> Registry::GetValueNames() const {
  std::vector<std::string> names;
  if (const HiveKey* k = HiveOf(root_).Read().Find(current_)) {
    for (const HiveValue& v : k->Values()) names.push_back(v.name);
  }
  return names;
}

std::vector<std::string> Registry::GetKeyNames() const { return HiveOf(root_).Read().Children(current_); }

// ---------------------------------------------------------------------------

RegIniFile::RegIniFile(RootKey root, const std::string& key) : root_(root), key_(NormalisePath(key)) {}

std::string RegIniFile::SectionPath(const std::string& section) const { return JoinPath(key_, section); }

std::string RegIniFile::ReadString(const std::string& section, const std::string& name,
                                   const std::string& def) const {
  return TextOf(FindValue(root_, SectionPath(section), name)).value_or(def);
}

void RegIniFile::WriteString(const std::string& section, const std::string& name, const std::string& value) {
  if (lecture_seule_) return;
  SetValue(root_, SectionPath(section), MakeText(name, value));
}

int32_t RegIniFile::ReadInteger(const std::string& section, const std::string& name, int32_t def) const {
  const HiveValue* v = FindValue(root_, SectionPath(section), name);
  // A dword above 0x7FFFFFFF comes back negative: 0xFFFFFFFF gives -1.
  if (v != nullptr && v->kind == ValueKind::Dword) return int32_t(v->dword);
  std::optional<std::string> text = TextOf(v);
  return text ? TexteEnEntier(*text).value_or(def) : def;
}

void RegIniFile::WriteInteger(const std::string& section, const std::string& name, int32_t value) {
  if (lecture_seule_) return;
  WriteString(section, name, std::to_string(value));
}

bool RegIniFile::ReadBool(const std::string& section, const std::string& name, bool def) const {
  // Any other number than 0 is true, so "5" is true; the word "true" is no number and gives def.
  return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void RegIniFile::WriteBool(const std::string& section, const std::string& name, bool value) {
  if (lecture_seule_) return;
  WriteString(section, name, value ? "1" : "0");
}

bool RegIniFile::SectionExists(const std::string& section) const {
  return HiveOf(root_).Read().Exists(SectionPath(section));
}

void RegIniFile::EraseSection(const std::string& section) {
  if (lecture_seule_) return;
  EraseKey(root_, SectionPath(section));
}

void RegIniFile::DeleteKey(const std::string& section, const std::string& name) {
  if (lecture_seule_) return;
  RemoveValue(root_, SectionPath(section), name);
}

// ---------------------------------------------------------------------------

HiveSnapshot::HiveSnapshot() {
  if (gSnapshotDepth++ == 0) ++gSnapshotNumber;
}

HiveSnapshot::~HiveSnapshot() { --gSnapshotDepth; }

// ---------------------------------------------------------------------------

HiveUpdate::HiveUpdate(RootKey root) : root_(root), path_(HivePath(root)) {
  // path_ is fixed at construction, so the begin and the commit or abandon reach the same HiveFile
  // even if ConfigDir() moves in between.
  HiveOf(path_, root_).BeginUpdate();
}

HiveUpdate::~HiveUpdate() {
  if (!done_) HiveOf(path_, root_).AbandonUpdate();
}

void HiveUpdate::LockNow() {
  if (done_) return;
  HiveFile& hive = HiveOf(path_, root_);
  try {
    hive.LockUpdate();
  } catch (...) {
    hive.AbandonUpdate();
    // The update is already abandoned: the destructor must not do it again, and a later Commit
    // returns at once.
    done_ = true;
    throw;
  }
}

void HiveUpdate::Commit() {
  if (done_) return;
  HiveFile& hive = HiveOf(path_, root_);
  // Set before the attempt, so that after a failure the destructor does not abandon a second time.
  done_ = true;
  try {
    hive.CommitUpdate();
  } catch (...) {
    hive.AbandonUpdate();
    throw;
  }
}

// ---------------------------------------------------------------------------

std::optional<int32_t> TexteEnEntier(const std::string& s) {
  // Blanks are skipped in front only: "5 " gives nullopt, and so does "+5".
  size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return std::nullopt;
  bool negatif = s[i] == '-';
  if (negatif) ++i;
  int base = 10;
  // The sign comes before the prefix, so "-$10" gives -16. A leading 0 without x stays decimal:
  // "010" is 10.
  if (i < s.size() && s[i] == '$') {
    base = 16;
    i += 1;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // A sign or prefix without digits, as in "-", "$" or "0x", ends here.
  if (i == s.size()) return std::nullopt;
  // Decimal fits 32 signed bits; hex may fill all 32 bits, read as signed.
  uint64_t limite = base == 16 ? 0xFFFFFFFFull : negatif ? 0x80000000ull : 0x7FFFFFFFull;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    int d = HexDigit(s[i]);
    // HexDigit also accepts letters, so the test against base is what rejects "1A" as decimal.
    if (d < 0 || d >= base) return std::nullopt;
    v = v * uint64_t(base) + uint64_t(d);
    // Tested after each digit: v is at most 0xFFFFFFFF before a step, so the 64-bit product cannot
    // overflow however long the text.
    if (v > limite) return std::nullopt;
  }
  uint32_t bits = uint32_t(v);
  // Unsigned negation wraps without overflow: "-2147483648" gives 0x80000000, which negates to
  // itself and reads as the lowest int32_t.
  if (negatif) bits = 0u - bits;
  return int32_t(bits);
}

}  // namespace quillmap
