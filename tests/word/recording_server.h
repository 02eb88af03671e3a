#pragma once
// A word processor that writes down every automation call it receives, for
// tests of the call sequences: one line a call, in the order made, in UTF-8.
//
//   get Selection.Start             a property read
//   put StylePascal.Font.Size = 7   a property write
//   call Selection.EndKey(Unit:=6)  a method call, positional arguments first
//
// An object is named by the path that reached it: the root's name, then each
// property read and each method call ("Documents.Add()"), shortened by the
// aliases a test gives ("Documents.Add()" -> "Document"). Reads of a path
// with a scripted value return that value; every other read or call returns
// a new object of the longer path. A scripted failure throws AutomationError
// with its message when its line would be written (the line is written).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "word/automation.h"

namespace quillmap::test {

class RecordingServer {
 public:
  // Registers itself as the server of progId ("Word.Application" or
  // "Word.Basic"), whose root object is named racine; unregisters at the end.
  RecordingServer(const std::string& progId, const std::string& racine);
  ~RecordingServer();
  RecordingServer(const RecordingServer&) = delete;
  RecordingServer& operator=(const RecordingServer&) = delete;

  // Whether an instance "runs" (GetActiveOleObject answers) and whether one
  // can be created.
  bool EnCours = false;
  bool Creable = true;
  int Creations = 0;

  std::map<std::string, std::string> Alias;
  std::map<std::string, TVariant> Valeurs;   // path -> value read
  std::map<std::string, std::string> Echecs;  // line (as logged) -> message
  std::vector<std::string> Journal;

  // The journal from line debut on, one line each, joined by "\n".
  std::string Lignes(size_t debut = 0) const;

  // Used by the recorded objects.
  std::string Nomme(const std::string& chemin) const;
  void Note(const std::string& ligne);
  std::shared_ptr<TDispatch> Objet(const std::string& chemin);

 private:
  std::string progId_;
  std::string racine_;
  AutomationServer precedent_;
};

}  // namespace quillmap::test
