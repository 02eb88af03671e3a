#include "bugreport/tune_player.h"

#include "bugreport/midi_out.h"

namespace quillmap {

int32_t DernierResultatMidi = 0;
int Pas = 1;
int Instrument = 6;

namespace {

// The open output of the mapper; none while the window is closed.
std::unique_ptr<MidiSynth>& Sortie() {
  static std::unique_ptr<MidiSynth> sortie;
  return sortie;
}

bool Arret(int32_t resultat) {
  return resultat == kMidiMauvaisPeripherique || resultat == kMidiPasDePilote || resultat == kMidiPasDeMemoire ||
         resultat == kMidiParametreInvalide;
}

}  // namespace

void OuvreMidi() {
  MidiMapper& mapper = TheMidiMapper();
  (void)mapper.NumDevs();
  MidiOutCaps caps;
  DernierResultatMidi = mapper.GetDevCaps(kMidiMapper, caps);
  if (Arret(DernierResultatMidi)) return;
  DernierResultatMidi = mapper.Open(kMidiMapper, Sortie());
  if (Arret(DernierResultatMidi)) return;
  ResetMidi();
}

bool MidiOK() { return DernierResultatMidi == kMidiOk; }

void EnvoieMidi(uint8_t statut, uint8_t donnee1, uint8_t donnee2) {
  const uint32_t message = statut + 256u * donnee1 + 65536u * donnee2;
  DernierResultatMidi = Sortie() ? Sortie()->ShortMessage(message) : kMidiMauvaiseSortie;
}

void ResetMidi() { DernierResultatMidi = Sortie() ? Sortie()->Reset() : kMidiMauvaiseSortie; }

void FermeMidi() {
  // Closing silences the note that still sounds.
  DernierResultatMidi = Sortie() ? kMidiOk : kMidiMauvaiseSortie;
  Sortie().reset();
}

int PlayStep() {
  if (Pas == 1) ResetMidi();
  EnvoieMidi(192, static_cast<uint8_t>(Instrument), 0);
  if (Pas > 1) EnvoieMidi(128, kNotes[Pas - 1], 64);
  EnvoieMidi(144, kNotes[Pas], 64);
  const int duree = kDurees[Pas];
  if (++Pas > kPasMelodie) {
    Pas = 1;
    Instrument = (Instrument + 1) % 128;
  }
  return duree;
}

void ResetTunePlayer() {
  Sortie().reset();
  DernierResultatMidi = 0;
  Pas = 1;
  Instrument = 6;
}

}  // namespace quillmap
