// What the back ends choose without opening anything: the sequencer port a
// tune goes to and the sound font FluidSynth plays with. Plain code, shared
// by the program and the synthesisers' module; ALSA's headers give the
// port's bits, no ALSA library is needed.

#include <alsa/asoundlib.h>

#include <sys/stat.h>

#include "bugreport/midi_out.h"

namespace quillmap {

int ChooseSequencerPort(const std::vector<SequencerPort>& ports, int own_client) {
  constexpr unsigned kEcriture = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  for (size_t i = 0; i < ports.size(); ++i) {
    const SequencerPort& p = ports[i];
    if ((p.capability & kEcriture) != kEcriture || (p.capability & SND_SEQ_PORT_CAP_NO_EXPORT) != 0) continue;
    if (p.client == own_client || p.client == SND_SEQ_CLIENT_SYSTEM) continue;
    if (p.client_name.find("Midi Through") != std::string::npos ||
        p.port_name.find("Midi Through") != std::string::npos) {
      continue;
    }
    return static_cast<int>(i);
  }
  return -1;
}

std::string FindGeneralMidiSoundFont() {
  for (const char* chemin : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                             "/usr/share/sounds/sf2/TimGM6mb.sf2"}) {
    struct stat s {};
    if (stat(chemin, &s) == 0 && S_ISREG(s.st_mode)) return chemin;
  }
  return {};
}

}  // namespace quillmap
