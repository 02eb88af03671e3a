#pragma once
// Free Pascal's configuration file (fpc.cfg), read as the compiler reads it:
// found where the compiler looks for it, its #IFDEF / #IFNDEF / #ELSE /
// #ENDIF sections decided on the symbols in force, #DEFINE, #UNDEF,
// #INCLUDE and #CFGDIR carried out, and its -Fu, -Fi, -I, -d and -u lines
// taken with the compiler's $FPCVERSION, $FPCTARGET... and $ENVVAR$ names
// replaced and "*" in a folder expanded. The folders come out in the order
// the compiler searches them: each -Fu or -Fi line of the file goes before
// the earlier ones, a folder met again moves to the front, a "*" gives the
// folders it matches in the order the system lists them (as the compiler
// does, not sorted), and a folder that does not exist is left out, as the
// compiler leaves it out without a word.
//
// Nothing the file names is ever run; the file is only read.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/project_file.h"

namespace quillmap {

struct TCible;

// A configuration file the compiler would refuse: an #ELSE or #ENDIF with no
// #IFDEF, #INCLUDE nested too deep. The message reads "<file>:<line>: <what>".
class FpcCfgError : public std::runtime_error {
 public:
  FpcCfgError(const std::string& fichier, long ligne, const std::string& quoi);
  const std::string& Fichier() const { return fichier_; }
  long Ligne() const { return ligne_; }

 private:
  std::string fichier_;
  long ligne_;
};

// The compiler and the environment the file is read for. Every field that
// the machine would give is here, so that a reading never depends on more
// than what it is given.
struct TOptionsFpcCfg {
  std::string Version = "3.2.2";              // $FPCVERSION
  std::string VersionComplete = "30202";      // $FPCFULLVERSION
  std::string Cpu = "x86_64";                 // $FPCCPU; $FPCTARGET is Cpu-Os
  std::string Os = "linux";                   // $FPCOS
  std::string SousArchitecture = "athlon64";  // $FPCSUBARCH
  // Defined before the file is read: the target's own symbols and the -d of
  // the command line (the compiler takes those first), less its -u.
  std::vector<std::string> Symboles;
  std::vector<std::string> SymbolesRetires;
  std::string RepertoireCourant;  // where the compiler runs; relative folders start there
  std::string Home;               // $HOME: ~/.fpc.cfg, and "~" in folders
  std::string CheminConfig;       // $PPC_CONFIG_PATH; empty when it is not set
  // The folder of the compiler proper (ppcx64...), links resolved; empty when
  // there is none. Its ../etc/ is searched for fpc.cfg, and the compiler
  // adds it to the unit path after the file's folders.
  std::string RepertoireCompilateur;
  // Environment variables for $NAME$ in folders; unset ones stay as written.
  std::vector<std::pair<std::string, std::string>> Environnement;
};

// The options for this machine and a Free Pascal target (fpc-linux-x64,
// fpc-win64; nullptr: the machine's own): the environment of the process
// and the installed compiler, found on PATH. Its symbols are the target's.
TOptionsFpcCfg OptionsFpcCfgDuSysteme(const TCible* cible);

// The options for the compiler as it builds a project: in the project's
// folder (where lazbuild runs it, and where a project's own fpc.cfg would be
// found first), for the project's target (the machine's when it has none
// Quillmap knows), with the project's symbols defined and undefined before
// the file is read, as the command line's are.
TOptionsFpcCfg OptionsFpcCfgDuProjet(const TParametresProjet& projet);

// The file the compiler reads, in its order: fpc.cfg in the current
// directory, ~/.fpc.cfg, fpc.cfg in $PPC_CONFIG_PATH (else in the compiler's
// ../etc/), /etc/fpc.cfg. nullopt when there is none.
std::optional<std::string> TrouveFpcCfg(const TOptionsFpcCfg& options);

// The folders and symbols the file at chemin gives (Unites, Inclusions,
// Symboles, SymbolesRetires; FichierProjet is chemin), each folder with the
// file that named it (chemin, or a file it includes) and OrigineDossier::
// FpcCfg; after them, the folders the compiler adds by itself (credited to
// the compiler's folder). Throws IoError
// when chemin cannot be read, FpcCfgError when the compiler would refuse it.
TParametresProjet LitFpcCfg(const std::string& chemin, const TOptionsFpcCfg& options);

}  // namespace quillmap
