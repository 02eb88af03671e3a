#pragma once
// The four diagram simplification options: what a label's mark (TFile::Aere)
// removes from the drawing and from the document. The options window edits
// this model; the drawing and the document generation read it. Stored in
// section "Aeration" of the settings, each True by default.

namespace quillmap {

struct TOptionsAeration {
  bool cbAmont = true;     // "Delete links which use the label"
  bool cbAval = true;      // "Delete links towards units used by the label"
  bool cbVignette = true;  // "Delete label's drawing"
  bool cbDoc = true;       // "Do not include in document"
};

// The options in force for the process.
TOptionsAeration& OptionsAeration();
// Reads the four values from the settings store (defaults when it is closed).
void ChargeOptionsAeration();
// Writes them; nothing when the store is closed or read-only.
void SauveOptionsAeration();

}  // namespace quillmap
