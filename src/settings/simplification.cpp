#include "settings/simplification.h"

#include "settings/settings.h"

namespace quillmap {

namespace {

constexpr const char* kSection = "Aeration";

}  // namespace

TOptionsAeration& OptionsAeration() {
  static TOptionsAeration options;
  return options;
}

void ChargeOptionsAeration() {
  TOptionsAeration& o = OptionsAeration();
  o = TOptionsAeration{};
  if (RegIniFile* r = Registre()) {
    o.cbAmont = r->ReadBool(kSection, "Amont", true);
    o.cbAval = r->ReadBool(kSection, "Aval", true);
    o.cbVignette = r->ReadBool(kSection, "Vignette", true);
    o.cbDoc = r->ReadBool(kSection, "Doc", true);
  }
}

void SauveOptionsAeration() {
  RegIniFile* r = Registre();
  if (!r) return;
  const TOptionsAeration& o = OptionsAeration();
  HiveUpdate lot(RootKey::CurrentUser);
  r->WriteBool(kSection, "Amont", o.cbAmont);
  r->WriteBool(kSection, "Aval", o.cbAval);
  r->WriteBool(kSection, "Vignette", o.cbVignette);
  r->WriteBool(kSection, "Doc", o.cbDoc);
  lot.Commit();
}

}  // namespace quillmap
