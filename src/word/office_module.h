#pragma once
// The word processor's servers as the programs register them: "Word.Basic"
// and "Word.Application" in the automation table (word/automation.h), served
// by the office module, quillmap-office.so (the servers over LibreOffice's
// UNO, word/office/office_servers.h), which is loaded the first time either
// server is asked for an object. The office's libraries are so mapped only
// by a run that writes a book.
//
// A module that cannot be loaded makes every attach and create throw
// ModuleError (platform/module.h) with the module's name and the reason;
// the documentation generator then says that the word processor cannot
// start, and why.

#include <memory>
#include <string>
#include <string_view>

namespace quillmap {

class Hooks;
class TDispatch;

// Registers both servers; nothing is loaded yet.
void EnregistreModuleOffice();

// What a program calls before it ends, as TermineServeursOffice: the
// documents the servers made are closed and the office the program started
// is ended, unless a document was left shown. Nothing to do, and nothing
// loaded, when the program never asked for a server.
void TermineModuleOffice();

// What the office servers take from the program that runs them, beyond the
// arguments of its calls. A program that links the servers gives its own
// (word/office/program_services.h); the module, which holds a copy of the
// core of its own, is given the program's before each use, so that the
// servers let the program's windows live while they wait, open the files
// the program's loads listed, and paste the diagram the program deposited.
struct ServicesOffice {
  Hooks& (*HooksEnVigueur)();
  std::string (*NomSysteme)(std::string_view nom);
  const std::string& (*DiagrammeDepose)();
};

// The office module's table of functions.
struct TableOffice {
  void (*Relie)(const ServicesOffice& services);
  std::shared_ptr<TDispatch> (*Attache)(const std::string& progId);
  std::shared_ptr<TDispatch> (*Cree)(const std::string& progId);
  void (*Termine)();
};

// The module's file name without ".so".
inline constexpr const char* kModuleOffice = "quillmap-office";

}  // namespace quillmap
