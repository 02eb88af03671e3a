// The registry hive with many values in one key: how parsing it grows with
// its size, and what a write of one value costs once the hive was read.
//
//   hive_bench [--repeat N]
//
// Writes hives of 5000 and 40000 values (a key of the program's settings,
// names and texts of the length the locations have) into QUILLMAP_CONFIG_DIR
// (bench/run points it at a fresh folder), and reports the best of N runs:
//   parse <values>: <ms> ms
//   write <values>: <ms> ms      (one value changed through RegIniFile)

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "bench_common.h"
#include "platform/hive_format.h"
#include "platform/registry.h"

namespace {

std::string Hive(int valeurs) {
  std::string texte = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Brannoch\\Quillmap\\Localisations]\n";
  for (int i = 0; i < valeurs; ++i) {
    texte += "\"Localisation " + std::to_string(i) + "\"=\"/home/user/projects/library/folder" +
             std::to_string(i) + "\"\n";
  }
  return texte + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillmap;
  int repetitions = 5;
  if (argc == 3 && std::string(argv[1]) == "--repeat") repetitions = std::atoi(argv[2]);
  if ((argc != 1 && argc != 3) || repetitions < 1) {
    std::fprintf(stderr, "usage: hive_bench [--repeat N]\n");
    return 2;
  }
  if (!std::getenv("QUILLMAP_CONFIG_DIR")) {
    std::fprintf(stderr, "hive_bench: QUILLMAP_CONFIG_DIR must name a folder of its own\n");
    return 2;
  }
  try {
    for (int valeurs : {5000, 40000}) {
      const std::string texte = Hive(valeurs);
      size_t lues = 0;
      const double parse = bench::Meilleur(repetitions, [&] {
        lues = hive::ParseHive(texte, RootKey::CurrentUser).Find("Software\\Brannoch\\Quillmap\\Localisations")->Values().size();
      });
      if (lues != size_t(valeurs)) throw std::runtime_error("the parse lost values");
      std::ofstream(HivePath(RootKey::CurrentUser), std::ios::binary) << texte;
      RegIniFile reglages(RootKey::CurrentUser, "Software\\Brannoch\\Quillmap");
      reglages.ReadString("Localisations", "Localisation 0", "#");
      int tour = 0;
      const double ecrit = bench::Meilleur(repetitions, [&] {
        reglages.WriteString("Localisations", "Localisation 0", "/elsewhere/" + std::to_string(tour++));
      });
      std::printf("parse %d: %.3f ms\nwrite %d: %.3f ms\n", valeurs, parse, valeurs, ecrit);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hive_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
