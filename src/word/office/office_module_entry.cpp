// The office module's entry point: the servers of office_servers.h behind
// the table of word/office_module.h, for the program that loads the module.

#include <cstring>
#include <mutex>

#include "platform/module.h"
#include "word/automation.h"
#include "word/office/office_servers.h"
#include "word/office/program_services.h"

namespace quillmap::office {

namespace {

// The program's services are the same at every call; they are taken once,
// as the office thread reads them while it works.
void Relie(const ServicesOffice& services) {
  static std::once_flag fait;
  std::call_once(fait, [&] { DefinitServicesProgramme(services); });
}

// The module's own automation table holds the servers; the program's holds
// the ones that load the module and ask here.
std::shared_ptr<TDispatch> Attache(const std::string& progId) {
  EnregistreServeursOffice();
  return GetActiveOleObject(progId);
}

std::shared_ptr<TDispatch> Cree(const std::string& progId) {
  EnregistreServeursOffice();
  return CreateOleObject(progId);
}

const TableOffice kTable = {Relie, Attache, Cree, TermineServeursOffice};

}  // namespace

}  // namespace quillmap::office

extern "C" __attribute__((visibility("default"))) const void* quillmap_module_entry(const char* version) {
  return std::strcmp(version, quillmap::VersionModules()) == 0 ? &quillmap::office::kTable : nullptr;
}
