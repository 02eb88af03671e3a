#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/hooks.h"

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

// A failure to list a folder that means no more than "no folder there".
bool SimpleAbsence(int err) { return err == 0 || err == ENOENT || err == ENOTDIR; }

// os made absolute against the current directory, "." and ".." folded, in
// the system's own bytes.
std::string AbsoluSysteme(const std::string& os) {
  std::string complet = os;
  if (os.empty() || os[0] != '/') {
    std::string buf(PATH_MAX, '\0');
    complet = (::getcwd(buf.data(), buf.size()) ? std::string(buf.c_str()) : std::string()) + "/" + os;
  }
  std::vector<std::string_view> pile;
  std::string_view reste = complet;
  while (!reste.empty()) {
    size_t slash = reste.find('/');
    std::string_view p = reste.substr(0, slash);
    reste = slash == std::string_view::npos ? std::string_view() : reste.substr(slash + 1);
    if (p.empty() || p == ".") continue;
    if (p == "..") {
      if (!pile.empty()) pile.pop_back();
    } else {
      pile.push_back(p);
    }
  }
  std::string out;
  for (std::string_view p : pile) (out += '/') += p;
  return out.empty() ? "/" : out;
}

// Names on disk that the model's Windows-1252 cannot give back: a Latin-1 or
// KOI8 name is not UTF-8, a Cyrillic UTF-8 name has no Windows-1252 form.
// Listed, such a name becomes a model name whose conversion is another name,
// or none; each is kept here with the bytes the listing gave, by its folder
// (absolute, system bytes) and model name, so that NomSysteme opens the file
// that was listed. Entries stay for the life of the process: a model name
// may be opened long after its folder was listed.
class NomsEtrangers {
 public:
  bool Vide() const { return octets_.empty(); }
  void Retient(const std::string& dossier_os, const std::string& nom, const std::string& nom_os) {
    octets_.insert_or_assign({dossier_os, nom}, nom_os);
  }
  void Oublie(const std::string& dossier_os, const std::string& nom) { octets_.erase({dossier_os, nom}); }
  const std::string* Trouve(const std::string& dossier_os, const std::string& nom) const {
    auto it = octets_.find({dossier_os, nom});
    return it == octets_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::pair<std::string, std::string>, std::string> octets_;
};

NomsEtrangers& Etrangers() {
  static NomsEtrangers noms;
  return noms;
}

// Lists dir_os into l; the system's reason (errno) when it cannot.
int Lit(const std::string& dir_os, Listing& l) {
  DIR* d = opendir(dir_os.c_str());
  if (!d) return errno;
  l.entrees.clear();
  std::vector<std::pair<std::string, std::string>> etrangers;  // model name, system name
  std::vector<std::string> tels_quels;  // names whose conversion gives them back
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
    // Only names holding a byte past ASCII or a "?" can be spelt alike by a
    // foreign name; the others need no second look.
    const bool ascii = std::none_of(nom_os.begin(), nom_os.end(), [](char c) { return (c & 0x80) != 0; });
    if (!ascii && Cp1252ToUtf8(nom) != nom_os) {
      etrangers.emplace_back(nom, nom_os);
    } else if (!ascii || nom.find('?') != std::string::npos) {
      tels_quels.push_back(nom);
    }
    std::string maj = MajusculesAscii(nom);
    l.entrees.push_back({std::move(nom), std::move(maj), s});
  }
  closedir(d);
  if (!etrangers.empty()) {
    // When a foreign name's model name converts to a name that is on disk
    // too, the model name means that file, as it always did.
    const std::string dossier = AbsoluSysteme(dir_os);
    std::sort(tels_quels.begin(), tels_quels.end());
    for (const auto& [nom, nom_os] : etrangers) {
      if (std::binary_search(tels_quels.begin(), tels_quels.end(), nom)) {
        Etrangers().Oublie(dossier, nom);
      } else {
        Etrangers().Retient(dossier, nom, nom_os);
      }
    }
  }
  std::sort(l.entrees.begin(), l.entrees.end(), [](const Entree& a, const Entree& b) {
    return a.majuscules != b.majuscules ? a.majuscules < b.majuscules : a.nom < b.nom;
  });
  return 0;
}

class CacheRepertoires {
 public:
  // The listing of dir_os, or nullptr when it cannot be listed; erreur, when
  // given, then receives the system's reason (0 when dir_os is no folder).
  const Listing* Listage(const std::string& dir_os, int* erreur = nullptr) {
    if (erreur) *erreur = 0;
    if (instantanes_ > 0) {
      auto it = cache_.find(dir_os);
      if (it == cache_.end()) it = cache_.emplace(dir_os, Liste(dir_os)).first;
      if (!it->second.erreur) return &it->second.listing;
      if (erreur) *erreur = it->second.erreur;
      return nullptr;
    }
    struct stat st;
    if (stat(dir_os.c_str(), &st) != 0) {
      if (erreur) *erreur = errno;
      return nullptr;
    }
    if (!S_ISDIR(st.st_mode)) return nullptr;
    auto it = cache_.find(dir_os);
    if (it != cache_.end() && !it->second.erreur && it->second.listing.dev == st.st_dev &&
        it->second.listing.ino == st.st_ino && it->second.listing.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.listing.mtime.tv_nsec == st.st_mtim.tv_nsec) {
      return &it->second.listing;
    }
    if (cache_.size() > 4096) Vide();
    Resultat r;
    r.listing.dev = st.st_dev;
    r.listing.ino = st.st_ino;
    r.listing.mtime = st.st_mtim;
    r.erreur = Lit(dir_os, r.listing);
    if (r.erreur) {
      if (erreur) *erreur = r.erreur;
      return nullptr;
    }
    return &(cache_[dir_os] = std::move(r)).listing;
  }

  // A snapshot starts from nothing, so that it sees every change made
  // before it; inside it, a folder that cannot be listed stays so.
  void Ouvre() {
    if (instantanes_++ == 0) {
      Vide();
      cwd_.reset();
      signales_.clear();
    }
  }
  void Ferme() {
    if (--instantanes_ == 0) {
      // Listings taken without a stat carry no date to check later.
      Vide();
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
    if (instantanes_ > 0) Vide();
  }

  bool EnInstantane() const { return instantanes_ > 0; }
  // Changes whenever the listings handed out so far are dropped: what was
  // computed from them (the index of names) must be computed again.
  uint64_t Epoque() const { return epoque_; }

  // A folder that exists but cannot be read hides the units in it: the user
  // hears of it once per folder in a snapshot (a load), with the system's
  // reason, rather than at every unit tried there.
  void SignaleIlisible(const std::string& dir_os, int erreur) {
    if (SimpleAbsence(erreur)) return;
    const std::string dossier = AbsoluSysteme(dir_os);
    if (!signales_.insert(dossier).second) return;
    Avertissement(SystemErrorMessage("Cannot read the folder", Utf8ToCp1252(dossier), erreur));
  }

 private:
  struct Resultat {
    Listing listing;
    int erreur = 0;
  };

  // A listing without its folder's date, for a snapshot.
  static Resultat Liste(const std::string& dir_os) {
    Resultat r;
    r.erreur = Lit(dir_os, r.listing);
    return r;
  }

  void Vide() {
    cache_.clear();
    ++epoque_;
  }

  std::unordered_map<std::string, Resultat> cache_;
  uint64_t epoque_ = 1;
  int instantanes_ = 0;
  std::optional<std::string> cwd_;
  std::set<std::string> signales_;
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

// The name in a listing that stands for composant, or nullptr.
const std::string* Cherche(const Listing& l, const std::string& composant, bool repertoire) {
  Sorte voulue = repertoire ? Sorte::Repertoire : Sorte::Fichier;
  std::string maj = MajusculesAscii(composant);
  auto debut = std::lower_bound(l.entrees.begin(), l.entrees.end(), maj,
                                [](const Entree& e, const std::string& m) { return e.majuscules < m; });
  const std::string* premier = nullptr;
  for (auto it = debut; it != l.entrees.end() && it->majuscules == maj; ++it) {
    if (it->sorte != voulue) continue;
    if (it->nom == composant) return &it->nom;
    if (!premier) premier = &it->nom;
  }
  return premier;
}

// The same in folder dossier (a model path, "" for the current directory),
// given what listing it (dir_os) gave: spelt as on disk, nullopt when it is
// not there. A folder that can be searched but not listed (permission to
// enter only) still finds the name as written; when that fails too, the
// user hears why the folder was not read.
std::optional<std::string> ChercheDans(const Listing* l, int erreur, const std::string& dir_os,
                                       const std::string& dossier, const std::string& composant, bool repertoire) {
  if (l) {
    const std::string* nom = Cherche(*l, composant, repertoire);
    return nom ? std::optional<std::string>(*nom) : std::nullopt;
  }
  if (SimpleAbsence(erreur)) return std::nullopt;
  if (SorteDe(NomSysteme(Joint(dossier, composant))) == (repertoire ? Sorte::Repertoire : Sorte::Fichier)) {
    return composant;
  }
  Cache().SignaleIlisible(dir_os, erreur);
  return std::nullopt;
}

std::optional<std::string> Cherche(const std::string& dossier, const std::string& composant, bool repertoire) {
  const std::string dir_os = NomSysteme(dossier.empty() ? std::string(".") : dossier);
  int erreur = 0;
  const Listing* l = Cache().Listage(dir_os, &erreur);
  return ChercheDans(l, erreur, dir_os, dossier, composant, repertoire);
}

// The folder in which a file name's last name is looked for, as the search
// reaches it: the folder part as written when it is there (the common case:
// a location's folder), else found folder by folder without regard to case.
// Nothing in it depends on the last name, so a search that tries many names
// in one folder resolves it once.
struct DossierCherche {
  bool existe = false;               // false: no such folder, nothing is found there
  std::string dossier;               // model path the names found are joined to ("" for the current directory)
  std::string dir_os;                // its system name
  const Listing* listing = nullptr;  // nullptr when it cannot be listed (erreur says why)
  int erreur = 0;
};

// s: a name with "/" separators; slash: the "/" before its last name, npos
// when it has no folder part.
DossierCherche ResousDossier(const std::string& s, size_t slash) {
  DossierCherche d;
  d.dossier = slash == std::string::npos ? std::string() : s.substr(0, slash == 0 ? 1 : slash);
  d.dir_os = NomSysteme(d.dossier.empty() ? std::string(".") : d.dossier);
  d.listing = Cache().Listage(d.dir_os, &d.erreur);
  if (d.listing || !SimpleAbsence(d.erreur)) {
    d.existe = true;
    return d;
  }
  // The walk picks the exact spelling at every level where there is one.
  std::string chemin = EstAbsolu(s) ? "/" : "";
  if (slash != std::string::npos) {
    for (const std::string& p : Composants(std::string_view(s).substr(0, slash))) {
      if (p == "." || p == "..") {
        chemin = Joint(chemin, p);
        continue;
      }
      std::optional<std::string> e = Cherche(chemin, p, true);
      if (!e) return DossierCherche{};
      chemin = Joint(chemin, *e);
    }
  }
  d.dossier = std::move(chemin);
  d.dir_os = NomSysteme(d.dossier.empty() ? std::string(".") : d.dossier);
  d.listing = Cache().Listage(d.dir_os, &d.erreur);
  d.existe = true;
  return d;
}

// The name dernier (no folder part) in the folder d: its whole name as found,
// empty when it is not there.
std::string ChercheDansDossier(const DossierCherche& d, const std::string& dernier, bool repertoire) {
  if (!d.existe) return {};
  std::optional<std::string> e = ChercheDans(d.listing, d.erreur, d.dir_os, d.dossier, dernier, repertoire);
  return e ? Joint(d.dossier, *e) : std::string();
}

// A last name that is not one ("", ".", ".."): the walk of every name, as
// a folder of its own.
std::string TrouveParComposants(std::string_view nom, bool repertoire) {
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
    std::optional<std::string> e = Cherche(chemin, p, repertoire || !dernier);
    if (!e) return {};
    chemin = Joint(chemin, *e);
  }
  return chemin;
}

bool NomSimple(std::string_view n) { return !n.empty() && n != "." && n != ".."; }

std::string Trouve(std::string_view nom, bool repertoire) {
  if (nom.empty()) return {};
  const std::string s = SeparateursUnix(nom);
  const size_t slash = s.rfind('/');
  const std::string dernier = slash == std::string::npos ? s : s.substr(slash + 1);
  if (!NomSimple(dernier)) return TrouveParComposants(nom, repertoire);
  return ChercheDansDossier(ResousDossier(s, slash), dernier, repertoire);
}

// The names of the folders that searches through many folders have reached
// (RechercheDossiers), for the snapshot whose listings they come from: each
// upper-cased name leads to the folders that hold a file of that name. A
// folder is known by its text, as the searches give it; it is resolved and
// read into the index once, when a search first reaches it, so that its
// warnings come when they would have come without the index.
class IndexNoms {
 public:
  struct Dossier {
    std::string texte;  // ends with "/" unless it is the current directory's ""
    bool lu = false;
    DossierCherche lieu;
  };

  // Forgets everything when the listings it was made from were dropped.
  void Synchronise() {
    if (epoque_ == Cache().Epoque()) return;
    epoque_ = Cache().Epoque();
    ids_.clear();
    dossiers_.clear();
    noms_.clear();
  }
  uint64_t Epoque() const { return epoque_; }
  size_t Taille() const { return dossiers_.size(); }

  uint32_t Id(const std::string& texte) {
    auto [it, nouveau] = ids_.try_emplace(texte, uint32_t(dossiers_.size()));
    if (nouveau) dossiers_.push_back(Dossier{texte, false, {}});
    return it->second;
  }
  const Dossier& operator[](uint32_t id) const { return dossiers_[id]; }

  void Lit(uint32_t id) {
    Dossier& d = dossiers_[id];
    if (d.lu) return;
    const std::string s = SeparateursUnix(d.texte);
    d.lieu = ResousDossier(s, s.empty() ? std::string::npos : s.size() - 1);
    d.lu = true;
    if (!d.lieu.listing) return;
    for (const Entree& e : d.lieu.listing->entrees) {
      if (e.sorte != Sorte::Fichier) continue;
      std::vector<uint32_t>& v = noms_[e.majuscules];
      if (v.empty() || v.back() != id) v.push_back(id);
    }
  }

  // The folders holding a file whose upper-cased name is maj, or nullptr.
  const std::vector<uint32_t>* Noms(const std::string& maj) const {
    auto it = noms_.find(maj);
    return it == noms_.end() ? nullptr : &it->second;
  }

 private:
  uint64_t epoque_ = 0;
  std::unordered_map<std::string, uint32_t> ids_;
  std::vector<Dossier> dossiers_;
  std::unordered_map<std::string, std::vector<uint32_t>> noms_;
};

IndexNoms& Index() {
  static IndexNoms index;
  index.Synchronise();
  return index;
}

// A folder that exists but cannot be listed: each name is tried there as
// written, at every search that reaches it.
bool SansListe(const IndexNoms::Dossier& d) {
  return d.lieu.existe && !d.lieu.listing && !SimpleAbsence(d.lieu.erreur);
}

// What a search through folders can take from the index: a plain name, and
// the folders' listings of a snapshot.
bool Indexable(std::string_view nom) {
  return Cache().EnInstantane() && NomSimple(nom) && nom.find_first_of("/\\") == std::string_view::npos;
}

// NomSysteme when some listed names were foreign: each name of the path is
// looked up by the folder it is in, from the root or the current directory.
std::string NomSystemeEtranger(const std::string& chemin) {
  // The folder reached so far, absolute, "" for the root.
  std::string dossier = chemin.starts_with('/') ? std::string() : AbsoluSysteme(".");
  if (dossier == "/") dossier.clear();
  std::string sortie;
  size_t debut = 0;
  for (;;) {
    const size_t fin = std::min(chemin.find('/', debut), chemin.size());
    const std::string nom = chemin.substr(debut, fin - debut);
    if (nom == "..") {
      dossier.erase(std::min(dossier.rfind('/'), dossier.size()));
      sortie += nom;
    } else if (!nom.empty() && nom != ".") {
      const std::string* etranger = Etrangers().Trouve(dossier.empty() ? "/" : dossier, nom);
      const std::string nom_os = etranger ? *etranger : Cp1252ToUtf8(nom);
      (dossier += '/') += nom_os;
      sortie += nom_os;
    } else {
      sortie += nom;
    }
    if (fin == chemin.size()) return sortie;
    sortie += '/';
    debut = fin + 1;
  }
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

std::string NomSysteme(std::string_view nom) {
  if (Etrangers().Vide()) return Cp1252ToUtf8(SeparateursUnix(nom));
  return NomSystemeEtranger(SeparateursUnix(nom));
}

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

namespace {

// A name that expansion leaves as it is: absolute, "/" separators, no empty,
// "." or ".." name, no "/" at the end. The load expands every unit's name,
// nearly always one already in this form.
bool DejaExpanse(std::string_view n) {
  if (n.empty() || n[0] != '/') return false;
  if (n.size() == 1) return true;
  if (n.back() == '/') return false;
  for (size_t i = 0; i < n.size(); ++i) {
    if (n[i] == '\\') return false;
    if (n[i] != '/') continue;
    // The name after this "/": empty, "." or "..".
    const std::string_view suite = n.substr(i + 1, 3);
    if (suite.empty() || suite[0] == '/') return false;
    if (suite[0] != '.') continue;
    if (suite.size() == 1 || suite[1] == '/') return false;
    if (suite[1] == '.' && (suite.size() == 2 || suite[2] == '/')) return false;
  }
  return true;
}

}  // namespace

std::string ExpandeChemin(std::string_view nom) {
  std::string complet = EstAbsolu(nom) ? std::string(nom) : RepertoireCourant() + "/" + std::string(nom);
  if (DejaExpanse(complet)) return complet;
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

RechercheDossiers::RechercheDossiers(std::vector<std::string> dossiers) : dossiers_(std::move(dossiers)) {
  for (std::string& d : dossiers_) {
    if (!d.empty() && d.back() != '/' && d.back() != '\\') d += '/';
  }
}

RechercheDossiers::~RechercheDossiers() = default;

void RechercheDossiers::Rattache() {
  IndexNoms& index = Index();
  generation_ = index.Epoque();
  ids_.clear();
  a_visiter_.clear();
  for (const std::string& d : dossiers_) ids_.push_back(index.Id(d));
  rangs_.assign(index.Taille(), UINT32_MAX);
  for (size_t pos = ids_.size(); pos-- > 0;) rangs_[ids_[pos]] = uint32_t(pos);
  for (size_t pos = 0; pos < ids_.size(); ++pos) {
    const IndexNoms::Dossier& d = index[ids_[pos]];
    // A folder given twice is tried twice, as the list says.
    if (!d.lu || SansListe(d) || rangs_[ids_[pos]] != pos) a_visiter_.push_back(uint32_t(pos));
  }
}

std::optional<RechercheDossiers::FichierTrouve> RechercheDossiers::Premier(std::string_view nom) {
  if (!Indexable(nom)) {
    for (size_t pos = 0; pos < dossiers_.size(); ++pos) {
      if (std::string trouve = TrouveFichier(dossiers_[pos] + std::string(nom)); !trouve.empty()) {
        return FichierTrouve{std::move(trouve), pos};
      }
    }
    return std::nullopt;
  }
  IndexNoms& index = Index();
  if (generation_ != index.Epoque()) Rattache();
  const std::string composant(nom);
  uint32_t meilleur = UINT32_MAX;
  if (const std::vector<uint32_t>* ids = index.Noms(MajusculesAscii(nom))) {
    for (uint32_t id : *ids) {
      if (id < rangs_.size()) meilleur = std::min(meilleur, rangs_[id]);
    }
  }
  // The folders before the best one that the index cannot answer for, in
  // the order of the list.
  for (size_t i = 0; i < a_visiter_.size() && a_visiter_[i] < meilleur;) {
    const uint32_t pos = a_visiter_[i];
    const uint32_t id = ids_[pos];
    index.Lit(id);
    const IndexNoms::Dossier& d = index[id];
    if (SansListe(d)) {
      if (std::string trouve = ChercheDansDossier(d.lieu, composant, false); !trouve.empty()) {
        return FichierTrouve{std::move(trouve), pos};
      }
      ++i;
      continue;
    }
    if (rangs_[id] == pos) {
      a_visiter_.erase(a_visiter_.begin() + std::ptrdiff_t(i));
    } else {
      ++i;
    }
    if (d.lieu.listing && Cherche(*d.lieu.listing, composant, false)) {
      meilleur = pos;
      break;
    }
  }
  if (meilleur == UINT32_MAX) return std::nullopt;
  const IndexNoms::Dossier& d = index[ids_[meilleur]];
  return FichierTrouve{Joint(d.lieu.dossier, *Cherche(*d.lieu.listing, composant, false)), meilleur};
}

std::vector<RechercheDossiers::FichierTrouve> RechercheDossiers::Tous(std::string_view nom) {
  std::vector<FichierTrouve> trouves;
  if (!Indexable(nom)) {
    for (size_t pos = 0; pos < dossiers_.size(); ++pos) {
      if (std::string trouve = TrouveFichier(dossiers_[pos] + std::string(nom)); !trouve.empty()) {
        trouves.push_back(FichierTrouve{std::move(trouve), pos});
      }
    }
    return trouves;
  }
  IndexNoms& index = Index();
  if (generation_ != index.Epoque()) Rattache();
  const std::string composant(nom);
  std::vector<uint32_t> positions = a_visiter_;
  if (const std::vector<uint32_t>* ids = index.Noms(MajusculesAscii(nom))) {
    for (uint32_t id : *ids) {
      if (id < rangs_.size() && rangs_[id] != UINT32_MAX) positions.push_back(rangs_[id]);
    }
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (uint32_t pos : positions) {
    const uint32_t id = ids_[pos];
    index.Lit(id);
    const IndexNoms::Dossier& d = index[id];
    std::string trouve;
    if (SansListe(d)) {
      trouve = ChercheDansDossier(d.lieu, composant, false);
    } else if (const std::string* e = d.lieu.listing ? Cherche(*d.lieu.listing, composant, false) : nullptr) {
      trouve = Joint(d.lieu.dossier, *e);
    }
    if (!trouve.empty()) trouves.push_back(FichierTrouve{std::move(trouve), pos});
  }
  std::erase_if(a_visiter_, [&](uint32_t pos) {
    const IndexNoms::Dossier& d = index[ids_[pos]];
    return d.lu && !SansListe(d) && rangs_[ids_[pos]] == pos;
  });
  return trouves;
}

std::string RaisonAbsence(std::string_view nom) {
  if (nom.empty()) return {};
  const std::string os = NomSysteme(nom);
  struct stat st;
  if (::stat(os.c_str(), &st) == 0) return {};
  const int err = errno;
  return SimpleAbsence(err) ? std::string() : std::string(std::strerror(err));
}

std::vector<std::string> ListeFichiers(std::string_view dir, std::string_view ext) {
  std::vector<std::string> noms;
  const std::string dir_os = NomSysteme(dir.empty() ? std::string_view(".") : dir);
  int erreur = 0;
  const Listing* l = Cache().Listage(dir_os, &erreur);
  if (!l) {
    Cache().SignaleIlisible(dir_os, erreur);
    return noms;
  }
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

namespace {

// The file at chemin, read to its end or past limite bytes (limite + 1 of
// them kept); with regulier, only a regular file, opened without waiting
// for a pipe's writer.
std::optional<std::string> LitJusqua(const std::string& chemin, std::size_t limite, bool regulier) {
  int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC | (regulier ? O_NONBLOCK : 0));
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) return std::nullopt;
    throw IoError(SystemErrorMessage("Cannot read", chemin, err));
  }
  struct stat etat;
  if (regulier && (::fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode))) {
    ::close(fd);
    throw IoError("Cannot read " + chemin + ": not a regular file");
  }
  std::string contenu;
  char buf[65536];
  int err = 0;
  while (contenu.size() <= limite) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      contenu.append(buf, std::min(size_t(n), limite - contenu.size() + 1));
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

}  // namespace

std::optional<std::string> LitFichier(const std::string& chemin) {
  return LitJusqua(chemin, std::numeric_limits<std::size_t>::max() - 1, false);
}

std::optional<std::string> LitFichierRegulier(const std::string& chemin, std::size_t limite) {
  return LitJusqua(chemin, limite, true);
}

namespace {

// Temporary files of RemplaceFichier: "<name>.tmp.<pid>.<six letters or
// digits>" beside the file they replace, the writer's process id first so
// that a later writer can tell whether it is still at work.
constexpr std::string_view kMarqueTemporaire = ".tmp.";
constexpr int kLettresAleatoires = 6;
// A temporary whose writer is gone is left a minute in case that writer is
// another machine's, on a shared folder, still at work; past an hour it is
// stale whoever wrote it, as no write lasts that long.
constexpr time_t kAgeSansEcrivain = 60;
constexpr time_t kAgeMaximal = 60 * 60;

bool QueDesChiffres(std::string_view s) {
  return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool LettreOuChiffre(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The process id in "<name>.tmp.<pid>"; nullopt for any other name.
std::optional<pid_t> PidApresMarque(std::string_view nom) {
  size_t marque = nom.rfind(kMarqueTemporaire);
  if (marque == std::string_view::npos || marque == 0) return std::nullopt;
  std::string_view pid = nom.substr(marque + kMarqueTemporaire.size());
  if (!QueDesChiffres(pid)) return std::nullopt;
  return pid_t(std::stol(std::string(pid)));
}

// The writer's process id when nom, in the folder open as dfd, is one of our
// temporaries. Older versions named them "<name>.tmp.<pid>", without the
// letters: those count only beside the file they were to replace, so that a
// user's own "notes.tmp.2024" stays.
std::optional<pid_t> PidDeNotreTemporaire(int dfd, std::string_view nom) {
  const size_t n = nom.size();
  if (n > kLettresAleatoires + 1 && nom[n - kLettresAleatoires - 1] == '.' &&
      std::all_of(nom.end() - kLettresAleatoires, nom.end(), LettreOuChiffre)) {
    if (std::optional<pid_t> pid = PidApresMarque(nom.substr(0, n - kLettresAleatoires - 1))) return pid;
  }
  std::optional<pid_t> pid = PidApresMarque(nom);
  if (!pid) return std::nullopt;
  struct stat cible {};
  const std::string vise(nom.substr(0, nom.rfind(kMarqueTemporaire)));
  if (::fstatat(dfd, vise.c_str(), &cible, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return pid;
}

bool ProcessusVivant(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno != ESRCH); }

// Removes, from the folder open as dfd, the temporaries of writes that can no
// longer finish: regular files of our naming and of our user, old enough,
// whose writer is gone. A write that was killed leaves its temporary behind;
// the next write into the same folder clears it. Failures are ignored: this
// is housekeeping, never a reason for a write to fail.
void RetireTemporairesPerimes(int dfd) {
  int fd = ::dup(dfd);
  if (fd < 0) return;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return;
  }
  const time_t maintenant = ::time(nullptr);
  while (struct dirent* e = ::readdir(d)) {
    std::string_view nom = e->d_name;
    if (nom.find(kMarqueTemporaire) == std::string_view::npos) continue;
    std::optional<pid_t> pid = PidDeNotreTemporaire(dfd, nom);
    if (!pid) continue;
    struct stat st {};
    if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
      continue;
    }
    const time_t age = maintenant - st.st_mtim.tv_sec;
    const bool perime = age > kAgeMaximal || (age > kAgeSansEcrivain && *pid != ::getpid() && !ProcessusVivant(*pid));
    if (perime) ::unlinkat(dfd, e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace

void RemplaceFichier(const std::string& demande, std::string_view contenu) {
  // A link stays a link: the file it points to is the one replaced.
  std::string chemin = demande;
  if (char* cible = ::realpath(demande.c_str(), nullptr)) {
    chemin = cible;
    std::free(cible);
  }
  // The new file keeps the old one's permissions (a script stays executable,
  // a shared file stays readable by its group); a new file gets those that
  // creating it would have given.
  struct stat ancien {};
  const bool existe = ::stat(chemin.c_str(), &ancien) == 0;
  mode_t mode = 0;
  if (existe) {
    mode = ancien.st_mode & 07777;
  } else {
    // The process's mask can only be read by setting it; it is put back at
    // once.
    const mode_t masque = ::umask(0);
    ::umask(masque);
    mode = 0666 & ~masque;
  }
  // A name nobody can foresee, created only if nothing is there: a link
  // planted beside the file is never followed, and never becomes the file.
  std::string tmp = chemin + std::string(kMarqueTemporaire) + std::to_string(::getpid()) + "." +
                    std::string(kLettresAleatoires, 'X');
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  int err = fd < 0 ? errno : 0;
  if (err == 0 && ::fchmod(fd, mode) != 0) err = errno;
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
    RetireTemporairesPerimes(dfd);
    ::close(dfd);
  }
}

}  // namespace quillmap
