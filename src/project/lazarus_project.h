#pragma once
// Lazarus' project (.lpi) and package (.lpk) files, read as the IDE and
// lazbuild read them for a compilation.
//
// A project's compiler options are those of one build mode: the active one
// (the session's choice in the .lps beside the .lpi, else the .lpi's), or
// the one asked for. A build mode holds a whole set of options of its own;
// the first one's lie in the file's top-level CompilerOptions; the build
// matrix (SharedMatrixOptions, the session's SessionMatrixOptions) adds
// macro values and custom options to the modes it names. From that set come
// the folders (OtherUnitFiles, IncludeFiles, and the -Fu, -Fi, -I of
// CustomOptions), the symbols (-d, -u), the unit scope names (-FN), the
// syntax mode (SyntaxMode, -M) and the target (TargetOS, TargetCPU, -T,
// -P); the build conditionals (lazarus_conditions.h) add to the folders
// and options. The project's own folder is searched after its
// OtherUnitFiles, as lazbuild passes it. Each required package
// (RequiredPackages, then each package's RequiredPkgs) is found as the IDE
// finds it: its DefaultFilename when preferred, else the user's package
// links, else the Lazarus folder's global links (lazarus_links.h), else its
// DefaultFilename, else NAME.lpk in the folder of the file that requires
// it. Its source folders (its OtherUnitFiles and its own folder, then what
// its UsageOptions give its users but for its output folder, which holds
// only compiled units) come after the project's, in the order lazbuild
// gives the packages, each package once; what the UsageOptions define
// joins the project's symbols, what a package defines for itself does not.
//
// Folders are resolved against the file that names them (";"-separated, "\"
// read as "/"; "~" is not the home folder for Lazarus, and is not here
// either, but is for the compiler in a -Fu). The IDE's macros are
// replaced: $(TargetOS), $(TargetCPU), $(SrcOS), $(SrcOS2),
// $(LCLWidgetType), $(LazarusDir), $(ProjPath), $(ProjOutDir), $(ProjFile),
// $(PkgDir), $(PkgOutDir), $(PkgName), $PkgDir(NAME), $PkgOutDir(NAME),
// $(FPCVer), $(FPC_FULLVERSION), $(LAZVer), $(BuildMode),
// $(PrimaryConfigPath), $(IDEBuildOptions) (empty, as for lazbuild),
// $Env(NAME), and the build matrix's macro values. A macro that is not
// known, a folder that does not exist or a package that is not found is one
// TAvertissementProjet (file, element, value, reason), and reading goes on:
// a folder is left out, a macro in options is read as nothing. An output
// folder that no build has made yet is left out without a word.
//
// Throws IoError when a file the reading needs cannot be read (or is not a
// regular file), XmlError when it is not well-formed (naming that file and
// line), when a build mode asked for does not exist, and when packages
// require each other in a loop (naming every file of the loop). Nothing is
// returned then.

#include <string>

#include "project/project_file.h"

namespace quillmap {

struct TOptionsLazarus {
  // The build mode to read; empty: the active one.
  std::string ModeCompilation;
  // Lazarus' configuration folder (--primary-config-path); empty: ~/.lazarus.
  std::string RepertoireConfig;
  // The folder Lazarus' installation gives when the user's has no file
  // (/etc/lazarus).
  std::string RepertoireConfigSecondaire = "/etc/lazarus";
  // Lazarus' own folder; empty: the one the configuration names
  // (environmentoptions.xml), else the installed one (where lazbuild is).
  std::string RepertoireLazarus;
  std::string Home;                  // for ~/.lazarus
  std::string VersionFpc = "3.2.2";  // $(FPCVer)
  // The machine's own target, for a project that names none.
  std::string OsParDefaut = "linux";
  std::string CpuParDefaut = "x86_64";
  // Environment variables for $Env(NAME).
  std::vector<std::pair<std::string, std::string>> Environnement;
};

// The options for this process: $HOME, the environment, the rest default.
TOptionsLazarus OptionsLazarusDuSysteme();

// The project at chemin (a .lpi): SourcePrincipale is its main unit,
// Configuration the build mode read, Cible the target the build mode names
// (fpc-linux-x64 or fpc-win64; another gives a warning and no target).
TParametresProjet LitProjetLazarus(const std::string& chemin, const TOptionsLazarus& options);

// A package opened by itself (a .lpk): its Files are UnitesDuProjet, its
// own folders come first, then those of the packages it requires.
TParametresProjet LitPaquetLazarus(const std::string& chemin, const TOptionsLazarus& options);

}  // namespace quillmap
