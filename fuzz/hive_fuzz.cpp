// The registry's hive text, parsed from any bytes. Properties:
// - what a parse keeps is written so that the next parse keeps exactly it:
//   parse, write, parse and write again gives the same text;
// - a value written into the parsed hive reads back after a write and a
//   parse: a string as its bytes (up to its trailing zero bytes, where a
//   registry string ends), a number as its number.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.h"
#include "platform/hive_format.h"
#include "platform/registry.h"

namespace quillmap::fuzz {
namespace {

using namespace hive;

bool NomAdmis(const std::string& nom) { return nom.find_first_of(std::string("\r\n\0", 3)) == std::string::npos; }

// What a program reads of a value: Registry::ReadString's rule.
std::optional<std::string> Texte(const HiveValue& v) {
  if (v.kind == ValueKind::Text) return v.text;
  if (v.kind == ValueKind::Raw && StartsWithNoCase(v.text, "hex(1):")) return HexBytes(v.text);
  return std::nullopt;
}

}  // namespace
}  // namespace quillmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmap;
  using namespace quillmap::fuzz;
  using namespace quillmap::hive;
  FuzzedDataProvider fdp(data, size);
  const bool nombre = fdp.ConsumeBool();
  const std::string cle = fdp.ConsumeRandomLengthString(64);
  const std::string nom = fdp.ConsumeRandomLengthString(32);
  const std::string valeur = fdp.ConsumeRandomLengthString(64);
  const uint32_t dword = fdp.ConsumeIntegral<uint32_t>();
  const std::string fichier = fdp.ConsumeRemainingBytesAsString();

  Hive lu = ParseHive(fichier, RootKey::CurrentUser);
  const std::string ecrit = SerialiseHive(lu, RootKey::CurrentUser);
  const std::string reecrit = SerialiseHive(ParseHive(ecrit, RootKey::CurrentUser), RootKey::CurrentUser);
  if (reecrit != ecrit) Echec("parse, write, parse is stable", "written:\n" + Visible(ecrit) + "\nthen:\n" + Visible(reecrit));

  if (!NomAdmis(cle) || !NomAdmis(nom)) return 0;
  HiveValue v;
  v.name = nom;
  if (nombre) {
    v.kind = ValueKind::Dword;
    v.dword = dword;
  } else {
    v.text = valeur;
  }
  lu.Create(NormalisePath(cle)).Set(v);
  const std::string avec = SerialiseHive(lu, RootKey::CurrentUser);
  const Hive relu = ParseHive(avec, RootKey::CurrentUser);
  const HiveKey* k = relu.Find(NormalisePath(cle));
  const HiveValue* r = k ? k->Find(nom) : nullptr;
  const std::string detail = "key '" + Visible(cle) + "', value '" + Visible(nom) + "' in:\n" + Visible(avec);
  if (r == nullptr) Echec("a written value reads back", "absent: " + detail);
  if (nombre) {
    if (r->kind != ValueKind::Dword || r->dword != dword) Echec("a written number reads back", detail);
  } else {
    std::string attendu = valeur;
    while (!attendu.empty() && attendu.back() == '\0') attendu.pop_back();
    if (Texte(*r) != attendu) {
      Echec("a written string reads back", "'" + Visible(Texte(*r).value_or("<none>")) + "' for '" +
                                               Visible(valeur) + "', " + detail);
    }
  }
  return 0;
}
