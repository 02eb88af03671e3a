// The real synthesiser: the window plays its first notes through FluidSynth
// and Debian's General MIDI sound font, with FluidSynth's file driver in
// place of a sound card; the WAV file it writes must sound the tune's
// pitches, one after the other.

#include <QFile>
#include <QTimer>
#include <QTest>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <numbers>

#include "bugreport/bug_report_window.h"
#include "bugreport/midi_out.h"
#include "bugreport/tune_player.h"
#include "settings/settings.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

struct Son {
  int Frequence = 0;
  std::vector<double> Echantillons;  // channels mixed
};

uint32_t Lit32(const QByteArray& b, qsizetype i) {
  uint32_t v;
  std::memcpy(&v, b.constData() + i, 4);
  return v;
}

// A 16-bit PCM WAV file; an empty sound when it is not one.
Son LitWav(const QString& chemin) {
  QFile f(chemin);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray b = f.readAll();
  if (b.size() < 12 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return {};
  Son son;
  int canaux = 0;
  int bits = 0;
  for (qsizetype i = 12; i + 8 <= b.size();) {
    const QByteArray nom = b.mid(i, 4);
    const qsizetype taille = std::min<qsizetype>(Lit32(b, i + 4), b.size() - i - 8);
    if (nom == "fmt ") {
      canaux = static_cast<uint8_t>(b[i + 10]);
      son.Frequence = static_cast<int>(Lit32(b, i + 12));
      bits = static_cast<uint8_t>(b[i + 22]);
    } else if (nom == "data" && canaux > 0 && bits == 16) {
      const auto* e = reinterpret_cast<const int16_t*>(b.constData() + i + 8);
      for (qsizetype n = 0; n + canaux <= taille / 2; n += canaux) {
        double somme = 0;
        for (int c = 0; c < canaux; ++c) somme += e[n + c];
        son.Echantillons.push_back(somme / canaux / 32768.0);
      }
    }
    i += 8 + taille + (taille & 1);
  }
  return son;
}

double Frequence(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// The note whose frequency holds the most energy in the frame (Goertzel on a
// Hann window), among MIDI notes 40 to 100.
int NoteDominante(const std::vector<double>& s, size_t debut, size_t longueur, int frequence) {
  int meilleure = -1;
  double plus_forte = 0;
  for (int note = 40; note <= 100; ++note) {
    const double w = 2 * std::numbers::pi * Frequence(note) / frequence;
    const double k = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t n = 0; n < longueur; ++n) {
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * n / (longueur - 1));
      const double s0 = s[debut + n] * hann + k * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    const double puissance = s1 * s1 + s2 * s2 - k * s1 * s2;
    if (puissance > plus_forte) {
      plus_forte = puissance;
      meilleure = note;
    }
  }
  return meilleure;
}

// The notes heard, in order: the dominant note of each frame loud enough,
// kept when it lasts three frames (a note, not the moment between two).
std::vector<int> NotesEntendues(const Son& son) {
  const size_t fenetre = 4096, pas = 1024;
  std::vector<double> energies;
  for (size_t d = 0; d + fenetre <= son.Echantillons.size(); d += pas) {
    double e = 0;
    for (size_t n = d; n < d + fenetre; ++n) e += son.Echantillons[n] * son.Echantillons[n];
    energies.push_back(e);
  }
  const double maximum = energies.empty() ? 0 : *std::max_element(energies.begin(), energies.end());
  std::vector<int> notes;
  int courante = -1, duree = 0;
  for (size_t i = 0; i < energies.size(); ++i) {
    const int note = energies[i] > maximum * 0.01
                         ? NoteDominante(son.Echantillons, i * pas, fenetre, son.Frequence)
                         : -1;
    duree = note == courante ? duree + 1 : 1;
    courante = note;
    if (duree == 3 && note >= 0 && (notes.empty() || notes.back() != note)) notes.push_back(note);
  }
  return notes;
}

TEST(FluidSynthTest, TheWindowsFirstNotesSoundAtThePitchesOfTheTune) {
  test::AssureApplication();
  test::ScopedConfigDir config;
  test::ScriptedDialogs dialogues;
  ReinitialiseParametres();
  ResetTunePlayer();
  const std::string police = FindGeneralMidiSoundFont();
  ASSERT_FALSE(police.empty()) << "scripts/setup installs timgm6mb-soundfont";

  test::ScopedTempDir dossier;
  const std::string wav = dossier.path() + "/tune.wav";
  std::vector<MidiBackEnd> precedents = InstallMidiBackEnds({FluidSynthBackEnd({police, {"file"}, wav})});
  // The ocarina: nearly a pure tone, so the spectrum's peak is the note
  // itself (a harpsichord's or a flute's is often an octave above).
  Instrument = 79;
  {
    TfBugReport f;
    f.show();
    ASSERT_TRUE(MidiOK()) << TheMidiMapper().why();
    ASSERT_TRUE(f.Exorciste->isActive());
    // The third note is played at the third tick; it sounds for 500 ms.
    ASSERT_TRUE(QTest::qWaitFor([] { return Pas == 4; }, 20000));
    QTest::qWait(400);
    f.hide();  // closes the output: FluidSynth finishes the file
  }
  InstallMidiBackEnds(std::move(precedents));

  const Son son = LitWav(QString::fromStdString(wav));
  ASSERT_GT(son.Frequence, 0) << "a 16-bit WAV file";
  const std::vector<int> notes = NotesEntendues(son);
  ASSERT_GE(notes.size(), 3u);
  EXPECT_EQ(std::vector<int>(notes.begin(), notes.begin() + 3),
            (std::vector<int>{kNotes[1], kNotes[2], kNotes[3]}));
  ResetTunePlayer();
}

}  // namespace
}  // namespace quillmap
