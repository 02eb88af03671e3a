#pragma once
// Delphi's project files read into a TParametresProjet: the .dproj that the
// IDE keeps beside a program's or a package's source, and the .dpk of a
// package.
//
// A .dproj is an MSBuild project (msbuild.h). It is evaluated as MSBuild
// evaluates it for a configuration and a platform: the property groups in
// document order, each applying when its Condition holds, so that the
// configuration's own groups ("Cfg_1", "Cfg_1_Win64") follow those it
// inherits ("Base", "Base_Win64") and a value that names itself
// (`DEBUG;$(DCC_Define)`) adds to what the groups before it gave. An option
// set the project refers to (an Import of a .optset) is evaluated where it
// is imported; the imports of the IDE's own files (`$(BDS)\Bin\...`) bring
// build rules, not options, and are not followed. What is read:
//   - MainSource: the .dpr (SourcePrincipale), or the .dpk of a package
//     (whose clauses are then read as LitPaquetDelphi reads them);
//   - DCC_UnitSearchPath: the unit folders, in order; they are also the
//     include folders, after DCC_IncludePath's, as Delphi searches them;
//   - DCC_Define: the symbols; DCC_Namespace: the unit scope names;
//     DCC_UnitAlias: the aliases "Old=New";
//   - the DCCReference items: a unit (.pas) of the project at its path, or
//     a package it requires (.dcp); their children (Form...) are not read;
//   - the BuildConfiguration items: the configurations' names, keys and
//     parents (CfgParent), to check the one asked for and its chain.
// Windows paths (`..\lib`) are taken relative to the .dproj's folder, with
// the letter case of the folders on disk. A piece that cannot be used (a
// `$(BDS)` macro, a folder that is not there, a drive path) is left out
// with one warning naming the file, the line, the element and the value.
//
// Failures: IoError when a file cannot be read; XmlError (file and line)
// when the .dproj or an option set it imports is not well-formed, is not an
// MSBuild project, holds a condition MSBuild would refuse, names a main
// source or an import that is not there, imports itself, has
// configurations whose parents loop, grows values past what any project
// holds, or when the configuration asked for is not one of the project's.
// Nothing is returned then.

#include <string>

#include "project/project_file.h"

namespace quillmap {

struct TOptionsDelphi {
  std::string Configuration;  // "Debug", "Release"...; empty: the project's default
  std::string Plateforme;     // "Win32", "Win64"...; empty: the project's default
};

TParametresProjet LitProjetDelphi(const std::string& chemin, const TOptionsDelphi& options = {});

// A package's source: its requires clause gives PaquetsRequis, its
// contains clause UnitesDuProjet (a unit with `in 'path'` at that path,
// one without in the package's folder or its search path), read with the
// program's lexer, so comments and directives are passed over as in any
// source. Delphi keeps a package's options in the .dproj of the same name
// beside it and opens the package through it: when there is one, its
// folders, symbols, scope names, aliases, configuration and platform are
// the package's, read as LitProjetDelphi reads them; FichierProjet stays
// the .dpk. Throws IoError when the file cannot be read, XmlError (file and
// line) when it is not a package or its .dproj cannot be read.
TParametresProjet LitPaquetDelphi(const std::string& chemin, const TOptionsDelphi& options = {});

}  // namespace quillmap
