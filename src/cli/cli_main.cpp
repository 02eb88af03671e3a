#include "cli/cli_main.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/doc_command.h"
#include "cli/graph_commands.h"
#include "cli/list_command.h"
#include "model/project_load.h"
#include "platform/errors.h"

namespace quillmap {

namespace {

constexpr const char* kProgrammeRendu = "quillmap-render";

std::string ProgrammeCourant() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : p.string();
}

// Replaces this process by quillmap-render with the same arguments; returns
// only when no copy of it could be started.
int DelegueAuRendu(char** argv) {
  const std::string programme = ProgrammeCourant();
  std::vector<std::string> essais = programme.empty() ? std::vector<std::string>{} : EmplacementsRendu(programme);
  std::string raison = programme.empty() ? "the running program's own path is unknown" : "not found";
  for (const std::string& chemin : essais) {
    if (access(chemin.c_str(), X_OK) != 0) continue;
    std::cout.flush();
    std::cerr.flush();
    execv(chemin.c_str(), argv);
    raison = chemin + ": " + std::strerror(errno);
  }
  std::cerr << "quillmap-cli: PNG and PDF output and the book need " << kProgrammeRendu << ", installed with quillmap-cli ("
            << raison << ")";
  if (!essais.empty()) {
    std::cerr << "; looked for";
    for (const std::string& chemin : essais) std::cerr << ' ' << chemin;
  }
  std::cerr << '\n';
  return 1;
}

}  // namespace

std::vector<std::string> EmplacementsRendu(const std::string& programme) {
  const std::filesystem::path dossier = std::filesystem::path(programme).parent_path();
  return {(dossier / kProgrammeRendu).string(),
          (dossier.parent_path() / "libexec" / "quillmap" / kProgrammeRendu).string()};
}

int CliMain(int argc, char** argv, RasterOutput* raster) {
  std::vector<std::string> args(argv + 1, argv + argc);
  CliOptions options;
  try {
    options = ParseCli(args);
  } catch (const UsageError& e) {
    std::cerr << "quillmap-cli: " << e.message << "\nTry 'quillmap-cli --help'.\n";
    return 2;
  }
  switch (options.action) {
    case CliOptions::Action::Aide:
      std::cout << kUsage;
      return 0;
    case CliOptions::Action::Version:
      std::cout << "quillmap-cli 0.1\n";
      return 0;
    case CliOptions::Action::Liste:
    case CliOptions::Action::Dessin:
    case CliOptions::Action::Documentation:
    case CliOptions::Action::Cycles:
    case CliOptions::Action::Chemin:
    case CliOptions::Action::Utilisateurs:
    case CliOptions::Action::Export:
      break;
  }
  // The word processor's servers live in quillmap-render too.
  const bool rendu = SortieRaster(options) || options.action == CliOptions::Action::Documentation;
  if (rendu && raster == nullptr) return DelegueAuRendu(argv);
  try {
    const bool terminal = isatty(STDERR_FILENO);
    int code = 0;
    switch (options.action) {
      case CliOptions::Action::Dessin:
        code = ExecuteDessin(options, std::cout, std::cerr, terminal, raster);
        break;
      case CliOptions::Action::Documentation:
        code = ExecuteDocumentation(options, std::cout, std::cerr, terminal);
        break;
      case CliOptions::Action::Cycles:
        code = ExecuteCycles(options, std::cout, std::cerr, terminal);
        break;
      case CliOptions::Action::Chemin:
        code = ExecuteChemin(options, std::cout, std::cerr, terminal);
        break;
      case CliOptions::Action::Utilisateurs:
        code = ExecuteUtilisateurs(options, std::cout, std::cerr, terminal);
        break;
      case CliOptions::Action::Export:
        code = ExecuteExport(options, std::cout, std::cerr, terminal);
        break;
      default:
        code = ExecuteListe(options, std::cout, std::cerr, terminal);
        break;
    }
    // Done, on a table that lacks what the limits left out. An error, or a
    // cycle found (it is there whatever is missing), says more.
    return code == 0 && !Omissions().Complet() ? kSortieIncomplete : code;
  } catch (const FatalError&) {
    return 1;  // the hooks have shown it
  } catch (const std::exception& e) {
    std::cerr << "quillmap-cli: " << e.what() << '\n';
    return 1;
  }
}

}  // namespace quillmap
