/*
 * Replaces the mapper's back ends with one that appends a line of text to a list for each call it
 * gets. The RecordingMidi object and every synthesiser it opens share that list, and its
 * destructor puts the former back ends back.
 */
#include "bugreport/recording_midi.h"

#include <cstdio>

namespace quillmap::test {

namespace {

class SynthEnregistreur : public MidiSynth {
 public:
  explicit SynthEnregistreur(std::shared_ptr<std::vector<std::string>> appels) : appels_(std::move(appels)) {
    appels_->push_back("open");
  }
  ~SynthEnregistreur() override { appels_->push_back("close"); }
  int32_t ShortMessage(uint32_t m) override {
    // The status is in the low byte: 0x403C90 is written as "90 3C 40".
    appels_->push_back(Message(m & 0xFF, (m >> 8) & 0xFF, (m >> 16) & 0xFF));
    return kMidiOk;
  }
  int32_t Reset() override {
    appels_->push_back("reset");
    return kMidiOk;
  }

 private:
  std::shared_ptr<std::vector<std::string>> appels_;
};

}  // namespace

std::string Message(int statut, int donnee1, int donnee2) {
  char texte[16];
  std::snprintf(texte, sizeof texte, "%02X %02X %02X", statut, donnee1, donnee2);
  return texte;
}

RecordingMidi::RecordingMidi(bool disponible, bool ouvre) {
  MidiBackEnd b;
  b.name = "recording";
  b.available = [disponible] { return disponible; };
  // Captures the list itself, not this, so an open synthesiser can still write "close" whatever
  // happens to the RecordingMidi object.
  b.open = [ouvre, appels = Appels](std::string& why) -> std::unique_ptr<MidiSynth> {
    if (!ouvre) {
      why = "refused";
      return nullptr;
    }
    return std::make_unique<SynthEnregistreur>(appels);
  };
  precedents_ = InstallMidiBackEnds({b});
}

RecordingMidi::~RecordingMidi() { InstallMidiBackEnds(std::move(precedents_)); }

}  // namespace quillmap::test
