// A whole project load from any bytes, as `quillmap-cli list` and `draw` run
// it, in this process. The input is a small project tree: the program
// P.dpr, then each file after a line "%%<name>" (names kept to letters,
// digits and "._-/"). Properties:
// - the load ends well (exit status 0) and prints a table that holds
//   together: every name once, the root last, each location number in
//   range and "found" exactly for units in a location, with their file
//   there; levels from 1; every dependency a unit of the table;
// - `draw` of the same project writes its SVG and prints the same table,
//   with a layout whose frames are well formed;
// - `list` with the conditional directives evaluated (a target, a symbol
//   and the include folder "inc") ends well too, with a table that holds
//   together and the start symbols sorted.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/draw_command.h"
#include "cli/list_command.h"
#include "fuzz_support.h"
#include "platform/encoding.h"
#include "platform/errors.h"

namespace quillmap::fuzz {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

constexpr size_t kFichiersMax = 16;

std::string NomSur(const std::string& brut, size_t rang) {
  std::string nom;
  for (char c : brut) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
        c == '-' || c == '/') {
      nom += c;
    }
  }
  // Inside the project's folder, and not over it.
  while (nom.starts_with('/')) nom.erase(0, 1);
  if (nom.empty() || nom.find("..") != std::string::npos || nom.ends_with('/') || nom == "P.dpr") {
    nom = "U" + std::to_string(rang) + ".pas";
  }
  return nom;
}

// The files of the tree, by name.
std::map<std::string, std::string> Arbre(const std::string& entree) {
  std::map<std::string, std::string> fichiers;
  std::vector<std::string> parties;
  size_t debut = 0;
  for (;;) {
    size_t marque = entree.find("\n%%", debut);
    parties.push_back(entree.substr(debut, marque - debut));
    if (marque == std::string::npos || parties.size() == kFichiersMax) break;
    debut = marque + 3;
  }
  fichiers["P.dpr"] = parties[0];
  for (size_t i = 1; i < parties.size(); ++i) {
    const size_t ligne = parties[i].find('\n');
    const std::string nom = NomSur(parties[i].substr(0, ligne), i);
    fichiers[nom] = ligne == std::string::npos ? std::string() : parties[i].substr(ligne + 1);
  }
  return fichiers;
}

// An in clause may name any file of the machine, and one that cannot be
// read ends the load by design ("/proc/self/mem", "/etc/shadow"): only the
// tree's own files, all readable, must load.
bool HorsDeLArbre(const std::string& err, const std::string& arbre) {
  for (const char* debut : {"quillmap-cli: Cannot open /", "quillmap-cli: Cannot read /"}) {
    if (err.rfind(debut, 0) == 0) return err.compare(std::string(debut).size() - 1, arbre.size() + 1, arbre + "/") != 0;
  }
  return false;
}

// The command as quillmap-cli's main runs it: an error that ends the load
// becomes exit status 1 and its message.
int Lance(const std::vector<std::string>& args, std::string& out, std::string& err) {
  std::ostringstream o, e;
  int code = 1;
  try {
    const CliOptions options = ParseCli(args);
    code = options.action == CliOptions::Action::Dessin ? ExecuteDessin(options, o, e, false, nullptr)
                                                        : ExecuteListe(options, o, e, false);
  } catch (const FatalError&) {
  } catch (const std::exception& x) {
    e << "quillmap-cli: " << x.what() << '\n';
  }
  out = o.str();
  err = e.str();
  return code;
}

// What list and draw must agree on, unit by unit.
Json Table(const Json& j) {
  Json t = Json::array();
  for (const Json& u : j["units"]) {
    Json v = u;
    for (const char* cle : {"frame", "xLien", "yLien"}) v.erase(cle);
    t.push_back(v);
  }
  return t;
}

void VerifieTable(const Json& j, const std::string& texte) {
  auto echec = [&](const std::string& quoi) { Echec("the table holds together", quoi + " in:\n" + texte); };
  const Json& unites = j["units"];
  const int localisations = int(j["locations"].size());
  if (unites.empty() || unites.back()["name"] != "P") echec("the root is not last");
  std::set<std::string> noms;
  for (const Json& u : unites) {
    const std::string nom = u["name"];
    if (!noms.insert(MajusculesAscii(nom)).second) echec("'" + nom + "' twice");
  }
  for (const Json& u : unites) {
    const int loc = u["location"];
    const bool trouve = u["found"];
    if (loc < -2 || loc >= localisations) echec("location " + std::to_string(loc));
    if (trouve != (loc >= 0)) echec("'found' and the location disagree");
    if (trouve && (!fs::exists(std::string(u["file"])) || fs::is_directory(std::string(u["file"])))) {
      echec("no file " + std::string(u["file"]));
    }
    if (u["level"].get<int>() < 1) echec("a level below 1");
    for (const char* liste : {"interface", "implementation"}) {
      for (const Json& d : u[liste]) {
        if (!noms.count(MajusculesAscii(d.get<std::string>()))) echec("a dependency outside the table");
      }
    }
  }
}

void VerifieDessin(const Json& j, const std::string& texte) {
  const Json& g = j["grid"];
  if (!g.is_object() || g["width"].get<int>() <= 0 || g["height"].get<int>() <= 0) {
    Echec("the layout holds together", "the grid in:\n" + texte);
  }
  for (const Json& u : j["units"]) {
    const Json& f = u["frame"];
    if (!f.is_array() || f.size() != 4 || f[0].get<int>() > f[2].get<int>() || f[1].get<int>() > f[3].get<int>()) {
      Echec("the layout holds together", "the frame of " + std::string(u["name"]) + " in:\n" + texte);
    }
  }
}

}  // namespace
}  // namespace quillmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmap;
  using namespace quillmap::fuzz;
  static DossierDeTravail dossier;
  static DossierDeTravail reglages;  // empty: the settings of a first run
  static const std::string depart = fs::current_path().string();
  setenv("QUILLMAP_CONFIG_DIR", reglages.Chemin().c_str(), 1);
  dossier.Vide();
  for (const auto& [nom, contenu] : Arbre(std::string(reinterpret_cast<const char*>(data), size))) {
    dossier.Ecrit(nom, contenu);
  }
  const std::string projet = dossier.Chemin() + "/P.dpr";
  std::string out, err;
  const int code = Lance({"list", projet, "-B", "SysUtils", "-L", dossier.Chemin() + "/lib"}, out, err);
  if (code != 0 && HorsDeLArbre(err, dossier.Chemin())) return 0;
  if (code != 0) Echec("the load ends well", "exit status " + std::to_string(code) + ", stderr:\n" + err);
  const Json liste = Json::parse(out);
  VerifieTable(liste, out);

  const std::string svg = dossier.Chemin() + "/diagram.svg";
  std::string out_dessin, err_dessin;
  const int code_dessin =
      Lance({"draw", projet, "-o", svg, "--json", "-B", "SysUtils", "-L", dossier.Chemin() + "/lib"}, out_dessin, err_dessin);
  if (code_dessin != 0) Echec("the drawing ends well", "exit status " + std::to_string(code_dessin) + ":\n" + err_dessin);
  const Json dessin = Json::parse(out_dessin);
  if (Table(dessin) != Table(liste)) Echec("list and draw agree", "list:\n" + out + "\ndraw:\n" + out_dessin);
  VerifieDessin(dessin, out_dessin);
  if (LitTout(svg).rfind("<?xml", 0) != 0) Echec("the SVG is written", svg);

  fs::current_path(depart);
  std::string out_cond, err_cond;
  const int code_cond = Lance({"list", projet, "--target", "fpc-linux-x64", "-D", "DEBUG", "-I",
                               dossier.Chemin() + "/inc", "-B", "SysUtils", "-L", dossier.Chemin() + "/lib"},
                              out_cond, err_cond);
  if (code_cond != 0 && HorsDeLArbre(err_cond, dossier.Chemin())) return 0;
  if (code_cond != 0) {
    Echec("the load with directives ends well", "exit status " + std::to_string(code_cond) + ", stderr:\n" + err_cond);
  }
  const Json cond = Json::parse(out_cond);
  VerifieTable(cond, out_cond);
  const std::vector<std::string> symboles = cond["defines"];
  if (!std::is_sorted(symboles.begin(), symboles.end()) ||
      std::find(symboles.begin(), symboles.end(), "DEBUG") == symboles.end()) {
    Echec("the start symbols are sorted and hold -D", out_cond);
  }
  fs::current_path(depart);
  return 0;
}
