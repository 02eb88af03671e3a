#pragma once
// An IDE's list of external tools ("Transfer"), as the installer edits it:
// "Count" and, per entry n from 0, the values "Title<n>", "Path<n>",
// "WorkingDir<n>" and "Params<n>". The IDE shows entries 0 to Count - 1.
//
// The installer's entry is the one whose Path is the program beside the
// installer, compared without regard to ASCII case. Checking the box writes
// that entry in place, or as a new last entry; unchecking removes it and
// moves the entries after it down by one, so the IDE's list keeps no gap.
// Delphi 1.0 keeps the list in section [Transfer] of "Delphi.INI", Delphi 2.0
// and 3.0 in a registry key; the two differ only in how the entries move.
//
// Values are model text. Failures to write are IoError from the store; what
// was written before stays.

#include <optional>
#include <string>

namespace quillmap {

class Registry;
class TIniFile;

// A "Count" that is missing, not a number or negative counts as 0; so does a
// count beyond any real list, which could only be damage.
inline constexpr int kMaxOutils = 1000;

class TransferList {
 public:
  virtual ~TransferList() = default;

  // The value, or nothing when it is missing or cannot be read.
  virtual std::optional<std::string> Lit(const std::string& nom) const = 0;
  virtual void Ecrit(const std::string& nom, const std::string& valeur) = 0;
  virtual void Efface(const std::string& nom) = 0;
  // After entry n of a list of c entries has been removed: entries n + 1 to
  // c - 1 become n to c - 2, and nothing is left at c - 1.
  virtual void FermeBreche(int n, int c) = 0;

  int Count() const;
};

// Whether one of the entries 0 to Count - 1 runs programme.
bool EntreePresente(const TransferList& liste, const std::string& programme);
// Writes the entry that runs programme: "Count" first (one more when the
// entry is new), then Title, Path, WorkingDir and Params.
void InstalleEntree(TransferList& liste, const std::string& programme);
// Removes the entry that runs programme and closes the gap; nothing when
// there is none.
void RetireEntree(TransferList& liste, const std::string& programme);

// The list of Delphi V ("2.0" or "3.0"): the key
// \Software\Borland\Delphi\<V>\Transfer of the current user, opened
// without creating it. Installs (coche) or removes the entry with the hive
// locked from the first read to the last write, which reach the hive at
// once: two installers at once each see the other's list whole. False, with
// nothing written, when the key does not exist.
bool EditeOutilRegistre(const std::string& V, const std::string& programme, bool coche);

// Section [Transfer] of a profile file. Entries move by copying their values
// (a missing one copies as empty) and the last one is then deleted.
class IniTransferList : public TransferList {
 public:
  explicit IniTransferList(TIniFile& ini) : ini_(ini) {}
  std::optional<std::string> Lit(const std::string& nom) const override;
  void Ecrit(const std::string& nom, const std::string& valeur) override;
  void Efface(const std::string& nom) override;
  void FermeBreche(int n, int c) override;

 private:
  TIniFile& ini_;
};

// The values of the key open in reg, all strings. Entries move by renaming
// their values; a rename does nothing when its target already exists.
class RegistryTransferList : public TransferList {
 public:
  explicit RegistryTransferList(Registry& reg) : reg_(reg) {}
  std::optional<std::string> Lit(const std::string& nom) const override;
  void Ecrit(const std::string& nom, const std::string& valeur) override;
  void Efface(const std::string& nom) override;
  void FermeBreche(int n, int c) override;

 private:
  Registry& reg_;
};

}  // namespace quillmap
