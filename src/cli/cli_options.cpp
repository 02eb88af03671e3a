#include "cli/cli_options.h"

namespace quillmap {

const char* const kUsage =
    "Usage: quillmap-cli list FILE [-L DIR]... [-B NAME]... [--config DIR] [--verbose]\n"
    "       quillmap-cli --help | --version\n"
    "\n"
    "Maps the unit dependencies of a Delphi / Object Pascal project.\n"
    "\n"
    "Commands:\n"
    "  list FILE           load the project (.dpr, .lpr) or unit (.pas) FILE, follow\n"
    "                      its uses clauses and print the sorted unit table as JSON\n"
    "\n"
    "Options:\n"
    "  -L, --location DIR  add DIR as a location (searched for units), after the\n"
    "                      stored ones; may be repeated\n"
    "  -B, --basic NAME    treat unit NAME as a basic unit (not analysed); may be\n"
    "                      repeated\n"
    "      --config DIR    read the settings from DIR instead of\n"
    "                      $QUILLMAP_CONFIG_DIR or ~/.config/quillmap\n"
    "  -v, --verbose       report the stages of the load on stderr\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "The settings are read, never written. Exit status: 0 done, 1 error, 2 wrong usage.\n";

namespace {

bool Est(const std::string& a, const char* court, const char* longue) {
  return (court && a == court) || a == longue;
}

}  // namespace

CliOptions ParseCli(const std::vector<std::string>& args) {
  CliOptions o;
  if (args.empty()) throw UsageError{"no command given"};
  size_t i = 0;
  const std::string& commande = args[i++];
  if (Est(commande, "-h", "--help")) return o;
  if (commande == "--version") {
    o.action = CliOptions::Action::Version;
    return o;
  }
  if (commande != "list") throw UsageError{"unknown command '" + commande + "'"};
  o.action = CliOptions::Action::Liste;
  auto valeur = [&](const std::string& option) -> std::string {
    if (i >= args.size()) throw UsageError{"option '" + option + "' needs a value"};
    return args[i++];
  };
  bool options_finies = false;
  while (i < args.size()) {
    std::string a = args[i++];
    if (!options_finies && a.size() > 1 && a[0] == '-') {
      if (a == "--") {
        options_finies = true;
      } else if (Est(a, "-h", "--help")) {
        o.action = CliOptions::Action::Aide;
        return o;
      } else if (Est(a, "-L", "--location")) {
        o.localisations.push_back(valeur(a));
      } else if (Est(a, "-B", "--basic")) {
        o.unites_de_base.push_back(valeur(a));
      } else if (a == "--config") {
        o.config = valeur(a);
      } else if (Est(a, "-v", "--verbose")) {
        o.verbeux = true;
      } else {
        throw UsageError{"unknown option '" + a + "'"};
      }
    } else if (o.fichier.empty()) {
      o.fichier = a;
    } else {
      throw UsageError{"unexpected argument '" + a + "'"};
    }
  }
  if (o.fichier.empty()) throw UsageError{"list: no FILE given"};
  return o;
}

}  // namespace quillmap
