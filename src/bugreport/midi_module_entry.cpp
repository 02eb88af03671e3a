// The synthesisers' module's entry point: the back ends of midi_alsa.cpp and
// midi_fluidsynth.cpp behind the table of midi_module.h.

#include <cstring>

#include "bugreport/midi_module.h"
#include "platform/module.h"

namespace {

const quillmap::TableMidi kTable = {quillmap::AlsaSequencerBackEnd, quillmap::FluidSynthBackEnd};

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* quillmap_module_entry(const char* version) {
  return std::strcmp(version, quillmap::VersionModules()) == 0 ? &kTable : nullptr;
}
