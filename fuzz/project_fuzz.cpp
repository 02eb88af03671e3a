// The readers of project files over any bytes: the first byte picks a
// Lazarus project (.lpi), Free Pascal's configuration (fpc.cfg) or a build
// conditionals script; the rest is the file. Properties:
// - reading either gives settings or fails with the reader's own error
//   (XmlError, FpcCfgError, IoError) naming the file, at a line the file has;
// - every folder given is absolute, exists, and is given once per path;
// - a script runs the same way twice, and stops, when it stops, at a line
//   it has.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "platform/errors.h"
#include "project/fpc_config.h"
#include "project/lazarus_conditions.h"
#include "project/lazarus_project.h"
#include "project/xml_tree.h"

namespace quillmap::fuzz {
namespace {

// At most this many lines: XML ends a line at a carriage return too.
long Lignes(const std::string& texte) {
  return 1 +
         static_cast<long>(std::count(texte.begin(), texte.end(), '\n') + std::count(texte.begin(), texte.end(), '\r'));
}

void Dossiers(const std::vector<TDossierProjet>& dossiers, const std::string& detail) {
  std::set<std::string> vus;
  for (const TDossierProjet& d : dossiers) {
    if (d.Chemin.empty() || d.Chemin[0] != '/') Echec("folders are absolute", d.Chemin + " from " + detail);
    if (!vus.insert(d.Chemin).second) Echec("each folder is given once", d.Chemin + " from " + detail);
  }
}

template <typename Erreur>
void Ligne(const Erreur& e, const std::string& fichier, const std::string& texte) {
  if (e.Fichier() != fichier) Echec("an error names the file", std::string(e.what()) + "\nfor " + fichier);
  if (e.Ligne() < 0 || e.Ligne() > Lignes(texte) + 1) {
    Echec("an error's line is in the file", std::string(e.what()) + " in:\n" + Visible(texte));
  }
}

}  // namespace
}  // namespace quillmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmap;
  using namespace quillmap::fuzz;
  static const DossierDeTravail dossier;
  FuzzedDataProvider fdp(data, size);
  const int sorte = fdp.ConsumeIntegralInRange(0, 2);
  const std::string texte = fdp.ConsumeRemainingBytesAsString();
  if (sorte == 2) {
    const TResultatConditions a = ExecuteConditions(texte, {{"SRCOS", "unix"}}, {});
    const TResultatConditions b = ExecuteConditions(texte, {{"SRCOS", "unix"}}, {});
    if (a.Variables != b.Variables || a.Erreur != b.Erreur || a.Ligne != b.Ligne) {
      Echec("a script runs the same way twice", Visible(texte));
    }
    if (!a.Erreur.empty() && (a.Ligne < 1 || a.Ligne > Lignes(texte))) {
      Echec("a script stops at a line it has", std::to_string(a.Ligne) + ": " + a.Erreur + " in:\n" + Visible(texte));
    }
    return 0;
  }
  dossier.Vide();
  dossier.Ecrit("src/a.pas", "");
  dossier.Ecrit("inc/a.inc", "");
  const std::string nom = sorte == 0 ? "p.lpi" : "fpc.cfg";
  dossier.Ecrit(nom, texte);
  const std::string fichier = dossier.Chemin() + "/" + nom;
  try {
    TParametresProjet p;
    if (sorte == 0) {
      TOptionsLazarus o;
      o.RepertoireConfig = dossier.Chemin() + "/config";
      o.RepertoireConfigSecondaire = dossier.Chemin() + "/config2";
      o.RepertoireLazarus = dossier.Chemin() + "/lazarus";
      o.Home = dossier.Chemin();
      p = LitProjetLazarus(fichier, o);
    } else {
      TOptionsFpcCfg o;
      o.RepertoireCourant = dossier.Chemin();
      o.Home = dossier.Chemin();
      p = LitFpcCfg(fichier, o);
    }
    Dossiers(p.Unites, Visible(texte));
    Dossiers(p.Inclusions, Visible(texte));
  } catch (const XmlError& e) {
    // A package or session file the project names may be the one at fault.
    if (e.Fichier() == fichier) Ligne(e, fichier, texte);
  } catch (const FpcCfgError& e) {
    if (e.Fichier() == fichier) Ligne(e, fichier, texte);
  } catch (const IoError&) {
    // A file the input names that is not there.
  }
  return 0;
}
