#pragma once
// The tool's windows as a set, made and ended in one order by both hosts: the
// desktop program and the IDE expert.
//
// Only the windows a start shows are made with the set: the diagram window,
// the welcome window it shows at its first show, and the simplification
// window, which holds the options the first drawing reads. Every other
// window is made at its first use, through its accessor below, so that a
// start pays for none of them; once made, it keeps its state (size, place,
// selection) until the set is ended, as if it had been made at the start.

#include <QStringList>

namespace quillmap {

class TfAProposDe;
class TfBugReport;
class TfDirectives;
class TfListeFichiers;
class TfLocalisations;
class TfRepertoire;
class TfUnite;
class TfUnitsdebase;

// Makes each window of the start that does not exist yet, in the order the
// IDE makes them: the diagram window (loading FICHIERS once shown), then its
// children. Each global reference is set as its window is made; when a
// construction fails, its reference stays null and the error goes on.
void CreeFenetres(const QStringList& fichiers);

// Ends the diagram window's children that were made, the bug report window
// first, and forgets their references. The simplification window stays with the diagram window: the
// model's band still writes through it while the project is freed.
void DetruitFenetresFilles();

// Ends the simplification window and the diagram window; after the project.
void DetruitFenetrePrincipale();

// The window of each global reference: the one it holds (made earlier, or a
// test's own), else one made now as a child of the diagram window; null
// while there is no diagram window to hold it (a window tested alone). A
// construction that fails throws, the reference staying null, so that the
// next use tries again.
TfUnitsdebase* FenetreUnitsdebase();
TfLocalisations* FenetreLocalisations();
TfAProposDe* FenetreAProposDe();
TfUnite* FenetreUnite();
TfDirectives* FenetreDirectives();
TfListeFichiers* FenetreListeFichiers();
// It opens on the folder that was current when CreeFenetres made the set,
// as it did when it was made there: by its first use, a load has made the
// project's folder the current one.
TfRepertoire* FenetreRepertoire();
TfBugReport* FenetreBugReport();

}  // namespace quillmap
