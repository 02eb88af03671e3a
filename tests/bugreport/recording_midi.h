#pragma once
// A MIDI back end that sounds nothing and writes down what it is asked, one
// line a call: "open", "reset", "close", or the short message as its three
// bytes ("C0 06 00"). Installed as the mapper's only back end for the life of
// the object.

#include <memory>
#include <string>
#include <vector>

#include "bugreport/midi_out.h"

namespace quillmap::test {

class RecordingMidi {
 public:
  // disponible false: the mapper finds no device; ouvre false: the device is
  // there but does not open.
  explicit RecordingMidi(bool disponible = true, bool ouvre = true);
  ~RecordingMidi();
  RecordingMidi(const RecordingMidi&) = delete;
  RecordingMidi& operator=(const RecordingMidi&) = delete;

  std::shared_ptr<std::vector<std::string>> Appels = std::make_shared<std::vector<std::string>>();

 private:
  std::vector<MidiBackEnd> precedents_;
};

// "C0 06 00" for status 0xC0, data 6 and 0.
std::string Message(int statut, int donnee1, int donnee2);

}  // namespace quillmap::test
