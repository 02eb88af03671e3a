/*
 * Gives the harnesses a private scratch folder, whole-file reading and failure reports that end in
 * abort, with raw bytes made printable by Visible.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace quillmap::fuzz {

DossierDeTravail::DossierDeTravail() {
  std::error_code ec;
  const char* tmp = std::getenv("TMPDIR");
  // A writable /dev/shm wins even when TMPDIR is set; an empty TMPDIR counts as unset.
  std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (tmp && *tmp ? tmp : "/tmp");
  std::string modele = base + "/quillmap-fuzz-XXXXXX";
  // mkdtemp fills in the X's in place, so chemin_ is taken from modele afterwards.
  if (!::mkdtemp(modele.data())) throw std::runtime_error("mkdtemp failed in " + base);
  chemin_ = modele;
}

DossierDeTravail::~DossierDeTravail() {
  std::error_code ec;
  fs::remove_all(chemin_, ec);
}

void DossierDeTravail::Vide() const {
  std::error_code ec;
  // Removes the entries but keeps the folder, so chemin_ stays valid for the next Ecrit.
  for (const auto& e : fs::directory_iterator(chemin_, ec)) fs::remove_all(e.path(), ec);
}

void DossierDeTravail::Ecrit(const std::string& relatif, const std::string& contenu) const {
  fs::path p = fs::path(chemin_) / relatif;
  std::error_code ec;
  fs::create_directories(p.parent_path(), ec);
  // The temporary stream closes with this statement, so the content is flushed before the caller
  // reads the file.
  std::ofstream(p, std::ios::binary) << contenu;
}

std::string LitTout(const std::string& chemin) {
  std::ifstream in(chemin, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Echec(const std::string& propriete, const std::string& detail) {
  std::fprintf(stderr, "\n*** Property broken: %s\n%s\n", propriete.c_str(), detail.c_str());
  std::fflush(stderr);
  std::abort();
}

std::string Visible(const std::string& octets) {
  std::string out;
  for (unsigned char c : octets) {
    // Backslash is escaped too, keeping the output unambiguous: a newline gives \x0A, a backslash
    // \x5C.
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += char(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace quillmap::fuzz
