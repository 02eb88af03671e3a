#pragma once
// The parts of the program kept in shared objects of their own and loaded
// the first time they are needed: the word processor's servers (LibreOffice's
// UNO), the tune's synthesisers (ALSA, FluidSynth), the mail control's
// connection (the network stack) and the printers (Qt's print support). A
// run that never writes a book, plays the tune, sends a report or prints
// never maps their libraries, so the program starts as light as the windows
// it shows.
//
// A module is the file "<name>.so" in the modules' folder, lib/quillmap/,
// looked for along the run path of the program (or library) that loads it,
// as the dynamic loader reads it: the build tree's lib/quillmap/ for what
// runs in the build tree, and in an installed tree lib/quillmap/ seen from
// bin/, from libexec/quillmap/, or from the IDE expert library there.
//
// Its one exported function, quillmap_module_entry, takes the version of
// the program that loads it and returns the module's table of functions, or
// null when the module is of another version: the tables hold C++ types,
// which only the same build of the same sources can share. A module is
// never unloaded, as the objects it made may live until the process ends.
//
// A module carries its own copy of the core code it needs. What the core
// keeps for the whole process (the hooks, the diagram handed to the word
// processor, the file names the loads listed) is the program's: a module
// that needs it receives it from the program through its table.

#include <stdexcept>
#include <string>

namespace quillmap {

// A module that cannot be used; the message names the module and the reason,
// ready to be shown to a user.
class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of every module's entry point.
inline constexpr const char* kEntreeModule = "quillmap_module_entry";
using EntreeModule = const void* (*)(const char* version);

// The version a module is built for, which its entry point compares with
// the one it is given.
const char* VersionModules();

// The table of the module nom ("quillmap-office" for quillmap-office.so),
// loaded at the first call. Throws ModuleError when the module cannot be
// found or loaded (with the dynamic loader's reason), has no entry point, or
// belongs to another version; a later call tries again.
const void* ChargeModule(const std::string& nom);

// The table of the module nom when the process has loaded it already;
// nullptr otherwise (nothing is loaded then).
const void* ModuleCharge(const std::string& nom);

}  // namespace quillmap
