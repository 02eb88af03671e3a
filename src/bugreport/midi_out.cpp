#include "bugreport/midi_out.h"

#include <new>

namespace quillmap {

MidiMapper::MidiMapper(std::vector<MidiBackEnd> back_ends) : back_ends_(std::move(back_ends)) {}

int MidiMapper::NumDevs() const {
  int n = 0;
  for (const MidiBackEnd& b : back_ends_) n += b.available() ? 1 : 0;
  return n;
}

int32_t MidiMapper::GetDevCaps(int device, MidiOutCaps& caps) const {
  if (device != kMidiMapper) return kMidiMauvaisPeripherique;
  for (const MidiBackEnd& b : back_ends_) {
    if (b.available()) {
      caps.name = b.name;
      return kMidiOk;
    }
  }
  return kMidiPasDePilote;
}

int32_t MidiMapper::Open(int device, std::unique_ptr<MidiSynth>& sortie) {
  sortie.reset();
  if (device != kMidiMapper) return kMidiMauvaisPeripherique;
  why_.clear();
  for (const MidiBackEnd& b : back_ends_) {
    if (!b.available()) continue;
    std::string why;
    try {
      sortie = b.open(why);
    } catch (const std::bad_alloc&) {
      return kMidiPasDeMemoire;
    }
    if (sortie) return kMidiOk;
    why_ += (why_.empty() ? "" : "; ") + b.name + ": " + why;
  }
  return kMidiPasDePilote;
}

namespace {

// What tests installed; empty: the system's.
std::vector<MidiBackEnd>& BackEndsInstalles() {
  static std::vector<MidiBackEnd> installes;
  return installes;
}

}  // namespace

std::vector<MidiBackEnd> SystemMidiBackEnds() { return {AlsaSequencerBackEnd(), FluidSynthBackEnd()}; }

MidiMapper& TheMidiMapper() {
  static MidiMapper mapper(SystemMidiBackEnds());
  return mapper;
}

std::vector<MidiBackEnd> InstallMidiBackEnds(std::vector<MidiBackEnd> back_ends) {
  std::vector<MidiBackEnd> precedents = std::move(BackEndsInstalles());
  BackEndsInstalles() = std::move(back_ends);
  TheMidiMapper() = MidiMapper(BackEndsInstalles().empty() ? SystemMidiBackEnds() : BackEndsInstalles());
  return precedents;
}

}  // namespace quillmap
