#pragma once
// The diagram as the documentation generator hands it to the word processor
// through the clipboard: the Word 95 form pastes "what the main window has
// put on the clipboard". The window puts the picture on the desktop's
// clipboard and here; the command line, which has no desktop, only here.
// The word processor's paste takes it from here, so a generation never
// depends on a desktop session nor on what another program copied meanwhile.

#include <string>

namespace quillmap {

// The bytes of an Enhanced Metafile; replaces what was there.
void DeposeDiagramme(std::string emf);
// The last one deposited; empty when none was.
const std::string& DiagrammeDepose();

}  // namespace quillmap
