#pragma once
// The word processor the documentation generator drives, served by
// LibreOffice Writer: EnregistreServeursOffice registers "Word.Basic" (the
// French Word 95's WordBasic statements) and "Word.Application" (Word 97's
// object model) in the automation table (word/automation.h).
//
// Attaching finds the office running on the program's pipe (one the program
// started, or one left running by an earlier run) and throws AutomationError
// when none answers there. Creating attaches when it can, else starts an
// office (headless unless a desktop can show it, with a private profile
// under the cache folder), waits for its pipe and connects: creating twice
// gives one office. An office that stops (killed, crashed) makes the next
// call on its objects fail once; the following attach or create starts or
// finds another.
//
// The calls run on a thread of their own; the caller waits, letting the user
// interface process its messages (platform/hooks.h) about every 50 ms.

#include <sys/types.h>

#include <optional>

#include "word/office/office_process.h"

namespace quillmap {

// The Word 95 edition: "fr" (the default) for the French edition, any other
// value for an edition whose statements bear other names, which therefore
// rejects every French statement.
inline constexpr const char* kEnvEditionWord95 = "QUILLMAP_WORD95_EDITION";

// Registers both servers, with the settings from the environment
// (office::ReglagesOffice) and the edition from kEnvEditionWord95.
void EnregistreServeursOffice();

// Replaces the settings the servers start and find the office with: tests
// give a private pipe and profile. Takes effect at the next attach or create.
void DefinitReglagesOffice(const office::OfficeSettings& settings);
// Says whether the Word 95 edition is French, over the environment
// (std::nullopt: as the environment says again).
void DefinitEditionWord95Francaise(std::optional<bool> francaise);

// What a program calls before it ends: closes the documents the servers
// made, and ends the office the program started, unless a document was left
// shown to the user in a window. Safe to call more than once; the servers
// stay registered and start anew if asked again. If the program does not
// call it, the office the program started is ended when the program exits
// (its documents are then lost).
void TermineServeursOffice();

// The process (group leader) of the office the program started and still
// uses; 0 when there is none.
pid_t ProcessusOffice();

}  // namespace quillmap
