#pragma once
// Our stand-in for a Windows private profile ("INI") file, with the rules of
// the Windows profile functions:
// - A name without a folder is the file of that name in WindowsDir(), found
//   there without regard to ASCII case; a name with a folder is taken against
//   the current directory. The file is fixed when the object is made.
// - "[Section]" lines open sections; "Key=Value" lines inside them are
//   entries. Section and key names are compared without regard to ASCII case
//   and without their surrounding blanks; the first match wins. Lines before
//   the first section, lines without "=" and lines starting with ";" are not
//   entries.
// - A value reads without its surrounding blanks, and without the quotes
//   when it is enclosed in a matching pair of " or '. A default reads without
//   its trailing blanks.
// - A missing or unreadable file reads as empty. Every write re-reads the
//   file, changes one line and replaces the file atomically, creating its
//   folder if needed; every other line (comments, unknown lines, blank lines,
//   their order and line ends) stays byte for byte. A write that changes
//   nothing does not touch the file. A write that fails throws IoError naming
//   the file, which is then left as it was.
// - Text is Windows-1252 bytes in memory and is stored as it is. Names and
//   values cannot hold line breaks (std::invalid_argument).

#include <cstdint>
#include <string>

namespace quillmap {

class TIniFile {
 public:
  explicit TIniFile(const std::string& fichier);

  // The name as given.
  const std::string& FileName() const { return nom_; }
  // The file as the system sees it (UTF-8, "/").
  const std::string& Chemin() const { return chemin_; }

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& def) const;
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  // The value read by TexteEnEntier; missing or not a number gives def.
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  // Removes the entry; nothing when it is absent.
  void DeleteKey(const std::string& section, const std::string& key);

 private:
  std::string nom_;
  std::string chemin_;
};

}  // namespace quillmap
