#pragma once
// Where our stand-ins for the registry and the Windows directory keep their
// files: $QUILLMAP_CONFIG_DIR, else $XDG_CONFIG_HOME/quillmap, else
// ~/.config/quillmap. Read at every call, so tests can point it elsewhere; a
// relative path is taken against the folder the process started in.

#include <string>

namespace quillmap {

std::string ConfigDir();
// $QUILLMAP_WINDOWS_DIR, else ConfigDir()/windows: where "Delphi.INI" lives.
std::string WindowsDir();
// The system's temporary directory, with a trailing "/" ($TMPDIR, else /tmp/).
std::string RepertoireTemporaireSysteme();

}  // namespace quillmap
