#include "ui/app_windows.h"

#include <utility>

#include "bugreport/bug_report_window.h"
#include "ui/about_window.h"
#include "ui/app_state.h"
#include "ui/basic_units_window.h"
#include "ui/diagram_window.h"
#include "ui/directives_window.h"
#include "ui/directory_window.h"
#include "ui/files_list_window.h"
#include "ui/locations_editor.h"
#include "ui/simplification_window.h"
#include "ui/unit_window.h"
#include "ui/welcome_window.h"

namespace quillmap {
namespace {

template <class T, class... A>
void Cree(T*& reference, A&&... arguments) {
  if (reference != nullptr) return;
  try {
    reference = new T(std::forward<A>(arguments)...);
  } catch (...) {
    reference = nullptr;
    throw;
  }
}

template <class T>
void Detruit(T*& reference) {
  delete reference;
  reference = nullptr;
}

}  // namespace

void CreeFenetres(const QStringList& fichiers) {
  Cree(fQuillmap, fichiers);
  Cree(fUnitsdebase, fQuillmap);
  Cree(fLocalisations, fQuillmap);
  Cree(fAProposDe, fQuillmap);
  Cree(fUnite, fQuillmap);
  Cree(fAeration, fQuillmap);
  Cree(fDirectives, fQuillmap);
  Cree(fAccueil);
  Cree(fListeFichiers, fQuillmap);
  Cree(fRepertoire, fQuillmap);
}

void DetruitFenetresFilles() {
  Detruit(fBugReport);
  Detruit(fDirectives);
  Detruit(fRepertoire);
  Detruit(fListeFichiers);
  Detruit(fAccueil);
  Detruit(fUnite);
  Detruit(fAProposDe);
  Detruit(fLocalisations);
  Detruit(fUnitsdebase);
}

void DetruitFenetrePrincipale() {
  Detruit(fAeration);
  Detruit(fQuillmap);
}

}  // namespace quillmap
