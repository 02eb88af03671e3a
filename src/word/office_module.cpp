#include "word/office_module.h"

#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/module.h"
#include "word/automation.h"
#include "word/clipboard.h"

namespace quillmap {

namespace {

const ServicesOffice kServicesProgramme = {CurrentHooks, NomSysteme, DiagrammeDepose};

const TableOffice& Table(const void* table) {
  const auto& office = *static_cast<const TableOffice*>(table);
  office.Relie(kServicesProgramme);
  return office;
}

const TableOffice& Module() { return Table(ChargeModule(kModuleOffice)); }

AutomationServer Serveur(const std::string& progId) {
  return AutomationServer{[progId] { return Module().Attache(progId); }, [progId] { return Module().Cree(progId); }};
}

}  // namespace

void EnregistreModuleOffice() {
  for (const char* progId : {"Word.Application", "Word.Basic"}) EnregistreServeur(progId, Serveur(progId));
}

void TermineModuleOffice() {
  if (const void* table = ModuleCharge(kModuleOffice)) Table(table).Termine();
}

}  // namespace quillmap
