#pragma once
// The tool's windows as a set, made and ended in one order by both hosts: the
// desktop program and the IDE expert.

#include <QStringList>

namespace quillmap {

// Makes each window that does not exist yet, in the order the IDE makes
// them: the diagram window (loading FICHIERS once shown), then its
// children. Each global reference is set as its window is made; when a
// construction fails, its reference stays null and the error goes on.
void CreeFenetres(const QStringList& fichiers);

// Ends the diagram window's children, the last made first, and forgets their
// references. The simplification window stays with the diagram window: the
// model's band still writes through it while the project is freed.
void DetruitFenetresFilles();

// Ends the simplification window and the diagram window; after the project.
void DetruitFenetrePrincipale();

}  // namespace quillmap
