// The tune: the MIDI messages it sends, step by step, through a recording
// back end; how the window starts, stops and resumes it; which sequencer
// port the mapper would choose.

#include <QCheckBox>
#include <QTest>
#include <QTimer>
#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include "bugreport/bug_report_window.h"
#include "bugreport/recording_midi.h"
#include "bugreport/tune_player.h"
#include "settings/settings.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

using test::Message;
using Appels = std::vector<std::string>;

// The tune's position, its instrument and the last MIDI result are globals, so they are reset
// before and after each test; otherwise one test would start in the middle of another's tune.
class TunePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    ReinitialiseParametres();
    ResetTunePlayer();
  }
  void TearDown() override { ResetTunePlayer(); }

  // The calls made since the last look.
  Appels Nouveaux(const test::RecordingMidi& midi) {
    // vus_ counts the calls already returned. It belongs to one list, so a test that uses this
    // helper must keep to a single RecordingMidi.
    Appels nouveaux(midi.Appels->begin() + vus_, midi.Appels->end());
    vus_ = midi.Appels->size();
    return nouveaux;
  }

  // Built before SetUp runs, so the temporary configuration is already in place when the settings
  // are reset.
  test::ScopedConfigDir config_;
  test::ScriptedDialogs dialogues_;
  size_t vus_ = 0;
};

TEST_F(TunePlayerTest, EachStepChangesProgramSilencesTheLastNoteAndPlaysTheNext) {
  test::RecordingMidi midi;
  OuvreMidi();
  EXPECT_TRUE(MidiOK());
  EXPECT_EQ(Nouveaux(midi), (Appels{"open", "reset"}));

  // The first three notes of the tune: E4, G4, C5, on channel 1 with the
  // harpsichord (program 6); each sounds until the next step.
  EXPECT_EQ(PlayStep(), 250);
  // The first step of a pass starts with a reset and has no earlier note to silence. Message(0x90,
  // 64, 64) is note on, channel 1, key 64, velocity 64.
  EXPECT_EQ(Nouveaux(midi), (Appels{"reset", Message(0xC0, 6, 0), Message(0x90, 64, 64)}));
  EXPECT_EQ(PlayStep(), 250);
  // From the second step on, the note off (0x80) names the key of the step before, here 64, ahead
  // of the new note on.
  EXPECT_EQ(Nouveaux(midi), (Appels{Message(0xC0, 6, 0), Message(0x80, 64, 64), Message(0x90, 67, 64)}));
  EXPECT_EQ(PlayStep(), 500);
  EXPECT_EQ(Nouveaux(midi), (Appels{Message(0xC0, 6, 0), Message(0x80, 67, 64), Message(0x90, 72, 64)}));
  // Pas is the step to play next, not the one that is sounding.
  EXPECT_EQ(Pas, 4);

  // Through to the last step, whose long note ends the pass.
  for (int pas = 4; pas <= kPasMelodie; ++pas) PlayStep();
  // The loop's calls are collected together, and only the last one matters here.
  EXPECT_EQ(Nouveaux(midi).back(), Message(0x90, 72, 64));
  EXPECT_EQ(kDurees[kPasMelodie], 2000);
  // Playing the last step already moves on to the next pass: the step goes back to 1 and the
  // instrument from 6 to 7.
  EXPECT_EQ(Pas, 1);
  EXPECT_EQ(Instrument, 7);

  // The next pass: the reset silences the last note; no note off before it.
  PlayStep();
  EXPECT_EQ(Nouveaux(midi), (Appels{"reset", Message(0xC0, 7, 0), Message(0x90, 64, 64)}));

  FermeMidi();
  EXPECT_EQ(Nouveaux(midi), (Appels{"close"}));
  EXPECT_TRUE(MidiOK());
}

TEST_F(TunePlayerTest, TheTuneKeepsToItsShape) {
  // Steps count from 1, so element 0 of the tables is not part of the tune.
  for (int pas = 1; pas <= kPasMelodie; ++pas) {
    SCOPED_TRACE(pas);
    EXPECT_TRUE(kDurees[pas] == 125 || kDurees[pas] == 250 || kDurees[pas] == 500 || kDurees[pas] == 1000 ||
                kDurees[pas] == 2000);
    // A MIDI data byte has seven bits; a higher value would read as a status byte.
    EXPECT_LE(kNotes[pas], 127);
  }
}

TEST_F(TunePlayerTest, TheInstrumentRunsThroughEveryProgramThenWrapsToTheFirst) {
  test::RecordingMidi midi;
  OuvreMidi();
  // 127 is the last program number, so one full pass has to bring the instrument round to 0.
  Instrument = 127;
  for (int pas = 1; pas <= kPasMelodie; ++pas) PlayStep();
  EXPECT_EQ(Instrument, 0);
  // Drops the calls of the whole pass, leaving just the next step's to look at.
  Nouveaux(midi);
  PlayStep();
  // Index 1, because the reset that opens a pass comes first.
  EXPECT_EQ(Nouveaux(midi)[1], Message(0xC0, 0, 0));
}

TEST_F(TunePlayerTest, WithoutAnOutputEveryCallFailsAndIsRecorded) {
  // Nothing has been opened at this point, so the call can only leave an error code behind.
  EnvoieMidi(0x90, 60, 64);
  EXPECT_EQ(DernierResultatMidi, kMidiMauvaiseSortie);
  ResetMidi();
  EXPECT_FALSE(MidiOK());
}

// ---------------------------------------------------------------------------
// In the window

TEST_F(TunePlayerTest, TheWindowPlaysWhileShownAndResumesWhereItStopped) {
  // Declared before the window so that it is destroyed after it: the window's own calls still find
  // this back end.
  test::RecordingMidi midi;
  TfBugReport f;
  f.show();
  // Showing the window opens the output but plays no note; the first one waits for the timer.
  EXPECT_EQ(Nouveaux(midi), (Appels{"open", "reset"}));
  EXPECT_TRUE(f.Exorciste->isActive());
  EXPECT_EQ(f.Exorciste->interval(), 250) << "the first tick comes after 250 ms";
  EXPECT_TRUE(f.cbCouperLeSon->isVisible());

  // The real timer drives the tune.
  ASSERT_TRUE(QTest::qWaitFor([] { return Pas == 3; }, 10000));
  EXPECT_EQ(f.Exorciste->interval(), 250) << "the second note's length";
  // Discards the two notes played so far, so that the next look shows only what hiding does.
  Nouveaux(midi);

  f.hide();
  EXPECT_EQ(Nouveaux(midi), (Appels{"close"}));
  EXPECT_FALSE(f.Exorciste->isActive());

  f.show();
  EXPECT_EQ(Nouveaux(midi), (Appels{"open", "reset"}));
  // Calls the timer's handler directly rather than waiting for the tick.
  f.ExorcisteTimer();
  // No reset this time, since only step 1 sends one. The position survived the hide, and the note
  // off for key 67 is still sent although the output was reopened in between.
  EXPECT_EQ(Nouveaux(midi), (Appels{Message(0xC0, 6, 0), Message(0x80, 67, 64), Message(0x90, 72, 64)}))
      << "the third note, with the same instrument";
  EXPECT_EQ(f.Exorciste->interval(), 500);
}

TEST_F(TunePlayerTest, StopTheMusicStopsItAndKeepsItStoppedAtTheNextShow) {
  test::RecordingMidi midi;
  TfBugReport f;
  f.show();
  f.cbCouperLeSon->click();
  EXPECT_FALSE(f.Exorciste->isActive());
  f.cbCouperLeSon->click();
  EXPECT_TRUE(f.Exorciste->isActive());
  // The third click leaves the box checked, and that state has to outlast the hide and show.
  f.cbCouperLeSon->click();
  f.hide();
  f.show();
  EXPECT_TRUE(f.cbCouperLeSon->isChecked());
  EXPECT_FALSE(f.Exorciste->isActive()) << "the box says the music is stopped";
}

TEST_F(TunePlayerTest, WithoutADeviceTheWindowStaysSilentAndHidesTheBox) {
  struct Cas {
    const char* nom;
    bool disponible, ouvre;
  };
  // Both cases must look alike from the window: the same result code, no timer, no box. The list
  // stays empty because no synthesiser is ever created, so not even "open" is written.
  for (const Cas& c : {Cas{"no synthesiser at all", false, false}, Cas{"one that does not open", true, false}}) {
    SCOPED_TRACE(c.nom);
    test::RecordingMidi midi(c.disponible, c.ouvre);
    TfBugReport f;
    f.show();
    EXPECT_EQ(DernierResultatMidi, kMidiPasDePilote);
    EXPECT_FALSE(f.Exorciste->isActive());
    EXPECT_FALSE(f.cbCouperLeSon->isVisible());
    EXPECT_TRUE(midi.Appels->empty());
    f.hide();
  }
}

TEST_F(TunePlayerTest, TheMapperPlaysThroughTheFirstSequencerPortThatSoundsNotes) {
  // Sending notes to a port takes both rights: to write to it and to subscribe for writing.
  constexpr unsigned kEcrit = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;
  const SequencerPort systeme{0, 1, "System", "Announce", SND_SEQ_PORT_CAP_READ, 0};
  const SequencerPort traversee{14, 0, "Midi Through", "Midi Through Port-0", kEcrit, SND_SEQ_PORT_TYPE_MIDI_GENERIC};
  const SequencerPort lecture{20, 0, "Keyboard", "Keyboard MIDI 1", SND_SEQ_PORT_CAP_READ, SND_SEQ_PORT_TYPE_MIDI_GENERIC};
  const SequencerPort prive{24, 0, "Private", "Port", kEcrit | SND_SEQ_PORT_CAP_NO_EXPORT, 0};
  const SequencerPort nous{129, 0, "Quillmap", "Tune", kEcrit, 0};
  const SequencerPort synth{128, 0, "FLUID Synth (1234)", "Synth input port (1234:0)", kEcrit,
                            SND_SEQ_PORT_TYPE_SYNTHESIZER};
  struct Cas {
    const char* nom;
    std::vector<SequencerPort> ports;
    int attendu;
  };
  // The expected value is an index into the list, not a client number: synth is the sixth entry,
  // hence 5. The ports before it are passed over: two can only be read, one is the through port,
  // one is marked not for export and one has our own client number.
  const Cas cas[] = {
      {"a synthesiser after the ports that do not sound", {systeme, traversee, lecture, prive, nous, synth}, 5},
      {"only ports that do not sound", {systeme, traversee, lecture, prive, nous}, -1},
      {"none", {}, -1},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    // 129 is passed as our own client number, the one that nous carries, so the tune is not sent
    // back to its sender.
    EXPECT_EQ(ChooseSequencerPort(c.ports, 129), c.attendu);
  }
}

}  // namespace
}  // namespace quillmap
