#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/draw_command.h"
#include "cli/list_command.h"
#include "platform/errors.h"

int main(int argc, char** argv) {
  using namespace quillmap;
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
      break;
  }
  try {
    const bool terminal = isatty(STDERR_FILENO);
    if (options.action == CliOptions::Action::Dessin) return ExecuteDessin(options, std::cout, std::cerr, terminal);
    return ExecuteListe(options, std::cout, std::cerr, terminal);
  } catch (const FatalError&) {
    return 1;  // the hooks have shown it
  } catch (const std::exception& e) {
    std::cerr << "quillmap-cli: " << e.what() << '\n';
    return 1;
  }
}
