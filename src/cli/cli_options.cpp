#include "cli/cli_options.h"

#include <cctype>
#include <cstdlib>

namespace quillmap {

const char* const kUsage =
    "Usage: quillmap-cli list FILE [-L DIR]... [-B NAME]... [--config DIR] [--verbose]\n"
    "       quillmap-cli draw FILE -o OUT [--json] [--width PX] [-L DIR]... [-B NAME]... [--config DIR]\n"
    "       quillmap-cli --help | --version\n"
    "\n"
    "Maps the unit dependencies of a Delphi / Object Pascal project.\n"
    "\n"
    "Commands:\n"
    "  list FILE           load the project (.dpr, .lpr) or unit (.pas) FILE, follow\n"
    "                      its uses clauses and print the sorted unit table as JSON\n"
    "  draw FILE -o OUT    load as list does, lay out and draw the diagram, and write\n"
    "                      it to OUT: .emf, .svg, .png or .pdf, by its extension\n"
    "\n"
    "Options:\n"
    "  -L, --location DIR  add DIR as a location (searched for units), after the\n"
    "                      stored ones; may be repeated\n"
    "  -B, --basic NAME    treat unit NAME as a basic unit (not analysed); may be\n"
    "                      repeated\n"
    "      --config DIR    read the settings from DIR instead of\n"
    "                      $QUILLMAP_CONFIG_DIR or ~/.config/quillmap\n"
    "  -o, --output OUT    (draw) the file to write\n"
    "      --json          (draw) print the table and the layout as JSON\n"
    "      --width PX      (draw) width of a PNG in pixels (default: the diagram's\n"
    "                      own size, at most 16 megapixels)\n"
    "  -v, --verbose       report the stages of the load on stderr\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "The settings are read, never written. Exit status: 0 done, 1 error, 2 wrong usage.\n";

namespace {

bool Est(const std::string& a, const char* court, const char* longue) {
  return (court && a == court) || a == longue;
}

CliOptions::Format FormatDe(const std::string& sortie) {
  std::string ext;
  size_t point = sortie.rfind('.');
  if (point != std::string::npos && sortie.find('/', point) == std::string::npos) ext = sortie.substr(point);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".emf") return CliOptions::Format::Emf;
  if (ext == ".svg") return CliOptions::Format::Svg;
  if (ext == ".png") return CliOptions::Format::Png;
  if (ext == ".pdf") return CliOptions::Format::Pdf;
  throw UsageError{"draw: cannot tell the format of '" + sortie + "': use .emf, .svg, .png or .pdf"};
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
  if (commande != "list" && commande != "draw") throw UsageError{"unknown command '" + commande + "'"};
  o.action = commande == "list" ? CliOptions::Action::Liste : CliOptions::Action::Dessin;
  const bool dessin = o.action == CliOptions::Action::Dessin;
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
      } else if (dessin && Est(a, "-o", "--output")) {
        o.sortie = valeur(a);
      } else if (dessin && a == "--json") {
        o.json = true;
      } else if (dessin && a == "--width") {
        std::string v = valeur(a);
        char* fin = nullptr;
        long l = std::strtol(v.c_str(), &fin, 10);
        if (v.empty() || *fin != '\0' || l < 1 || l > 100000) {
          throw UsageError{"--width needs a number of pixels from 1 to 100000, not '" + v + "'"};
        }
        o.largeur_png = int(l);
      } else {
        throw UsageError{"unknown option '" + a + "'"};
      }
    } else if (o.fichier.empty()) {
      o.fichier = a;
    } else {
      throw UsageError{"unexpected argument '" + a + "'"};
    }
  }
  if (o.fichier.empty()) throw UsageError{commande + ": no FILE given"};
  if (dessin) {
    if (o.sortie.empty()) throw UsageError{"draw: no output file given (-o OUT)"};
    o.format = FormatDe(o.sortie);
  }
  return o;
}

}  // namespace quillmap
