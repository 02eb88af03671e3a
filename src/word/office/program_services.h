#pragma once
// What the servers use of the program that runs them (word/office_module.h):
// its hooks, its way to a file's system name, the diagram it deposited. The
// servers reach these only here, never through their own copy of the core:
// in the office module that copy is not the program's.

#include "word/office_module.h"

namespace quillmap::office {

// The program's services; until DefinitServicesProgramme, those of the code
// linked with the servers.
const ServicesOffice& Programme();
void DefinitServicesProgramme(const ServicesOffice& services);

}  // namespace quillmap::office
