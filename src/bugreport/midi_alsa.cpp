// The mapper's first choice: a synthesiser already running behind the ALSA
// sequencer (a sound card's synth, a FluidSynth or TiMidity server).

#include <alsa/asoundlib.h>

#include <cstdarg>
#include <cstring>

#include "bugreport/midi_out.h"

namespace quillmap {

namespace {

// ALSA reports a missing /dev/snd/seq on stderr before returning the error
// we handle: a machine without sound is not a fault to print.
void SansMessage(const char*, int, const char*, int, const char*, ...) {}

struct Sequenceur {
  snd_seq_t* seq = nullptr;
  Sequenceur() {
    snd_lib_error_set_handler(&SansMessage);
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) seq = nullptr;
  }
  ~Sequenceur() {
    if (seq != nullptr) snd_seq_close(seq);
  }
  Sequenceur(const Sequenceur&) = delete;
  Sequenceur& operator=(const Sequenceur&) = delete;
};

std::vector<SequencerPort> Ports(snd_seq_t* seq) {
  std::vector<SequencerPort> ports;
  snd_seq_client_info_t* client;
  snd_seq_port_info_t* port;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    const int numero = snd_seq_client_info_get_client(client);
    snd_seq_port_info_set_client(port, numero);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0) {
      ports.push_back({numero, snd_seq_port_info_get_port(port), snd_seq_client_info_get_name(client),
                       snd_seq_port_info_get_name(port), snd_seq_port_info_get_capability(port),
                       snd_seq_port_info_get_type(port)});
    }
  }
  return ports;
}

class AlsaSynth : public MidiSynth {
 public:
  AlsaSynth(snd_seq_t* seq, int port, int client_dest, int port_dest, snd_midi_event_t* codeur)
      : seq_(seq), port_(port), client_dest_(client_dest), port_dest_(port_dest), codeur_(codeur) {}
  ~AlsaSynth() override {
    // The synthesiser is another program: it keeps sounding what we leave.
    Reset();
    snd_midi_event_free(codeur_);
    snd_seq_close(seq_);
  }

  int32_t ShortMessage(uint32_t message) override {
    unsigned char octets[3] = {static_cast<unsigned char>(message), static_cast<unsigned char>(message >> 8),
                               static_cast<unsigned char>(message >> 16)};
    const unsigned statut = octets[0] & 0xF0;
    const long longueur = (statut == 0xC0 || statut == 0xD0) ? 2 : (octets[0] >= 0xF0 ? 1 : 3);
    if (octets[0] < 0x80) return kMidiParametreInvalide;
    snd_seq_event_t ev;
    snd_seq_ev_clear(&ev);
    snd_midi_event_reset_encode(codeur_);
    if (snd_midi_event_encode(codeur_, octets, longueur, &ev) < 0 || ev.type == SND_SEQ_EVENT_NONE) {
      return kMidiParametreInvalide;
    }
    return Emet(ev);
  }

  int32_t Reset() override {
    int32_t resultat = kMidiOk;
    for (int canal = 0; canal < 16; ++canal) {
      for (unsigned controle : {123u, 64u}) {  // all notes off, sustain pedal up
        snd_seq_event_t ev;
        snd_seq_ev_clear(&ev);
        snd_seq_ev_set_controller(&ev, canal, controle, 0);
        if (Emet(ev) != kMidiOk) resultat = kMidiErreur;
      }
    }
    return resultat;
  }

 private:
  int32_t Emet(snd_seq_event_t& ev) {
    snd_seq_ev_set_source(&ev, port_);
    snd_seq_ev_set_dest(&ev, client_dest_, port_dest_);
    snd_seq_ev_set_direct(&ev);
    return snd_seq_event_output_direct(seq_, &ev) < 0 ? kMidiErreur : kMidiOk;
  }

  snd_seq_t* seq_;
  int port_;
  int client_dest_;
  int port_dest_;
  snd_midi_event_t* codeur_;
};

}  // namespace

MidiBackEnd AlsaSequencerBackEnd() {
  MidiBackEnd b;
  b.name = kNomSequenceurAlsa;
  b.available = [] {
    Sequenceur s;
    return s.seq != nullptr && ChooseSequencerPort(Ports(s.seq), snd_seq_client_id(s.seq)) >= 0;
  };
  b.open = [](std::string& why) -> std::unique_ptr<MidiSynth> {
    snd_lib_error_set_handler(&SansMessage);
    snd_seq_t* seq = nullptr;
    if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, 0) < 0) {
      why = "no sequencer";
      return nullptr;
    }
    const std::vector<SequencerPort> ports = Ports(seq);
    const int choisi = ChooseSequencerPort(ports, snd_seq_client_id(seq));
    snd_midi_event_t* codeur = nullptr;
    int port = -1;
    if (choisi < 0) {
      why = "no port accepts notes";
    } else if (snd_seq_set_client_name(seq, "Quillmap") < 0 ||
               (port = snd_seq_create_simple_port(seq, "Tune", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                                  SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION)) < 0 ||
               snd_midi_event_new(16, &codeur) < 0) {
      why = "the sequencer refused our port";
    } else {
      return std::make_unique<AlsaSynth>(seq, port, ports[choisi].client, ports[choisi].port, codeur);
    }
    snd_seq_close(seq);
    return nullptr;
  };
  return b;
}

}  // namespace quillmap
