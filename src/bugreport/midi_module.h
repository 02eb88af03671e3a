#pragma once
// The synthesisers' module, quillmap-midi.so: the ALSA sequencer's and
// FluidSynth's back ends of midi_out.h, with the libraries they stand on
// (ALSA, FluidSynth and through it the desktop's audio). The program's own
// AlsaSequencerBackEnd and FluidSynthBackEnd load it at their first use:
// the tune is what maps them.

#include <string>

#include "bugreport/midi_out.h"

namespace quillmap {

inline constexpr const char* kModuleMidi = "quillmap-midi";

// The module's table of functions: its back ends.
struct TableMidi {
  MidiBackEnd (*AlsaSequencer)();
  MidiBackEnd (*FluidSynth)(FluidSynthOptions options);
};

// Why the system's synthesisers cannot be reached at all: the module's
// error when it cannot be loaded, empty when it can (it is then loaded).
std::string SynthesiseursInaccessibles();

}  // namespace quillmap
