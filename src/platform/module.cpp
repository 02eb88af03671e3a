#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

namespace quillmap {

namespace {

// Where the loader found the module, for a message about its contents.
std::string CheminDe(void* module, const std::string& fichier) {
  struct link_map* carte = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &carte) == 0 && carte != nullptr && carte->l_name != nullptr &&
      *carte->l_name != '\0') {
    return carte->l_name;
  }
  return fichier;
}

}  // namespace

const char* VersionModules() { return QUILLMAP_MODULE_VERSION; }

const void* ChargeModule(const std::string& nom) {
  const std::string fichier = nom + ".so";
  // Loaded again, a module gives the same handle; RTLD_NODELETE keeps it
  // mapped whatever becomes of the handles.
  void* module = dlopen(fichier.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (module == nullptr) {
    const char* raison = dlerror();
    throw ModuleError("The module " + fichier + " cannot be loaded: " + (raison != nullptr ? raison : "unknown reason"));
  }
  const auto entree = reinterpret_cast<EntreeModule>(dlsym(module, kEntreeModule));
  if (entree == nullptr) {
    throw ModuleError("The module " + CheminDe(module, fichier) + " cannot be loaded: it has no entry point " +
                      kEntreeModule);
  }
  const void* table = entree(VersionModules());
  if (table == nullptr) {
    throw ModuleError("The module " + CheminDe(module, fichier) + " cannot be loaded: it belongs to another version " +
                      "of Quillmap than " + VersionModules());
  }
  return table;
}

const void* ModuleCharge(const std::string& nom) {
  const std::string fichier = nom + ".so";
  void* module = dlopen(fichier.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (module == nullptr) return nullptr;
  const auto entree = reinterpret_cast<EntreeModule>(dlsym(module, kEntreeModule));
  return entree != nullptr ? entree(VersionModules()) : nullptr;
}

}  // namespace quillmap
