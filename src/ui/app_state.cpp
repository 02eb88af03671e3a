#include "ui/app_state.h"

namespace quillmap {

bool ModeExpert = false;
bool Chargement = false;
bool Composition = false;
bool FermetureEnCours = false;

TfQuillmap* fQuillmap = nullptr;
TfAccueil* fAccueil = nullptr;
TfAProposDe* fAProposDe = nullptr;
TfUnite* fUnite = nullptr;
TfAeration* fAeration = nullptr;
TfDirectives* fDirectives = nullptr;
TfListeFichiers* fListeFichiers = nullptr;
TfRepertoire* fRepertoire = nullptr;
TfUnitsdebase* fUnitsdebase = nullptr;
TfLocalisations* fLocalisations = nullptr;
TfBugReport* fBugReport = nullptr;

void ReinitialiseEtatApplication() {
  ModeExpert = false;
  Chargement = false;
  Composition = false;
  FermetureEnCours = false;
}

}  // namespace quillmap
