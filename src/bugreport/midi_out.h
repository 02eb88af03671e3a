#pragma once
// Our stand-in for the multimedia MIDI output of the platform: the "MIDI
// mapper" is the system's default synthesiser. The mapper plays through the
// first back end that opens, in this order: the first ALSA sequencer port that
// accepts notes (a hardware or software synthesiser already running), then
// FluidSynth in this process with the General MIDI sound font Debian ships,
// playing through the desktop's audio. When neither opens there is no device.
//
// Calls answer with the platform's result codes (kMidiOk and the others below)
// instead of throwing: the tune player records them and carries on. No Qt
// here; one thread (the back ends may run threads of their own for audio).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quillmap {

// Result codes of the platform's multimedia calls.
inline constexpr int32_t kMidiOk = 0;
inline constexpr int32_t kMidiErreur = 1;
inline constexpr int32_t kMidiMauvaisPeripherique = 2;
inline constexpr int32_t kMidiMauvaiseSortie = 5;  // no open output
inline constexpr int32_t kMidiPasDePilote = 6;
inline constexpr int32_t kMidiPasDeMemoire = 7;
inline constexpr int32_t kMidiParametreInvalide = 11;

// The device number of the MIDI mapper.
inline constexpr int kMidiMapper = -1;

// One open synthesiser. Destroying it closes it and silences what it plays.
class MidiSynth {
 public:
  virtual ~MidiSynth() = default;
  // A short message as the platform packs it: status in the low byte, then
  // the first and the second data byte.
  virtual int32_t ShortMessage(uint32_t message) = 0;
  // Every note of every channel off, sustain pedals up.
  virtual int32_t Reset() = 0;
};

// The names of the system's back ends.
inline constexpr const char* kNomSequenceurAlsa = "ALSA sequencer";
inline constexpr const char* kNomFluidSynth = "FluidSynth";

// A kind of synthesiser the mapper may play through.
struct MidiBackEnd {
  std::string name;
  // Cheap: whether this back end could be there at all (a sequencer port, a
  // sound font), without opening anything.
  std::function<bool()> available;
  // Opens it; null, with the reason in why, when it cannot.
  std::function<std::unique_ptr<MidiSynth>(std::string& why)> open;
};

// The mapper's capabilities, as far as the tune player asks for them.
struct MidiOutCaps {
  std::string name;  // the back end that would play
};

class MidiMapper {
 public:
  explicit MidiMapper(std::vector<MidiBackEnd> back_ends);

  // How many back ends could play (the platform's count of output devices).
  int NumDevs() const;
  // kMidiMauvaisPeripherique for any device but the mapper, kMidiPasDePilote
  // when no back end could play.
  int32_t GetDevCaps(int device, MidiOutCaps& caps) const;
  // The first back end that opens; kMidiPasDePilote when none does (why()
  // then says what each answered), kMidiPasDeMemoire when memory ran out.
  int32_t Open(int device, std::unique_ptr<MidiSynth>& sortie);
  const std::string& why() const { return why_; }

 private:
  std::vector<MidiBackEnd> back_ends_;
  std::string why_;
};

// The mapper of the process: the system's back ends until tests install
// others. InstallMidiBackEnds returns the previous list; an empty list means
// the system's.
MidiMapper& TheMidiMapper();
std::vector<MidiBackEnd> InstallMidiBackEnds(std::vector<MidiBackEnd> back_ends);
std::vector<MidiBackEnd> SystemMidiBackEnds();

// The system's back ends below stand on ALSA and FluidSynth, which the
// synthesisers' module holds (midi_module.h): the module is loaded at the
// first call of a back end's function. When it cannot be, each back end
// says it could be there, and opening it fails with the module's error.

// --- ALSA sequencer -------------------------------------------------------

struct SequencerPort {
  int client = 0;
  int port = 0;
  std::string client_name;
  std::string port_name;
  unsigned capability = 0;  // SND_SEQ_PORT_CAP_* bits
  unsigned type = 0;        // SND_SEQ_PORT_TYPE_* bits
};
// The port a tune goes to: the first that others may write to and subscribe
// to, that is exported, and that is neither ours (own_client) nor the
// kernel's system client nor a "Midi Through" port, which passes notes on
// without sounding them. -1 when none.
int ChooseSequencerPort(const std::vector<SequencerPort>& ports, int own_client);
MidiBackEnd AlsaSequencerBackEnd();

// --- FluidSynth -------------------------------------------------------------

struct FluidSynthOptions {
  std::string sound_font;  // empty: FindGeneralMidiSoundFont()
  // FluidSynth's audio drivers to try in turn; empty: the desktop's
  // (PipeWire's or PulseAudio's server, then ALSA's default device).
  std::vector<std::string> audio_drivers;
  std::string audio_file;  // with the "file" driver: the WAV file written
};
// The General MIDI sound font Debian installs (fluid-soundfont-gm or
// timgm6mb-soundfont); empty when there is none.
std::string FindGeneralMidiSoundFont();
MidiBackEnd FluidSynthBackEnd(FluidSynthOptions options = {});

}  // namespace quillmap
