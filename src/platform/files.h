#pragma once
// File names as a Windows program sees them, on a POSIX file system.
//
// Names inside the model are Windows-1252 bytes and may be written with "\"
// (Delphi sources say `in 'Forms\Main.pas'`); the file system speaks UTF-8
// and "/". Every function here takes and returns model names and converts at
// the system call. A name that does not exist as written is found the way
// Windows finds it: without regard to ASCII letter case, folder by folder.
// When a name exists in several letter cases, the exact spelling wins, else
// the first in the order of ListeFichiers (upper-cased names, byte order).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmap {

// "\" becomes "/".
std::string SeparateursUnix(std::string_view nom);

// The folder part of a path ("/" or "\" separated): "." when there is none,
// "/" for a name at the root.
std::string DossierDe(std::string_view chemin);

// Full-path expansion: nom made absolute against the current directory, with
// "." and ".." folded and repeated or trailing "/" removed (the root stays
// "/"). Links are not resolved and nothing needs to exist.
std::string ExpandeChemin(std::string_view nom);

// The process's current directory (a model name).
std::string RepertoireCourant();
// Makes dir the current directory; false when that fails. The one way the
// program changes it (see FileSystemSnapshot).
bool ChangeRepertoireCourant(const std::string& dir);

// While a FileSystemSnapshot lives, the lookups here take the file system as
// it stood when each folder was first asked for: a folder is listed once, at
// its first lookup, and never checked again, and the current directory is
// read once. A load runs under one, so that trying a name in a hundred
// locations costs no system call, while each load still sees every file
// created, removed or renamed before it started. Outside a snapshot every
// lookup checks its folder for a change. Snapshots may nest (the outermost
// counts); the current directory must change only through
// ChangeRepertoireCourant meanwhile. One thread, as the whole program.
class FileSystemSnapshot {
 public:
  FileSystemSnapshot();
  ~FileSystemSnapshot();
  FileSystemSnapshot(const FileSystemSnapshot&) = delete;
  FileSystemSnapshot& operator=(const FileSystemSnapshot&) = delete;
};

// The name under which an existing file (anything but a folder) is found,
// spelt as on disk, in the same relative or absolute form as nom; empty when
// there is none.
std::string TrouveFichier(std::string_view nom);
inline bool FichierExiste(std::string_view nom) { return !TrouveFichier(nom).empty(); }

// The same for a folder.
std::string TrouveRepertoire(std::string_view nom);

// One file name tried in an ordered list of folders, as a load tries every
// unit it meets in every location: the answers are those of TrouveFichier on
// each folder's text followed by the name, warnings included, in the same
// order. Inside a FileSystemSnapshot the folders' listings feed one index of
// upper-cased names, each folder read into it when a search first reaches
// it, so a lookup costs one probe of that index however many folders there
// are; outside one, the folders are asked in turn. Another extension or
// prefix to try is one more lookup, not another pass over the folders.
class RechercheDossiers {
 public:
  struct FichierTrouve {
    std::string nom;  // as TrouveFichier gives it
    size_t dossier;   // its folder's position in the list
  };

  // dossiers: in the order they are tried, each the text that goes before a
  // file's name: "" for the current directory, else ending with "/" (or
  // "\"; another end gets a "/").
  explicit RechercheDossiers(std::vector<std::string> dossiers);
  ~RechercheDossiers();
  RechercheDossiers(const RechercheDossiers&) = delete;
  RechercheDossiers& operator=(const RechercheDossiers&) = delete;

  const std::vector<std::string>& Dossiers() const { return dossiers_; }

  // The first folder holding a file called nom (a name without a folder
  // part, any ASCII case), or nullopt.
  std::optional<FichierTrouve> Premier(std::string_view nom);
  // Every folder holding one, in order.
  std::vector<FichierTrouve> Tous(std::string_view nom);

 private:
  // The folders' places in the index of the snapshot that made them.
  void Rattache();

  std::vector<std::string> dossiers_;
  uint64_t generation_ = 0;      // of the index ids_ belong to; 0: none
  std::vector<uint32_t> ids_;    // by position
  std::vector<uint32_t> rangs_;  // by id: the position, or UINT32_MAX
  // Positions, in order, that a lookup must still visit in turn: folders
  // not read into the index yet, and folders that exist but cannot be
  // listed, where a name is tried as written.
  std::vector<uint32_t> a_visiter_;
};

// A folder that exists but cannot be listed (no permission to read it) is
// searched for names as written only; when a lookup or a listing fails there,
// a warning "Cannot read the folder <folder>: <reason>" goes to the hooks,
// once per folder in a FileSystemSnapshot (once per load).

// Why nothing can be found at nom (a model name): empty when there is simply
// nothing there, else the system's reason ("Permission denied" for a file in
// a folder that cannot be entered).
std::string RaisonAbsence(std::string_view nom);

// Names (not paths) of the files of dir whose extension is ext, compared
// without regard to case, in the order Windows lists them: by upper-cased
// name, byte by byte. Empty when dir cannot be listed.
std::vector<std::string> ListeFichiers(std::string_view dir, std::string_view ext);

// The name as the operating system wants it (UTF-8, "/"). A name that was
// listed from a folder keeps the bytes the listing gave, even where they are
// not UTF-8 or have no Windows-1252 form (a Latin-1 or Cyrillic file name).
std::string NomSysteme(std::string_view nom);

// The whole content of the file at chemin (a system path); nullopt when there
// is none (nothing at that path, or a path through something that is not a
// folder). Any other failure throws IoError "Cannot read <chemin>: <reason>".
std::optional<std::string> LitFichier(const std::string& chemin);

// The same for a file that outside input names (a project file, what it
// imports): a regular file only, IoError "Cannot read <chemin>: not a regular
// file" for a pipe or a device (whose reading would wait or never end), and
// at most limite + 1 bytes, so that a caller tells a file too large without
// reading all of it.
std::optional<std::string> LitFichierRegulier(const std::string& chemin, std::size_t limite);

// Replaces the file at chemin (a system path) by contenu, atomically: a
// temporary file beside it is written, synced and renamed over it, so a
// reader sees the old file or the new one, never half of either. On failure
// the temporary is removed, the old file stays, and IoError says
// "Cannot write <chemin>: <reason>". A link at chemin is followed (the file
// it points to is replaced, the link stays), and the new file keeps the old
// one's permissions.
//
// The temporary is "<file>.tmp.<pid>.<six random letters or digits>",
// created only where nothing is (never through a link planted there). A
// write killed half-way leaves its temporary; each write clears, from the
// folder it wrote into, the temporaries of that naming that can no longer
// finish: regular files of this user whose writer's process is gone and that
// are more than a minute old, or that are more than an hour old whoever
// wrote them. Older versions' "<file>.tmp.<pid>" count too, beside <file>.
void RemplaceFichier(const std::string& chemin, std::string_view contenu);

}  // namespace quillmap
