#include "ui/app_windows.h"

#include <QDir>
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

// The folder the directory window opens on at its first use: the current one
// when the set was made. Empty while no set is made.
QString DossierDeDepart;

template <class T, class... A>
T* ALaDemande(T*& reference, A&&... arguments) {
  if (reference == nullptr && fQuillmap != nullptr) Cree(reference, fQuillmap, std::forward<A>(arguments)...);
  return reference;
}

template <class T>
void Detruit(T*& reference) {
  delete reference;
  reference = nullptr;
}

}  // namespace

void CreeFenetres(const QStringList& fichiers) {
  if (DossierDeDepart.isEmpty()) DossierDeDepart = QDir::currentPath();
  Cree(fQuillmap, fichiers);
  Cree(fAeration, fQuillmap);
  Cree(fAccueil);
}

TfUnitsdebase* FenetreUnitsdebase() { return ALaDemande(fUnitsdebase); }
TfLocalisations* FenetreLocalisations() { return ALaDemande(fLocalisations); }
TfAProposDe* FenetreAProposDe() { return ALaDemande(fAProposDe); }
TfUnite* FenetreUnite() { return ALaDemande(fUnite); }
TfDirectives* FenetreDirectives() { return ALaDemande(fDirectives); }
TfListeFichiers* FenetreListeFichiers() { return ALaDemande(fListeFichiers); }
TfRepertoire* FenetreRepertoire() { return ALaDemande(fRepertoire, DossierDeDepart); }
TfBugReport* FenetreBugReport() { return ALaDemande(fBugReport); }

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
  DossierDeDepart.clear();
}

void DetruitFenetrePrincipale() {
  Detruit(fAeration);
  Detruit(fQuillmap);
}

}  // namespace quillmap
