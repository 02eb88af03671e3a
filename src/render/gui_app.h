#pragma once
// Qt draws text and images only once a graphical application object exists,
// and the command line runs without a display.

namespace quillmap {

// Creates the process's QGuiApplication when there is none yet, on Qt's
// "offscreen" platform unless QT_QPA_PLATFORM names another. An application
// object made elsewhere (the diagram window's) is used as it is. Call from
// the main thread; the object lives until the process ends.
void AssureApplicationGraphique();

// Gives the process a private runtime folder (XDG_RUNTIME_DIR) when it has
// none, as outside a desktop session: Qt would warn about it at every start.
// Call before the application object is made.
void AssureDossierExecution();

}  // namespace quillmap
