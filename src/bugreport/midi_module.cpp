// The system's back ends as the program sees them: each loads the
// synthesisers' module at its first call and then is the module's own.

#include "bugreport/midi_module.h"

#include <functional>
#include <memory>
#include <optional>

#include "platform/module.h"

namespace quillmap {

namespace {

struct BackEndDiffere {
  std::function<MidiBackEnd(const TableMidi&)> fait;
  std::optional<MidiBackEnd> reel;
  std::string erreur;

  // The module's back end; null, with the reason in erreur, without it.
  const MidiBackEnd* Reel() {
    if (!reel) {
      try {
        reel = fait(*static_cast<const TableMidi*>(ChargeModule(kModuleMidi)));
      } catch (const ModuleError& e) {
        erreur = e.what();
        return nullptr;
      }
    }
    return &*reel;
  }
};

MidiBackEnd Differe(const char* nom, std::function<MidiBackEnd(const TableMidi&)> fait) {
  auto b = std::make_shared<BackEndDiffere>();
  b->fait = std::move(fait);
  MidiBackEnd proxy;
  proxy.name = nom;
  // Without its module a back end is still said to be there: opening it
  // then tells why it cannot play.
  proxy.available = [b] {
    const MidiBackEnd* reel = b->Reel();
    return reel == nullptr || reel->available();
  };
  proxy.open = [b](std::string& why) -> std::unique_ptr<MidiSynth> {
    const MidiBackEnd* reel = b->Reel();
    if (reel == nullptr) {
      why = b->erreur;
      return nullptr;
    }
    return reel->open(why);
  };
  return proxy;
}

}  // namespace

MidiBackEnd AlsaSequencerBackEnd() {
  return Differe(kNomSequenceurAlsa, [](const TableMidi& t) { return t.AlsaSequencer(); });
}

MidiBackEnd FluidSynthBackEnd(FluidSynthOptions options) {
  return Differe(kNomFluidSynth, [options](const TableMidi& t) { return t.FluidSynth(options); });
}

std::string SynthesiseursInaccessibles() {
  try {
    ChargeModule(kModuleMidi);
  } catch (const ModuleError& e) {
    return e.what();
  }
  return {};
}

}  // namespace quillmap
