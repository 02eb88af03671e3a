#pragma once
// The process-wide flags of the desktop program and the one instance of each
// of its windows. Everything runs on the GUI thread; the flags guard against
// re-entry while a load or a drawing processes pending events.

class QWidget;

namespace quillmap {

class TfQuillmap;
class TfAccueil;
class TfAProposDe;
class TfUnite;
class TfAeration;
class TfDirectives;
class TfListeFichiers;
class TfRepertoire;
class TfUnitsdebase;
class TfLocalisations;
class TfBugReport;

// The program runs inside the IDE (the window then only hides on close and
// "Install in Borland &Delphi(tm) as Tool" is not offered).
extern bool ModeExpert;
// A load of a project is running.
extern bool Chargement;
// A drawing into the diagram's metafile is running.
extern bool Composition;
// The first close request showed the welcome window; never cleared.
extern bool FermetureEnCours;

// One instance of each window, none until created. Owned by whoever created
// them (the program's start-up, or a test's fixture). Those CreeFenetres
// does not make are made at their first use by their accessors
// (app_windows.h); each window forgets its reference when it goes.
extern TfQuillmap* fQuillmap;
extern TfAccueil* fAccueil;
extern TfAProposDe* fAProposDe;
extern TfUnite* fUnite;
extern TfAeration* fAeration;
extern TfDirectives* fDirectives;
extern TfListeFichiers* fListeFichiers;
extern TfRepertoire* fRepertoire;
extern TfUnitsdebase* fUnitsdebase;
extern TfLocalisations* fLocalisations;
extern TfBugReport* fBugReport;

// Back to a freshly started program: every flag False (tests).
void ReinitialiseEtatApplication();

}  // namespace quillmap
