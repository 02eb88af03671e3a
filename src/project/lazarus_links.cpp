#include "project/lazarus_links.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>

#include "platform/files.h"

namespace quillmap {

namespace {

namespace fs = std::filesystem;

bool EstFichier(const std::string& chemin) {
  std::error_code e;
  return fs::is_regular_file(chemin, e);
}

bool EstDossier(const std::string& chemin) {
  std::error_code e;
  return fs::is_directory(chemin, e);
}

std::vector<std::string> Decoupe(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::stringstream flux(s);
  for (std::string p; std::getline(flux, p, sep);) {
    if (!p.empty()) parts.push_back(p);
  }
  return parts;
}

// The version numbers of a package link's file name ("lazutils-1.2.lpl").
std::vector<long> Version(const std::string& texte) {
  std::vector<long> v;
  for (const std::string& p : Decoupe(texte, '.')) v.push_back(std::strtol(p.c_str(), nullptr, 10));
  return v;
}

}  // namespace

const std::string* Valeur(const TNoeudXml* n, std::string_view chemin, const TNoeudXml** ou) {
  const TNoeudXml* e = n != nullptr ? n->Chemin(chemin) : nullptr;
  if (ou != nullptr) *ou = e;
  return e != nullptr ? e->Attribut("Value") : nullptr;
}

std::string ValeurOu(const TNoeudXml* n, std::string_view chemin, std::string defaut) {
  const std::string* v = Valeur(n, chemin);
  return v != nullptr ? *v : defaut;
}

std::vector<const TNoeudXml*> Liste(const TNoeudXml* parent, const std::string& nom, int premier) {
  std::vector<const TNoeudXml*> r;
  if (parent == nullptr) return r;
  const std::string* compte = parent->Attribut("Count");
  if (compte == nullptr) {
    const TNoeudXml* c = parent->Enfant("Count");
    if (c != nullptr) compte = c->Attribut("Value");
  }
  if (compte != nullptr) {
    const long n = std::strtol(compte->c_str(), nullptr, 10);
    for (long i = 0; i < n && i < 1000000; ++i) {
      if (const TNoeudXml* e = parent->Enfant(nom + std::to_string(i + premier))) r.push_back(e);
    }
    return r;
  }
  return parent->EnfantsNommes(nom);
}

std::string TrouveRepertoireLazarus(const std::string& config, const std::string& configSecondaire,
                                    const std::string& path) {
  for (const std::string& dossier : {config, configSecondaire}) {
    const std::string fichier = dossier + "/environmentoptions.xml";
    if (!EstFichier(fichier)) continue;
    const std::unique_ptr<TNoeudXml> env = LitXml(fichier);
    const std::string* v = Valeur(env.get(), "EnvironmentOptions/LazarusDirectory");
    if (v != nullptr && !v->empty()) return ExpandeChemin(SeparateursUnix(*v));
  }
  // The installed one: where lazbuild lies, links resolved.
  for (const std::string& d : Decoupe(path.empty() ? "/usr/bin" : path, ':')) {
    std::error_code e;
    const fs::path reel = fs::canonical(fs::path(d) / "lazbuild", e);
    if (!e && EstDossier(reel.parent_path().string() + "/packager/globallinks")) return reel.parent_path().string();
  }
  std::error_code e;
  const fs::path defaut = fs::canonical("/usr/lib/lazarus/default", e);
  return e ? std::string() : defaut.string();
}

TLiensPaquets LitLiensPaquets(const std::string& config, const std::string& configSecondaire,
                              const std::string& lazarus) {
  TLiensPaquets r;
  for (const std::string& dossier : {config, configSecondaire}) {
    const std::string fichier = dossier + "/packagefiles.xml";
    if (!EstFichier(fichier)) continue;
    const std::unique_ptr<TNoeudXml> xml = LitXml(fichier);
    for (const TNoeudXml* item : Liste(xml->Enfant("UserPkgLinks"), "Item", 1)) {
      TLienPaquet l{ValeurOu(item, "Name"),
                    ExpandeChemin(SeparateursUnix(ValeurOu(item, "Filename"))),
                    fichier,
                    {},
                    ValeurOu(item, "LastUsed")};
      if (!l.Nom.empty()) r.Utilisateur.push_back(l);
    }
    break;
  }
  if (lazarus.empty()) return r;
  const std::string dossier = lazarus + "/packager/globallinks";
  for (const std::string& nom : ListeFichiers(dossier, "lpl")) {
    const std::string base = nom.substr(0, nom.size() - 4);
    const std::size_t tiret = base.find('-');
    const std::string lien = dossier + "/" + nom;
    const std::optional<std::string> texte = LitFichierRegulier(NomSysteme(lien), 4096);
    if (!texte) continue;
    std::string ligne = texte->substr(0, texte->find('\n'));
    while (!ligne.empty() && (ligne.back() == '\r' || ligne.back() == ' ')) ligne.pop_back();
    r.Globaux.push_back({base.substr(0, tiret), ligne, lien,
                         tiret == std::string::npos ? std::vector<long>() : Version(base.substr(tiret + 1)), ""});
  }
  return r;
}

}  // namespace quillmap
