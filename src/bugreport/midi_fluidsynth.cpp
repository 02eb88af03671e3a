// The mapper's second choice: FluidSynth inside this process, with Debian's
// General MIDI sound font, playing through the desktop's audio.

#include <fluidsynth.h>

#include <sys/stat.h>

#include "bugreport/midi_out.h"

namespace quillmap {

namespace {

bool EstFichier(const std::string& chemin) {
  struct stat s {};
  return stat(chemin.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// FluidSynth prints every failed audio driver on stderr; a machine without
// sound is not a fault to print, and we report it our own way.
void SansJournal() {
  for (int niveau : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
    fluid_set_log_function(niveau, nullptr, nullptr);
  }
}

class FluidSynth : public MidiSynth {
 public:
  FluidSynth(fluid_settings_t* reglages, fluid_synth_t* synth, fluid_audio_driver_t* pilote)
      : reglages_(reglages), synth_(synth), pilote_(pilote) {}
  ~FluidSynth() override {
    // The driver first: it renders from the synth on a thread of its own.
    delete_fluid_audio_driver(pilote_);
    delete_fluid_synth(synth_);
    delete_fluid_settings(reglages_);
  }

  int32_t ShortMessage(uint32_t message) override {
    const int statut = message & 0xFF;
    const int canal = statut & 0x0F;
    const int d1 = (message >> 8) & 0x7F;
    const int d2 = (message >> 16) & 0x7F;
    int r = FLUID_OK;
    switch (statut & 0xF0) {
      case 0x80: r = fluid_synth_noteoff(synth_, canal, d1); break;
      case 0x90: r = d2 == 0 ? fluid_synth_noteoff(synth_, canal, d1) : fluid_synth_noteon(synth_, canal, d1, d2); break;
      case 0xA0: r = fluid_synth_key_pressure(synth_, canal, d1, d2); break;
      case 0xB0: r = fluid_synth_cc(synth_, canal, d1, d2); break;
      case 0xC0: r = fluid_synth_program_change(synth_, canal, d1); break;
      case 0xD0: r = fluid_synth_channel_pressure(synth_, canal, d1); break;
      case 0xE0: r = fluid_synth_pitch_bend(synth_, canal, d1 | (d2 << 7)); break;
      default: return kMidiParametreInvalide;
    }
    // A note off for a note that no longer sounds is not an error.
    return (r == FLUID_OK || (statut & 0xF0) == 0x80 || (statut & 0xF0) == 0x90) ? kMidiOk : kMidiErreur;
  }

  int32_t Reset() override {
    for (int canal = 0; canal < 16; ++canal) fluid_synth_cc(synth_, canal, 64, 0);
    return fluid_synth_all_notes_off(synth_, -1) == FLUID_OK ? kMidiOk : kMidiErreur;
  }

 private:
  fluid_settings_t* reglages_;
  fluid_synth_t* synth_;
  fluid_audio_driver_t* pilote_;
};

}  // namespace

MidiBackEnd FluidSynthBackEnd(FluidSynthOptions options) {
  if (options.audio_drivers.empty()) options.audio_drivers = {"pulseaudio", "alsa"};
  MidiBackEnd b;
  b.name = kNomFluidSynth;
  b.available = [options] { return !(options.sound_font.empty() ? FindGeneralMidiSoundFont() : options.sound_font).empty(); };
  b.open = [options](std::string& why) -> std::unique_ptr<MidiSynth> {
    SansJournal();
    const std::string police = options.sound_font.empty() ? FindGeneralMidiSoundFont() : options.sound_font;
    if (police.empty() || !EstFichier(police)) {
      why = "no General MIDI sound font";
      return nullptr;
    }
    fluid_settings_t* reglages = new_fluid_settings();
    if (reglages == nullptr) throw std::bad_alloc();
    // The samples of a preset are read when a program selects it: a large
    // sound font opens at once.
    fluid_settings_setint(reglages, "synth.dynamic-sample-loading", 1);
    if (!options.audio_file.empty()) {
      fluid_settings_setstr(reglages, "audio.file.name", options.audio_file.c_str());
      fluid_settings_setstr(reglages, "audio.file.type", "wav");
    }
    fluid_synth_t* synth = new_fluid_synth(reglages);
    if (synth == nullptr || fluid_synth_sfload(synth, police.c_str(), 1) == FLUID_FAILED) {
      why = "cannot load " + police;
      if (synth != nullptr) delete_fluid_synth(synth);
      delete_fluid_settings(reglages);
      return nullptr;
    }
    for (const std::string& nom : options.audio_drivers) {
      fluid_settings_setstr(reglages, "audio.driver", nom.c_str());
      if (fluid_audio_driver_t* pilote = new_fluid_audio_driver(reglages, synth)) {
        return std::make_unique<FluidSynth>(reglages, synth, pilote);
      }
    }
    why = "no audio output";
    delete_fluid_synth(synth);
    delete_fluid_settings(reglages);
    return nullptr;
  };
  return b;
}

}  // namespace quillmap
