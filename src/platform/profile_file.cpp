#include "platform/profile_file.h"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/config_dir.h"
#include "platform/encoding.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace quillmap {

namespace {

constexpr std::string_view kBlancs = " \t\r\v\f";
constexpr size_t npos = std::string::npos;

struct Ligne {
  std::string texte;
  std::string fin;  // "\r\n", "\n", or "" for a last line without one
};

std::vector<Ligne> Decoupe(const std::string& contenu) {
  std::vector<Ligne> lignes;
  size_t debut = 0;
  while (debut < contenu.size()) {
    size_t nl = contenu.find('\n', debut);
    if (nl == npos) {
      lignes.push_back({contenu.substr(debut), ""});
      break;
    }
    size_t fin_texte = (nl > debut && contenu[nl - 1] == '\r') ? nl - 1 : nl;
    lignes.push_back({contenu.substr(debut, fin_texte - debut), contenu.substr(fin_texte, nl + 1 - fin_texte)});
    debut = nl + 1;
  }
  return lignes;
}

std::string Assemble(const std::vector<Ligne>& lignes) {
  std::string s;
  for (const Ligne& l : lignes) s += l.texte + l.fin;
  return s;
}

// New lines end as the file's lines do; a new file gets the line end of the
// system whose files these are.
std::string FinDeLigne(const std::vector<Ligne>& lignes) {
  for (const Ligne& l : lignes) {
    if (!l.fin.empty()) return l.fin;
  }
  return "\r\n";
}

std::string_view Rogne(std::string_view s) {
  size_t d = s.find_first_not_of(kBlancs);
  if (d == npos) return {};
  return s.substr(d, s.find_last_not_of(kBlancs) + 1 - d);
}

std::optional<std::string_view> NomDeSection(std::string_view ligne) {
  std::string_view l = Rogne(ligne);
  if (l.empty() || l[0] != '[') return std::nullopt;
  l.remove_prefix(1);
  size_t ferme = l.rfind(']');
  return Rogne(ferme == npos ? l : l.substr(0, ferme));
}

// An entry line: its key, where its "=" stands and where its value starts in
// the line (after the blanks that follow the "=").
struct Entree {
  std::string_view cle;
  size_t egal = 0;
  size_t debut_valeur = 0;
};

std::optional<Entree> EntreeDe(std::string_view ligne) {
  size_t d = ligne.find_first_not_of(kBlancs);
  if (d == npos || ligne[d] == ';' || ligne[d] == '[') return std::nullopt;
  size_t egal = ligne.find('=', d);
  if (egal == npos) return std::nullopt;
  size_t v = ligne.find_first_not_of(kBlancs, egal + 1);
  return Entree{Rogne(ligne.substr(d, egal - d)), egal, v == npos ? ligne.size() : v};
}

// Where a section and one of its keys stand among the lines.
struct Position {
  size_t section = npos;   // the "[Section]" line
  size_t derniere = npos;  // the section's last line that is not blank
  size_t entree = npos;    // the key's line
};

Position Cherche(const std::vector<Ligne>& lignes, std::string_view section, std::string_view cle) {
  Position p;
  std::string_view sec = Rogne(section), k = Rogne(cle);
  for (size_t i = 0; i < lignes.size(); ++i) {
    std::optional<std::string_view> nom = NomDeSection(lignes[i].texte);
    if (p.section != npos) {
      if (nom) break;
      if (!Rogne(lignes[i].texte).empty()) p.derniere = i;
      std::optional<Entree> e = EntreeDe(lignes[i].texte);
      if (p.entree == npos && e && EgauxSansCasse(e->cle, k)) p.entree = i;
    } else if (nom && EgauxSansCasse(*nom, sec)) {
      p.section = p.derniere = i;
    }
  }
  return p;
}

std::string ValeurDe(std::string_view ligne, const Entree& e) {
  std::string_view v = Rogne(ligne.substr(e.debut_valeur));
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    v = v.substr(1, v.size() - 2);
  }
  return std::string(v);
}

void RefuseSautDeLigne(const std::string& texte) {
  if (texte.find_first_of("\r\n") != npos) {
    throw std::invalid_argument("A profile file name or value cannot hold a line break: " + texte);
  }
}

// Reading a value: a file that cannot be read holds no values.
std::string LitOuVide(const std::string& chemin) {
  try {
    return LitFichier(chemin).value_or(std::string());
  } catch (const IoError&) {
    return {};
  }
}

}  // namespace

TIniFile::TIniFile(const std::string& fichier) : nom_(fichier) {
  // As the profile functions do: a bare name is the Windows directory's file,
  // anything else a path from the current directory.
  bool sans_dossier = fichier.find_first_of("/\\") == npos;
  std::string modele = sans_dossier ? Utf8ToCp1252(WindowsDir()) + "/" + fichier : ExpandeChemin(fichier);
  std::string trouve = TrouveFichier(modele);
  if (!trouve.empty()) {
    chemin_ = NomSysteme(trouve);
  } else {
    chemin_ = sans_dossier ? WindowsDir() + "/" + NomSysteme(fichier) : NomSysteme(modele);
  }
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  std::vector<Ligne> lignes = Decoupe(LitOuVide(chemin_));
  Position p = Cherche(lignes, section, key);
  if (p.entree == npos) {
    size_t fin = def.find_last_not_of(kBlancs);
    return fin == npos ? std::string() : def.substr(0, fin + 1);
  }
  const std::string& texte = lignes[p.entree].texte;
  return ValeurDe(texte, *EntreeDe(texte));
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  RefuseSautDeLigne(section);
  RefuseSautDeLigne(key);
  RefuseSautDeLigne(value);
  // Rewriting a file we could not read would lose everything else in it:
  // the reader throws.
  const std::string avant = LitFichier(chemin_).value_or(std::string());
  std::vector<Ligne> lignes = Decoupe(avant);
  std::string fin = FinDeLigne(lignes);
  Position p = Cherche(lignes, section, key);
  if (p.entree != npos) {
    // The blanks between "=" and the old value stay, as the file's layout,
    // unless the new value brings blanks of its own: kept on top of them,
    // they would grow by one at each rewrite of the same value.
    Ligne& l = lignes[p.entree];
    const Entree e = *EntreeDe(l.texte);
    const bool blancs_propres = !value.empty() && kBlancs.find(value.front()) != npos;
    l.texte = l.texte.substr(0, blancs_propres ? e.egal + 1 : e.debut_valeur) + value;
  } else if (p.section != npos) {
    if (lignes[p.derniere].fin.empty()) lignes[p.derniere].fin = fin;
    lignes.insert(lignes.begin() + std::ptrdiff_t(p.derniere + 1), Ligne{key + "=" + value, fin});
  } else {
    if (!lignes.empty()) {
      if (lignes.back().fin.empty()) lignes.back().fin = fin;
      if (!Rogne(lignes.back().texte).empty()) lignes.push_back({"", fin});
    }
    lignes.push_back({"[" + section + "]", fin});
    lignes.push_back({key + "=" + value, fin});
  }
  std::string apres = Assemble(lignes);
  if (apres == avant) return;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(chemin_).parent_path(), ec);
  if (ec) throw IoError(SystemErrorMessage("Cannot write", chemin_, ec.value()));
  RemplaceFichier(chemin_, apres);
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  return TexteEnEntier(ReadString(section, key, "")).value_or(def);
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  std::vector<Ligne> lignes = Decoupe(LitFichier(chemin_).value_or(std::string()));
  Position p = Cherche(lignes, section, key);
  if (p.entree == npos) return;
  lignes.erase(lignes.begin() + std::ptrdiff_t(p.entree));
  RemplaceFichier(chemin_, Assemble(lignes));
}

}  // namespace quillmap
