#pragma once
// The Lazarus IDE's external tools (its Tools menu), in the environment
// options file of the current user: ~/.lazarus/environmentoptions.xml, the
// IDE's primary configuration folder. The list is the element
// CONFIG/EnvironmentOptions/ExternalTools: its attribute Count and the
// children Tool1 to Tool<Count>, each with the children Title, Filename,
// CmdLineParams and WorkingDirectory holding their text in a Value
// attribute. An absent WorkingDirectory means the IDE's choice, as an empty
// one does: the IDE leaves out values that equal their default.
//
// The installer's entry runs the program on the file of the IDE's active
// editor, all files saved first. It is recognised by its Filename.
//
// Every edit reads the whole file, changes the tool list only and writes
// the file back atomically (a temporary file renamed over it, the file's
// permissions kept): every other element, attribute, comment and blank
// stays as it was. The IDE writes this file when it closes, so an edit made
// while it runs lasts only if the IDE is closed before it saves again, and
// the IDE reads the list when it starts.
//
// Paths are system paths (UTF-8), as the IDE writes them.

#include <string>

namespace quillmap {

inline constexpr const char* kParametresLazarus = "\"$EdFile()\" $SaveAll()";

// $HOME/.lazarus/environmentoptions.xml; empty without a home.
std::string FichierOptionsLazarus();

// Whether the list holds an entry, among Tool1 to Tool<Count>, whose
// Filename is programme. Throws IoError naming the file when it cannot be
// read or is not a well-formed XML file with the root element CONFIG.
bool OutilLazarusPresent(const std::string& fichier, const std::string& programme);

// Writes the entry: in place of the first one that runs programme, else as
// Tool<Count + 1>, and then Count. IoError as above, or when the file cannot
// be written; the file is then as it was.
void InstalleOutilLazarus(const std::string& fichier, const std::string& programme);

// Removes the first entry that runs programme; the entries after it move
// down by one, so the list keeps no gap, and Count goes down by one (the
// attribute goes when the list is empty, as the IDE writes it). Nothing when
// there is no such entry. IoError as above.
void RetireOutilLazarus(const std::string& fichier, const std::string& programme);

}  // namespace quillmap
