#pragma once
// The tune the bug report window plays while it is open: one note a step,
// through the MIDI mapper (midi_out.h), each pass of the tune with the next
// instrument. The player's state is the process's: reopening the window goes
// on where the tune stopped. No Qt; the window's timer calls the step.

#include <array>
#include <cstdint>
#include <memory>

namespace quillmap {

class MidiSynth;

inline constexpr int kPasMelodie = 30;

// The tune, by step 1 to 30 (slot 0 unused): a note number and how long it
// sounds, in milliseconds.
inline constexpr std::array<uint8_t, kPasMelodie + 1> kNotes = {
    0,  64, 67, 72, 71, 69, 67, 64, 65, 67, 69, 71, 72, 74, 72, 71,
    67, 76, 74, 72, 71, 69, 65, 67, 69, 67, 64, 62, 67, 71, 72};
inline constexpr std::array<uint16_t, kPasMelodie + 1> kDurees = {
    0,   250, 250, 500, 250, 250, 500, 250, 250, 1000, 250, 250, 500, 250, 250, 500,
    1000, 250, 250, 250, 250, 500, 500, 125, 125, 250, 500, 500, 250, 250, 2000};

// Result of the last MIDI call (0: success).
extern int32_t DernierResultatMidi;
// The next step, 1 to 30; 1 when the program starts.
extern int Pas;
// The program number sent before each note; 6 when the program starts. It
// runs through every General MIDI program, 0 to 127, then wraps to 0.
extern int Instrument;

void OuvreMidi();
bool MidiOK();
void EnvoieMidi(uint8_t statut, uint8_t donnee1, uint8_t donnee2);
void ResetMidi();
void FermeMidi();

// One step of the tune; returns how long its note sounds (ms), the time until
// the next step.
int PlayStep();

// Back to a freshly started program, the output closed (tests).
void ResetTunePlayer();

}  // namespace quillmap
