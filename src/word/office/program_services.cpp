/*
 * Holds one table of services in a function-local static, filled at first use with the linked
 * code's own functions and overwritten whole by DefinitServicesProgramme.
 */
#include "word/office/program_services.h"

#include "platform/files.h"
#include "platform/hooks.h"
#include "word/clipboard.h"

namespace quillmap::office {

namespace {

ServicesOffice& Services() {
  static ServicesOffice services = {CurrentHooks, NomSysteme, DiagrammeDepose};
  return services;
}

}  // namespace

const ServicesOffice& Programme() { return Services(); }

void DefinitServicesProgramme(const ServicesOffice& services) { Services() = services; }

}  // namespace quillmap::office
