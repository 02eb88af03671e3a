#pragma once
// A fixture for tests that load small projects written into a temporary
// folder: private settings, scripted hooks, and the current directory and
// the model put back afterwards.

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

#include "model/file.h"
#include "model/file_array.h"
#include "model/project_load.h"
#include "platform/files.h"
#include "settings/locations.h"
#include "settings/settings.h"
#include "support/test_support.h"

namespace quillmap::test {

class ProjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ReinitialiseParametres();
    ChargeParametres();
    LocalisationsImplicites = false;
  }
  void TearDown() override {
    LibereProjet();
    ReinitialiseParametres();
    ChangeRepertoireCourant(cwd_);
  }

  void Ecris(const std::string& relatif, const std::string& texte) { dir_.Write(relatif, texte); }
  std::string Chemin(const std::string& relatif) const { return dir_.path() + "/" + relatif; }

  // Loads the project as the window does; preparation runs once the stored
  // locations are in, before the first build.
  bool Charge(const std::string& relatif, const std::function<void()>& preparation = {}) {
    return ChargeEtTrie(Chemin(relatif), [&] {
      ChargeLocalisations();
      if (preparation) preparation();
    });
  }

  // One line per unit of the sorted table: name@location:level, then the
  // interface and implementation lists.
  static std::string Table() {
    std::ostringstream out;
    for (uint16_t i = 0; i < Fichiers->Nombre; ++i) {
      const TFile* f = Fichiers->Elements[i];
      out << f->Nom << '@' << f->Localisation << ':' << f->Niveau;
      auto liste = [&](const char* tag, const TFileArray* l) {
        if (!l || l->Nombre == 0) return;
        out << ' ' << tag << '(';
        for (uint16_t k = 0; k < l->Nombre; ++k) out << (k ? " " : "") << l->Elements[k]->Nom;
        out << ')';
      };
      liste("i", f->ListeInterface.get());
      liste("m", f->ListeImplementation.get());
      out << '\n';
    }
    return out.str();
  }

  static TFile* Unite(const std::string& nom) {
    for (uint16_t i = 0; i < Fichiers->Nombre; ++i) {
      if (Fichiers->Elements[i]->Nom == nom) return Fichiers->Elements[i];
    }
    return nullptr;
  }

  ScopedConfigDir config_;
  ScopedTempDir dir_;
  ScriptedHooks hooks_;
  std::string cwd_ = RepertoireCourant();
};

}  // namespace quillmap::test
