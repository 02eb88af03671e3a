#include "cli/project_json.h"

#include "model/file.h"
#include "model/diagram.h"
#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "settings/directive_options.h"
#include "settings/locations.h"
#include "settings/settings.h"

namespace quillmap {

namespace {

using Json = nlohmann::ordered_json;

std::string U(const std::string& s) { return Cp1252ToUtf8(s); }

std::string TexteCouleur(TColor c) { return CouleurEnTexte(c); }

const char* TexteOrigine(OrigineDossier o) {
  switch (o) {
    case OrigineDossier::Projet: return "project";
    case OrigineDossier::Paquet: return "package";
    case OrigineDossier::FpcCfg: return "fpc.cfg";
  }
  return "project";
}

std::string SansSlashFinal(std::string chemin) {
  while (chemin.size() > 1 && chemin.back() == '/') chemin.pop_back();
  return chemin;
}

Json Dossiers(const std::vector<TDossierProjet>& dossiers) {
  Json liste = Json::array();
  for (const TDossierProjet& d : dossiers) {
    liste.push_back(Json{{"path", d.Chemin}, {"origin", TexteOrigine(d.Origine)}, {"source", d.Source}});
  }
  return liste;
}

Json Projet(const TParametresProjet& p) {
  Json symboles = Json::array(), retires = Json::array(), portees = Json::array(), alias = Json::array();
  for (const std::string& s : p.Symboles) symboles.push_back(s);
  for (const std::string& s : p.SymbolesRetires) retires.push_back(s);
  for (const std::string& s : p.PorteesUnites) portees.push_back(s);
  for (const auto& [ecrit, voulu] : p.AliasUnites) alias.push_back(Json{{"from", ecrit}, {"to", voulu}});
  Json paquets = Json::array();
  for (const std::string& s : p.PaquetsRequis) paquets.push_back(s);
  Json j{{"file", p.FichierProjet}, {"mainSource", p.SourcePrincipale}};
  // Lazarus names a build mode, Delphi a configuration and a platform.
  if (p.Plateforme.empty()) {
    j["buildMode"] = p.Configuration;
  } else {
    j["configuration"] = p.Configuration;
    j["platform"] = p.Plateforme;
  }
  j["target"] = p.Cible;
  j["syntaxMode"] = p.ModeSyntaxe;
  j["defines"] = std::move(symboles);
  j["undefines"] = std::move(retires);
  j["unitScopes"] = std::move(portees);
  j["unitAliases"] = std::move(alias);
  j["unitFolders"] = Dossiers(p.Unites);
  j["includeFolders"] = Dossiers(p.Inclusions);
  j["packages"] = std::move(paquets);
  return j;
}

Json Localisations(const TParametresProjet* projet) {
  Json liste = Json::array();
  const TParametres& p = Parametres();
  for (int i = 0; i < p.NbLocalisations; ++i) {
    const TLocation& loc = *p.ListeLocalisations[i];
    Json fichiers = Json::array();
    Json utilises = Json::array();
    for (const TEntreeDir& e : loc.Dir) {
      fichiers.push_back(U(e.Nom));
      if (e.Unite) utilises.push_back(U(e.Nom));
    }
    liste.push_back(Json{{"index", i},
                         {"path", U(loc.Chemin)},
                         {"active", loc.ActiveLocalisation},
                         {"basic", loc.BaseLocalisation},
                         {"implicit", loc.Implicite},
                         {"color", TexteCouleur(loc.Couleur)},
                         {"files", std::move(fichiers)},
                         {"used", std::move(utilises)}});
    if (!projet) continue;
    // A folder the project gave keeps what gave it; the stored, -L's and
    // implicit ones read as they always did.
    const std::string chemin = SansSlashFinal(U(loc.Chemin));
    for (const TDossierProjet& d : projet->Unites) {
      if (SansSlashFinal(d.Chemin) != chemin) continue;
      liste.back()["origin"] = TexteOrigine(d.Origine);
      liste.back()["source"] = d.Source;
      break;
    }
  }
  return liste;
}

Json Noms(const TFileArray* liste) {
  Json noms = Json::array();
  if (!liste) return noms;
  for (uint16_t i = 0; i < liste->Nombre; ++i) {
    if (liste->Elements[i]) noms.push_back(U(liste->Elements[i]->Nom));
  }
  return noms;
}

Json Cadre(const TRect& r) { return Json::array({r.Left, r.Top, r.Right, r.Bottom}); }

Json Grille(const TRect& zone) {
  const TFileArray& t = *Fichiers;
  return Json{{"width", zone.Right},       {"height", zone.Bottom},       {"ecart", t.Ecart},
              {"largeurNom", t.LargeurNom}, {"hauteurLigne", t.HauteurLigne}, {"nbLignes", t.NbLignes},
              {"nbBase", t.NbBase},         {"nbNonTrouves", t.NbNonTrouves}, {"nbSpeciaux", t.NbSpeciaux},
              {"rayon", Rayon}};
}

Json Masques(const TFile& f) {
  Json fichiers = Json::array();
  for (const std::string& nom : f.FichiersMasques()) fichiers.push_back(U(nom));
  return fichiers;
}

Json Unites(bool dessin) {
  Json unites = Json::array();
  if (!Fichiers) return unites;
  // Every unit's name is tried in every location once more: the folders
  // are listed once for all of them, as during the load.
  FileSystemSnapshot instantane;
  for (uint16_t i = 0; i < Fichiers->Nombre; ++i) {
    const TFile* f = Fichiers->Elements[i];
    if (!f) continue;
    unites.push_back(Json{{"index", i},
                          {"name", U(f->Nom)},
                          {"location", f->Localisation},
                          {"basicIndex", f->IndexBase},
                          {"level", f->Niveau},
                          {"isUnit", f->EstUnite},
                          {"found", f->Trouve},
                          {"file", f->NomComplet.empty() ? std::string() : U(ExpandeChemin(f->NomComplet))},
                          {"interface", Noms(f->ListeInterface.get())},
                          {"implementation", Noms(f->ListeImplementation.get())},
                          {"shadowed", Masques(*f)}});
    if (!f->FichierCompile.empty()) {
      // Only such units have the key: the table of a project without any
      // stays as it was.
      Json& u = unites.back();
      Json rang = Json::object();
      for (auto& [cle, valeur] : u.items()) {
        rang[cle] = valeur;
        if (cle == "file") rang["compiled"] = U(f->FichierCompile);
      }
      u = std::move(rang);
    }
    if (dessin) {
      Json& u = unites.back();
      u["frame"] = Cadre(f->Cadre);
      u["xLien"] = f->XLien;
      u["yLien"] = f->YLien;
    }
  }
  return unites;
}

}  // namespace

Json ProjetEnJson(const std::string& fichier, bool redemarre, const std::optional<TRect>& zone,
                  const TParametresProjet* projet) {
  Json j{{"file", U(fichier)}, {"restarted", redemarre}};
  if (projet) j["project"] = Projet(*projet);
  // Only a load that met a limit has it: a complete one reads as it always did.
  if (const TOmissions& o = Omissions(); !o.Complet()) {
    Json unites = Json::array();
    for (const std::string& u : o.Unites) unites.push_back(U(u));
    Json dossiers = Json::array();
    for (const std::string& d : o.Dossiers) dossiers.push_back(U(d));
    j["incomplete"] = Json{{"maxUnits", Parametres().MaxUnites},
                           {"unitsLeftOut", std::move(unites)},
                           {"maxLocations", Parametres().MaxLocalisations},
                           {"foldersLeftOut", std::move(dossiers)}};
  }
  if (OptionsDirectives().Active()) {
    Json symboles = Json::array();
    for (const std::string& s : SymbolesDeDepart(OptionsDirectives()).Noms()) symboles.push_back(U(s));
    j["defines"] = std::move(symboles);
  }
  j["locations"] = Localisations(projet);
  if (zone && Fichiers) {
    j["grid"] = Grille(*zone);
    j["band"] = Json{{"title", UBase ? U(UBase->Nom) : std::string()},
                     {"frame", Cadre(UBase ? UBase->Cadre : TRect{})}};
  }
  j["units"] = Unites(zone.has_value());
  return j;
}

}  // namespace quillmap
