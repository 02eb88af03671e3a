#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/encoding.h"
#include "platform/errors.h"

namespace quillmap {

namespace {

enum class Sorte { Fichier, Repertoire, Absent };

struct Entree {
  std::string nom;         // model name
  std::string majuscules;  // nom upper-cased by the ASCII rule
  Sorte sorte;
};

// One folder's listing, sorted as Windows lists it. A load asks for the same
// folders thousands of times (every unit is tried in every location), so the
// listings are kept and re-read only when the folder changed on disk.
struct Listing {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime {};
  std::vector<Entree> entrees;
};

Sorte SorteDe(const std::string& chemin_os) {
  struct stat st;
  if (stat(chemin_os.c_str(), &st) != 0) return Sorte::Absent;
  return S_ISDIR(st.st_mode) ? Sorte::Repertoire : Sorte::Fichier;
}

bool Lit(const std::string& dir_os, Listing& l) {
  DIR* d = opendir(dir_os.c_str());
  if (!d) return false;
  l.entrees.clear();
  while (struct dirent* e = readdir(d)) {
    std::string nom_os = e->d_name;
    if (nom_os == "." || nom_os == "..") continue;
    Sorte s = Sorte::Fichier;
    if (e->d_type == DT_DIR) {
      s = Sorte::Repertoire;
    } else if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
      s = SorteDe(dir_os + "/" + nom_os);
    }
    if (s == Sorte::Absent) continue;
    std::string nom = Utf8ToCp1252(nom_os);
    std::string maj = MajusculesAscii(nom);
    l.entrees.push_back({std::move(nom), std::move(maj), s});
  }
  closedir(d);
  std::sort(l.entrees.begin(), l.entrees.end(), [](const Entree& a, const Entree& b) {
    return a.majuscules != b.majuscules ? a.majuscules < b.majuscules : a.nom < b.nom;
  });
  return true;
}

class CacheRepertoires {
 public:
  // The listing of dir_os, or nullptr when it cannot be listed.
  const Listing* Listage(const std::string& dir_os) {
    if (instantanes_ > 0) {
      auto it = cache_.find(dir_os);
      if (it != cache_.end()) return it->second ? &*it->second : nullptr;
      std::optional<Listing>& l = cache_[dir_os];
      l = Liste(dir_os);
      return l ? &*l : nullptr;
    }
    struct stat st;
    if (stat(dir_os.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    auto it = cache_.find(dir_os);
    if (it != cache_.end() && it->second && it->second->dev == st.st_dev && it->second->ino == st.st_ino &&
        it->second->mtime.tv_sec == st.st_mtim.tv_sec && it->second->mtime.tv_nsec == st.st_mtim.tv_nsec) {
      return &*it->second;
    }
    if (cache_.size() > 4096) cache_.clear();
    Listing l;
    l.dev = st.st_dev;
    l.ino = st.st_ino;
    l.mtime = st.st_mtim;
    if (!Lit(dir_os, l)) return nullptr;
    return &*(cache_[dir_os] = std::move(l));
  }

  // A snapshot starts from nothing, so that it sees every change made
  // before it; inside it, a folder that cannot be listed stays so.
  void Ouvre() {
    if (instantanes_++ == 0) {
      cache_.clear();
      cwd_.reset();
    }
  }
  void Ferme() {
    if (--instantanes_ == 0) {
      // Listings taken without a stat carry no date to check later.
      cache_.clear();
      cwd_.reset();
    }
  }

  // The current directory, read once per snapshot.
  const std::string* RepertoireCourant() const { return instantanes_ > 0 && cwd_ ? &*cwd_ : nullptr; }
  void RetientRepertoireCourant(const std::string& cwd) {
    if (instantanes_ > 0) cwd_ = cwd;
  }
  // Relative folder names now mean other folders.
  void RepertoireChange() {
    cwd_.reset();
    if (instantanes_ > 0) cache_.clear();
  }

 private:
  // A listing without its folder's date, for a snapshot; nullopt when the
  // folder cannot be listed.
  static std::optional<Listing> Liste(const std::string& dir_os) {
    Listing l;
    if (!Lit(dir_os, l)) return std::nullopt;
    return l;
  }

  std::unordered_map<std::string, std::optional<Listing>> cache_;
  int instantanes_ = 0;
  std::optional<std::string> cwd_;
};

CacheRepertoires& Cache() {
  static CacheRepertoires cache;
  return cache;
}

std::vector<std::string> Composants(std::string_view nom) {
  std::vector<std::string> parts;
  std::string courant;
  for (char c : nom) {
    if (c == '/' || c == '\\') {
      if (!courant.empty()) parts.push_back(std::move(courant));
      courant.clear();
    } else {
      courant += c;
    }
  }
  if (!courant.empty()) parts.push_back(std::move(courant));
  return parts;
}

bool EstAbsolu(std::string_view nom) { return !nom.empty() && (nom[0] == '/' || nom[0] == '\\'); }

std::string Joint(const std::string& base, const std::string& nom) {
  if (base.empty()) return nom;
  if (base.back() == '/') return base + nom;
  return base + "/" + nom;
}

// The entry of a listing that stands for composant, or nullptr.
const Entree* Cherche(const Listing& l, const std::string& composant, bool repertoire) {
  Sorte voulue = repertoire ? Sorte::Repertoire : Sorte::Fichier;
  std::string maj = MajusculesAscii(composant);
  auto debut = std::lower_bound(l.entrees.begin(), l.entrees.end(), maj,
                                [](const Entree& e, const std::string& m) { return e.majuscules < m; });
  const Entree* premier = nullptr;
  for (auto it = debut; it != l.entrees.end() && it->majuscules == maj; ++it) {
    if (it->sorte != voulue) continue;
    if (it->nom == composant) return &*it;
    if (!premier) premier = &*it;
  }
  return premier;
}

// The same in folder base (a model path, "" for the current directory).
const Entree* Cherche(const std::string& base, const std::string& composant, bool repertoire) {
  const Listing* l = Cache().Listage(NomSysteme(base.empty() ? std::string(".") : base));
  return l ? Cherche(*l, composant, repertoire) : nullptr;
}

// When the folder part exists as written (the common case: a location's
// folder), only the last name needs the case-insensitive search; the walk
// folder by folder would pick the exact spelling at every level anyway.
bool TrouveDansDossierExact(std::string_view nom, bool repertoire, std::string& resultat) {
  std::string s = SeparateursUnix(nom);
  size_t slash = s.rfind('/');
  std::string dossier = slash == std::string::npos ? std::string() : s.substr(0, slash == 0 ? 1 : slash);
  std::string dernier = slash == std::string::npos ? s : s.substr(slash + 1);
  if (dernier.empty() || dernier == "." || dernier == "..") return false;
  const Listing* l = Cache().Listage(NomSysteme(dossier.empty() ? std::string(".") : dossier));
  if (!l) return false;
  const Entree* e = Cherche(*l, dernier, repertoire);
  resultat = e ? Joint(dossier, e->nom) : std::string();
  return true;
}

std::string Trouve(std::string_view nom, bool repertoire) {
  if (nom.empty()) return {};
  std::string rapide;
  if (TrouveDansDossierExact(nom, repertoire, rapide)) return rapide;
  std::vector<std::string> parts = Composants(nom);
  std::string chemin = EstAbsolu(nom) ? "/" : "";
  if (parts.empty()) return repertoire ? chemin : std::string();
  for (size_t i = 0; i < parts.size(); ++i) {
    bool dernier = i + 1 == parts.size();
    const std::string& p = parts[i];
    if (p == "." || p == "..") {
      if (dernier && !repertoire) return {};
      chemin = Joint(chemin, p);
      continue;
    }
    const Entree* e = Cherche(chemin, p, repertoire || !dernier);
    if (!e) return {};
    chemin = Joint(chemin, e->nom);
  }
  return chemin;
}

}  // namespace

std::string SeparateursUnix(std::string_view nom) {
  std::string s(nom);
  std::replace(s.begin(), s.end(), '\\', '/');
  return s;
}

std::string DossierDe(std::string_view chemin) {
  std::string s = SeparateursUnix(chemin);
  size_t slash = s.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : s.substr(0, slash);
}

std::string NomSysteme(std::string_view nom) { return Cp1252ToUtf8(SeparateursUnix(nom)); }

std::string RepertoireCourant() {
  if (const std::string* cwd = Cache().RepertoireCourant()) return *cwd;
  std::string buf(PATH_MAX, '\0');
  while (!getcwd(buf.data(), buf.size())) {
    if (errno != ERANGE) return "/";
    buf.resize(buf.size() * 2);
  }
  buf.resize(std::char_traits<char>::length(buf.c_str()));
  std::string cwd = Utf8ToCp1252(buf);
  Cache().RetientRepertoireCourant(cwd);
  return cwd;
}

bool ChangeRepertoireCourant(const std::string& dir) {
  Cache().RepertoireChange();
  return chdir(NomSysteme(dir).c_str()) == 0;
}

FileSystemSnapshot::FileSystemSnapshot() { Cache().Ouvre(); }
FileSystemSnapshot::~FileSystemSnapshot() { Cache().Ferme(); }

std::string ExpandeChemin(std::string_view nom) {
  std::string complet = EstAbsolu(nom) ? std::string(nom) : RepertoireCourant() + "/" + std::string(nom);
  std::vector<std::string> pile;
  for (std::string& p : Composants(complet)) {
    if (p == ".") continue;
    if (p == "..") {
      if (!pile.empty()) pile.pop_back();
      continue;
    }
    pile.push_back(std::move(p));
  }
  std::string out;
  for (const std::string& p : pile) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string TrouveFichier(std::string_view nom) { return Trouve(nom, false); }
std::string TrouveRepertoire(std::string_view nom) { return Trouve(nom, true); }

std::vector<std::string> ListeFichiers(std::string_view dir, std::string_view ext) {
  std::vector<std::string> noms;
  const Listing* l = Cache().Listage(NomSysteme(dir.empty() ? std::string_view(".") : dir));
  if (!l) return noms;
  std::string suffixe = "." + MajusculesAscii(ext);
  for (const Entree& e : l->entrees) {
    if (e.sorte != Sorte::Fichier) continue;
    size_t point = e.majuscules.rfind('.');
    if (point != std::string::npos && e.majuscules.compare(point, std::string::npos, suffixe) == 0) {
      noms.push_back(e.nom);
    }
  }
  return noms;
}

std::optional<std::string> LitFichier(const std::string& chemin) {
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return std::nullopt;
    throw IoError(SystemErrorMessage("Cannot read", chemin, err));
  }
  std::string contenu;
  char buf[65536];
  int err = 0;
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      contenu.append(buf, size_t(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      err = errno;
      break;
    }
  }
  ::close(fd);
  if (err != 0) throw IoError(SystemErrorMessage("Cannot read", chemin, err));
  return contenu;
}

void RemplaceFichier(const std::string& demande, std::string_view contenu) {
  // A link stays a link: the file it points to is the one replaced.
  std::string chemin = demande;
  if (char* cible = ::realpath(demande.c_str(), nullptr)) {
    chemin = cible;
    std::free(cible);
  }
  // The new file keeps the old one's permissions (a script stays executable,
  // a shared file stays readable by its group).
  struct stat ancien {};
  const bool existe = ::stat(chemin.c_str(), &ancien) == 0;
  std::string tmp = chemin + ".tmp." + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  int err = fd < 0 ? errno : 0;
  if (err == 0 && existe) ::fchmod(fd, ancien.st_mode & 07777);
  for (size_t fait = 0; err == 0 && fait < contenu.size();) {
    ssize_t n = ::write(fd, contenu.data() + fait, contenu.size() - fait);
    if (n >= 0) {
      fait += size_t(n);
    } else if (errno != EINTR) {
      err = errno;
    }
  }
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), chemin.c_str()) != 0) err = errno;
  if (err != 0) {
    if (fd >= 0) ::unlink(tmp.c_str());
    throw IoError(SystemErrorMessage("Cannot write", demande, err));
  }
  // The rename itself lasts only once the folder is synced too.
  int dfd = ::open(DossierDe(chemin).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

}  // namespace quillmap
