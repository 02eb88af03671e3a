// The private profile ("INI") file over any bytes. Properties, for a section,
// a key and a value the input gives:
// - the value written reads back as the profile functions read any value
//   (without its surrounding blanks, nor the quotes of a matching pair);
// - writing it again leaves the file byte for byte as it is;
// - every other entry reads as it read before the write.
// Names that the file's syntax cannot hold (line breaks, a "=" in a key, a
// key that would begin with ";" or "[", a blank name) are not written.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/encoding.h"
#include "platform/profile_file.h"

namespace quillmap::fuzz {
namespace {

constexpr std::string_view kBlancs = " \t\r\v\f";

std::string Rogne(std::string_view s) {
  size_t d = s.find_first_not_of(kBlancs);
  if (d == std::string_view::npos) return {};
  return std::string(s.substr(d, s.find_last_not_of(kBlancs) + 1 - d));
}

// How the profile functions read a value that was written as v.
std::string Lu(const std::string& v) {
  std::string r = Rogne(v);
  if (r.size() >= 2 && (r.front() == '"' || r.front() == '\'') && r.back() == r.front()) r = r.substr(1, r.size() - 2);
  return r;
}

bool NomEcrivable(const std::string& nom, bool cle) {
  const std::string r = Rogne(nom);
  if (r.empty() || nom.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  if (cle) return r.find('=') == std::string::npos && r[0] != ';' && r[0] != '[';
  return true;
}

bool MemeNom(const std::string& a, const std::string& b) { return EgauxSansCasse(Rogne(a), Rogne(b)); }

}  // namespace
}  // namespace quillmap::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillmap;
  using namespace quillmap::fuzz;
  static DossierDeTravail dossier;
  FuzzedDataProvider fdp(data, size);
  const std::string section = fdp.ConsumeRandomLengthString(24);
  const std::string cle = fdp.ConsumeRandomLengthString(24);
  const std::string valeur = fdp.ConsumeRandomLengthString(48);
  // Another entry, whose value must not change.
  const std::string autre_section = fdp.ConsumeRandomLengthString(24);
  const std::string autre_cle = fdp.ConsumeRandomLengthString(24);
  const std::string fichier = fdp.ConsumeRemainingBytesAsString();
  if (!NomEcrivable(section, false) || !NomEcrivable(cle, true) || valeur.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    return 0;
  }
  const std::string chemin = dossier.Chemin() + "/profile.ini";
  dossier.Ecrit("profile.ini", fichier);
  TIniFile ini(chemin);
  const bool meme_entree = MemeNom(section, autre_section) && MemeNom(cle, autre_cle);
  const std::string autre_avant = ini.ReadString(autre_section, autre_cle, "<absent>");

  ini.WriteString(section, cle, valeur);
  const std::string apres = LitTout(chemin);
  const std::string detail = "[" + Visible(section) + "] " + Visible(cle) + " = '" + Visible(valeur) +
                             "' in:\n" + Visible(fichier) + "\ngives:\n" + Visible(apres);
  const std::string lu = ini.ReadString(section, cle, "<absent>");
  if (lu != Lu(valeur)) Echec("a written value reads back", "read '" + Visible(lu) + "' for " + detail);
  ini.WriteString(section, cle, valeur);
  if (LitTout(chemin) != apres) Echec("writing the same value again changes nothing", detail + "\nthen:\n" + Visible(LitTout(chemin)));
  if (!meme_entree && ini.ReadString(autre_section, autre_cle, "<absent>") != autre_avant) {
    Echec("the other entries stay", "[" + Visible(autre_section) + "] " + Visible(autre_cle) + " read '" +
                                        Visible(autre_avant) + "', now '" +
                                        Visible(ini.ReadString(autre_section, autre_cle, "<absent>")) + "' after " + detail);
  }
  return 0;
}
