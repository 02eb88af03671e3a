#pragma once
// What a project file says about a load: the main source, the folders the
// compiler searches, the symbols and the target, the unit scope names and
// aliases, the project's own units. Lazarus' .lpi and .lpk, Delphi's .dproj
// and .dpk, and Free Pascal's fpc.cfg are each read into one of these (see
// lazarus_project.h, delphi_project.h, fpc_config.h); the load then takes
// them as that project's settings, never as the user's stored ones.
//
// Paths are absolute and use "/", folders without a trailing "/". Names
// (symbols, scope names, aliases, units) keep the case the file gives them.

#include <string>
#include <utility>
#include <vector>

namespace quillmap {

// Where a folder of a project's search came from, for the Locations editor
// and list's JSON.
enum class OrigineDossier {
  Projet,   // the project file itself
  Paquet,   // a package the project requires (a .lpk), directly or not
  FpcCfg,   // Free Pascal's configuration file
};

struct TDossierProjet {
  std::string Chemin;
  OrigineDossier Origine = OrigineDossier::Projet;
  std::string Source;  // the file that named it (the .lpi, the .lpk, fpc.cfg)
};

// One warning about an element that could not be used: a macro or a folder
// that cannot be resolved, a package that is not found. The load goes on.
struct TAvertissementProjet {
  std::string Fichier;  // the project file, package or fpc.cfg
  long Ligne = 0;       // 0 when the file has no lines to speak of
  std::string Element;  // "OtherUnitFiles", "DCC_UnitSearchPath", "RequiredPackages/Item2"...
  std::string Valeur;   // the value as written
  std::string Raison;   // "the macro $(BDS) is not known", "no such folder"...
};

struct TParametresProjet {
  std::string FichierProjet;     // the file opened: .lpi, .lpk, .dproj, .dpk
  std::string SourcePrincipale;  // the .lpr / .dpr / .pas the load starts from; empty for a package
  std::string Configuration;     // Lazarus' build mode or Delphi's configuration in force
  std::string Plateforme;        // Delphi's platform (Win32, Win64...), empty for Lazarus
  std::string Cible;             // a --target name (analysis/targets.h), empty when none applies
  std::string ModeSyntaxe;       // Free Pascal's syntax mode (-M: ObjFPC, Delphi...), empty when none is given
  std::vector<std::string> Symboles;      // defined, in order (-d, DCC_Define), after the target's own
  std::vector<std::string> SymbolesRetires;  // undefined (-u)
  std::vector<TDossierProjet> Unites;      // the unit search path, in search order
  std::vector<TDossierProjet> Inclusions;  // the include search path, in search order
  std::vector<std::string> PorteesUnites;  // Delphi's unit scope names (DCC_Namespace), in order
  std::vector<std::pair<std::string, std::string>> AliasUnites;  // Delphi's unit aliases: from, to
  // The units the project file names with their files (DCCReference, a
  // .lpk's Files, a .dpk's contains clause): name and absolute path.
  std::vector<std::pair<std::string, std::string>> UnitesDuProjet;
  std::vector<std::string> PaquetsRequis;  // the packages it requires, by name
  std::vector<TAvertissementProjet> Avertissements;
};

}  // namespace quillmap
