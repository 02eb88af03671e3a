#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <vector>

namespace quillmap {

namespace {

// The folders the dynamic loader searches for the program or library this
// code is part of, its run path first ($ORIGIN made the object's folder).
// Asked of the loader rather than left to dlopen's search, which follows the
// run path of whoever calls it: a sanitizer's runtime, for one, puts itself
// between the program and dlopen.
std::vector<std::string> DossiersDesModules() {
  Dl_info info;
  struct link_map* objet = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&DossiersDesModules), &info, reinterpret_cast<void**>(&objet),
              RTLD_DL_LINKMAP) == 0 ||
      objet == nullptr) {
    return {};
  }
  Dl_serinfo taille;
  if (dlinfo(objet, RTLD_DI_SERINFOSIZE, &taille) != 0) return {};
  std::vector<std::max_align_t> tampon(taille.dls_size / sizeof(std::max_align_t) + 1);
  auto* chemins = reinterpret_cast<Dl_serinfo*>(tampon.data());
  *chemins = taille;
  if (dlinfo(objet, RTLD_DI_SERINFO, chemins) != 0) return {};
  std::vector<std::string> dossiers;
  // The run path comes with what the loader searches for any library
  // (LD_LIBRARY_PATH, the system's folders), where no module lies.
  for (unsigned i = 0; i < chemins->dls_cnt; ++i) {
    std::string dossier = std::filesystem::path(chemins->dls_serpath[i].dls_name).lexically_normal().string();
    if (dossier.size() > 1 && dossier.back() == '/') dossier.pop_back();
    dossiers.push_back(std::move(dossier));
  }
  return dossiers;
}

// The module's file in the first folder of the run path that holds it;
// empty, with the folders looked in, when none does.
std::string Trouve(const std::string& fichier, std::string& cherche) {
  for (const std::string& dossier : DossiersDesModules()) {
    const std::string chemin = dossier + "/" + fichier;
    if (::access(chemin.c_str(), F_OK) == 0) return chemin;
    cherche += (cherche.empty() ? "" : ", ") + dossier;
  }
  return {};
}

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
  std::string cherche;
  const std::string chemin = Trouve(fichier, cherche);
  if (chemin.empty()) {
    throw ModuleError("The module " + fichier + " cannot be loaded: it is in none of the folders the program " +
                      "looks in (" + cherche + ")");
  }
  // Loaded again, a module gives the same handle; RTLD_NODELETE keeps it
  // mapped whatever becomes of the handles.
  void* module = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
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
  std::string cherche;
  const std::string chemin = Trouve(nom + ".so", cherche);
  if (chemin.empty()) return nullptr;
  void* module = dlopen(chemin.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  if (module == nullptr) return nullptr;
  const auto entree = reinterpret_cast<EntreeModule>(dlsym(module, kEntreeModule));
  return entree != nullptr ? entree(VersionModules()) : nullptr;
}

}  // namespace quillmap
