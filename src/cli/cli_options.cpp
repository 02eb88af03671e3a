#include "cli/cli_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "settings/directive_options.h"
#include "settings/settings.h"

namespace quillmap {

const char* const kUsage =
    "Usage: quillmap-cli list FILE [-L DIR]... [-B NAME]... [DIRECTIVES] [--config DIR] [--verbose]\n"
    "       quillmap-cli draw FILE -o OUT [--json] [--width PX] [-L DIR]... [-B NAME]... [DIRECTIVES] [--config DIR]\n"
    "       quillmap-cli doc FILE [-o OUT] [--word95|--word97] [-L DIR]... [-B NAME]... [DIRECTIVES] [--config DIR]\n"
    "       quillmap-cli cycles FILE [--json] [--fail-on interface|any|none] [-L DIR]... [-B NAME]... [DIRECTIVES] [--config DIR]\n"
    "       quillmap-cli path FILE FROM TO [--json] [-L DIR]... [-B NAME]... [DIRECTIVES] [--config DIR]\n"
    "       quillmap-cli users FILE NAME [--transitive] [--json] [-L DIR]... [-B NAME]... [DIRECTIVES] [--config DIR]\n"
    "       quillmap-cli export FILE --format dot|graphml|csv [-o OUT] [-L DIR]... [-B NAME]... [DIRECTIVES] [--config DIR]\n"
    "       quillmap-cli --help | --version\n"
    "DIRECTIVES: [--target T] [-D NAME]... [-U NAME]... [-I DIR]... | --all-branches\n"
    "           [--unit-scope NAME]... [--unit-alias OLD=NEW]...\n"
    "Every command that loads FILE also takes [--max-units N] [--max-locations N],\n"
    "and, when FILE is a project file, [--build-mode NAME] (.lpi) or\n"
    "[--configuration NAME] [--platform Win32|Win64] (.dproj).\n"
    "\n"
    "Maps the unit dependencies of a Delphi / Object Pascal project.\n"
    "\n"
    "Commands:\n"
    "  list FILE           load the project (.dpr, .lpr, or the project file .lpi,\n"
    "                      .dproj) or unit (.pas) FILE, follow its uses clauses and\n"
    "                      print the sorted unit table as JSON\n"
    "  draw FILE -o OUT    load as list does, lay out and draw the diagram, and write\n"
    "                      it to OUT: .emf, .svg, .png or .pdf, by its extension\n"
    "  doc FILE            load as list does and have the word processor (LibreOffice\n"
    "                      Writer) write the project's documentation book: the\n"
    "                      diagram, one chapter per unit with its source, a table of\n"
    "                      contents; OUT's extension chooses Word 97 (.doc), .odt or\n"
    "                      .pdf (default: the project's name with .DOC beside it)\n"
    "  cycles FILE         the unit cycles: first each group of units tied by\n"
    "                      interface uses alone (the compiler refuses them), one line\n"
    "                      'interface: A -> B -> A'; then each group tied by uses of\n"
    "                      any kind, one line 'cycle: A -> B -> A'. A line shows one\n"
    "                      shortest cycle through the group's first unit in table\n"
    "                      order. Nothing is printed when there is no cycle\n"
    "  path FILE FROM TO   one shortest chain of uses from unit FROM to unit TO, one\n"
    "                      use a line 'A -> B (interface)'; from a unit to itself, a\n"
    "                      shortest cycle through it\n"
    "  users FILE NAME     the units whose uses clauses name unit NAME, one line\n"
    "                      'UNIT KIND' (interface or implementation)\n"
    "  export FILE         the uses graph for other tools, on stdout or in OUT: DOT\n"
    "                      (Graphviz), GraphML (networkx, yEd, Gephi) or CSV\n"
    "\n"
    "Unit names are compared as Pascal compares them, without regard to case.\n"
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
    "  -o, --output OUT    (doc) the book to write\n"
    "      --word95        (doc) build it with the Word 95 statements\n"
    "      --word97        (doc) build it with the Word 97 object model (the\n"
    "                      default is the setting MSWord95)\n"
    "      --width PX      (draw) width of a PNG in pixels (default: the diagram's\n"
    "                      own size, at most 16 megapixels)\n"
    "      --json          (cycles, path, users) print the answer as JSON\n"
    "      --fail-on KIND  (cycles) exit with status 3 when a cycle of that kind\n"
    "                      exists: interface (the default), any, or none (never)\n"
    "      --transitive    (users) every unit whose uses reach NAME, directly or\n"
    "                      not, one line 'UNIT DISTANCE' (the fewest uses), nearest\n"
    "                      first\n"
    "      --format FORMAT (export) dot, graphml or csv; may be left out when OUT's\n"
    "                      extension is .dot, .gv, .graphml or .csv\n"
    "  -o, --output OUT    (export) the file to write (default: stdout)\n"
    "      --max-units N   load at most N units, the project's own file included\n"
    "                      (1 to 65000; default: the setting \"Maximum units\" of\n"
    "                      Options/Locations, 1000 unless changed)\n"
    "      --max-locations N\n"
    "                      take at most N locations, the current directory\n"
    "                      included (1 to 9999; default: the setting \"Maximum\n"
    "                      locations\", 99 unless changed)\n"
    "  -v, --verbose       report the stages of the load on stderr\n"
    "  -h, --help          show this help\n"
    "      --version       show the version\n"
    "\n"
    "Directives: with any of these, the conditional directives are evaluated\n"
    "({$IFDEF}, {$IF}, {$DEFINE}...) and include files ({$I name}) are read, as the\n"
    "compiler does; without them (and without stored ones), every branch is read\n"
    "and include files are not followed.\n"
    "      --target T      the symbols the compiler defines itself: delphi-win32,\n"
    "                      delphi-win64, fpc-linux-x64, fpc-win64\n"
    "  -D, --define NAME   define a symbol (NAME;NAME... for several; a switch such\n"
    "                      as R+ for {$IFOPT R+}); may be repeated\n"
    "  -U, --undefine NAME undefine a symbol, the target's or -D's; may be repeated\n"
    "  -I, --include DIR   search DIR for include files, after the including file's\n"
    "                      own folder; may be repeated\n"
    "      --all-branches  read every branch and no include file, whatever the\n"
    "                      stored settings say\n"
    "\n"
    "Project files: a Lazarus .lpi or a Delphi .dproj opened as FILE loads its main\n"
    "source with its settings for this run: its unit folders are searched first, in\n"
    "the compiler's order (for Lazarus the project's, its packages', then fpc.cfg's),\n"
    "then -L's and the stored locations; its include folders come before -I's; its\n"
    "target and symbols are the directive options (evaluated when it gives a\n"
    "target), -D, -U and --target applying on top; its unit scope names and\n"
    "aliases come before --unit-scope's and --unit-alias's. What cannot be used in\n"
    "it is one warning each (file:line, element, value); list's JSON tells all\n"
    "under \"project\".\n"
    "      --build-mode NAME  (.lpi) the build mode (default: the active one)\n"
    "      --configuration NAME  (.dproj) the configuration (default: the\n"
    "                      project's, such as Debug); not --config, the settings\n"
    "      --platform P    (.dproj) Win32 or Win64 (default: the project's)\n"
    "\n"
    "Unit names: a target chooses its compiler's search (Free Pascal: NAME.pp\n"
    "before NAME.pas in each folder, include files also in the project's folder;\n"
    "both: a unit found only compiled, .ppu or .dcu, joins the basic units).\n"
    "      --unit-scope NAME  a unit scope name (Delphi's -NS, Free Pascal's -FN):\n"
    "                      a unit not found as written is looked for as\n"
    "                      NAME.UNIT, the scope names in the order given\n"
    "                      (NAME;NAME... for several); may be repeated\n"
    "      --unit-alias OLD=NEW  a unit alias (Delphi's -A): a uses clause's OLD\n"
    "                      means unit NEW (OLD=NEW;OLD=NEW... for several); may\n"
    "                      be repeated\n"
    "\n"
    "The settings are read, never written. Exit status: 0 done, 1 error (path: no\n"
    "chain; path, users: a name that is not a unit of the table), 2 wrong usage,\n"
    "3 (cycles) a cycle of the kind --fail-on names, 4 incomplete: the load met\n"
    "the limit of units or locations, the output lacks what it left out (told on\n"
    "stderr; list and draw --json name it all under \"incomplete\").\n";

namespace {

// A unit's name: identifiers joined by dots ("Vcl", "System.Win").
bool EstNomDUnite(const std::string& nom) {
  if (nom.empty() || nom.front() == '.' || nom.back() == '.' || nom.find("..") != std::string::npos) return false;
  for (size_t debut = 0; debut < nom.size();) {
    const size_t point = std::min(nom.find('.', debut), nom.size());
    if (!EstNomDeSymbole(nom.substr(debut, point - debut))) return false;
    debut = point + 1;
  }
  return true;
}

bool Est(const std::string& a, const char* court, const char* longue) {
  return (court && a == court) || a == longue;
}

// A compiler's way of writing a value against its option: "-DDEBUG",
// "-Iinc". The value, or empty.
std::string Colle(const std::string& a, char lettre) {
  return a.size() > 2 && a[0] == '-' && a[1] == lettre ? a.substr(2) : std::string();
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

// A limit of the command line, within the bounds of its setting.
int Limite(const std::string& option, const std::string& v, const TBornes& bornes) {
  char* fin = nullptr;
  errno = 0;
  long l = std::strtol(v.c_str(), &fin, 10);
  if (v.empty() || *fin != '\0' || errno != 0 || l < bornes.Min || l > bornes.Max) {
    throw UsageError{option + " needs a number from " + std::to_string(bornes.Min) + " to " +
                     std::to_string(bornes.Max) + ", not '" + v + "'"};
  }
  return int(l);
}

void VerifieDirectives(const CliOptions& o) {
  const bool donnees = !o.cible.empty() || !o.definis.empty() || !o.indefinis.empty() || !o.inclusions.empty();
  if (o.toutes_branches && donnees) {
    throw UsageError{"--all-branches excludes --target, -D, -U and -I"};
  }
  TOptionsDirectives d;
  d.Cible = o.cible;
  d.Definis = o.definis;
  d.Indefinis = o.indefinis;
  const std::string erreur = VerifieOptionsDirectives(d);
  if (!erreur.empty()) throw UsageError{erreur};
}

}  // namespace

std::string FormatDocument(const std::string& sortie) {
  std::string ext;
  size_t point = sortie.rfind('.');
  if (point != std::string::npos && sortie.find('/', point) == std::string::npos) ext = sortie.substr(point);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".doc" || ext == ".odt" || ext == ".pdf") return ext;
  throw UsageError{"doc: cannot tell the format of '" + sortie + "': use .doc, .odt or .pdf"};
}

namespace {

struct Commande {
  const char* nom;
  CliOptions::Action action;
  // The names that follow FILE, for the usage errors.
  std::vector<const char*> unites;
};

const Commande kCommandes[] = {
    {"list", CliOptions::Action::Liste, {}},
    {"draw", CliOptions::Action::Dessin, {}},
    {"doc", CliOptions::Action::Documentation, {}},
    {"cycles", CliOptions::Action::Cycles, {}},
    {"path", CliOptions::Action::Chemin, {"FROM", "TO"}},
    {"users", CliOptions::Action::Utilisateurs, {"NAME"}},
    {"export", CliOptions::Action::Export, {}},
};

std::optional<CliOptions::Graphe> GrapheDe(std::string nom, bool extension) {
  for (char& c : nom) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (nom == (extension ? ".dot" : "dot") || (extension && nom == ".gv")) return CliOptions::Graphe::Dot;
  if (nom == (extension ? ".graphml" : "graphml")) return CliOptions::Graphe::Graphml;
  if (nom == (extension ? ".csv" : "csv")) return CliOptions::Graphe::Csv;
  return std::nullopt;
}

std::string Extension(const std::string& sortie) {
  size_t point = sortie.rfind('.');
  if (point == std::string::npos || sortie.find('/', point) != std::string::npos) return {};
  return sortie.substr(point);
}

}  // namespace

CliOptions ParseCli(const std::vector<std::string>& args) {
  CliOptions o;
  if (args.empty()) throw UsageError{"no command given"};
  size_t i = 0;
  const std::string& nom_commande = args[i++];
  if (Est(nom_commande, "-h", "--help")) return o;
  if (nom_commande == "--version") {
    o.action = CliOptions::Action::Version;
    return o;
  }
  const Commande* commande = nullptr;
  for (const Commande& c : kCommandes) {
    if (nom_commande == c.nom) commande = &c;
  }
  if (commande == nullptr) throw UsageError{"unknown command '" + nom_commande + "'"};
  o.action = commande->action;
  using A = CliOptions::Action;
  const bool dessin = o.action == A::Dessin;
  const bool doc = o.action == A::Documentation;
  const bool cycles = o.action == A::Cycles;
  const bool exporte = o.action == A::Export;
  const bool json = dessin || cycles || o.action == A::Chemin || o.action == A::Utilisateurs;
  auto valeur = [&](const std::string& option) -> std::string {
    if (i >= args.size()) throw UsageError{"option '" + option + "' needs a value"};
    return args[i++];
  };
  std::optional<CliOptions::Graphe> format;
  std::vector<std::string> positionnels;
  auto valeurOuColle = [&](const std::string& option, char lettre) {
    std::string colle = Colle(option, lettre);
    return colle.empty() ? valeur(option) : colle;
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
      } else if (a == "--target") {
        o.cible = valeur(a);
      } else if (Est(a, "-D", "--define") || !Colle(a, 'D').empty()) {
        for (std::string& nom : DecoupeListe(valeurOuColle(a, 'D'))) o.definis.push_back(std::move(nom));
      } else if (Est(a, "-U", "--undefine") || !Colle(a, 'U').empty()) {
        for (std::string& nom : DecoupeListe(valeurOuColle(a, 'U'))) o.indefinis.push_back(std::move(nom));
      } else if (Est(a, "-I", "--include") || !Colle(a, 'I').empty()) {
        o.inclusions.push_back(valeurOuColle(a, 'I'));
      } else if (a == "--unit-scope") {
        for (std::string& nom : DecoupeListe(valeur(a))) {
          if (!EstNomDUnite(nom)) throw UsageError{"--unit-scope: '" + nom + "' is not a unit scope name"};
          o.portees.push_back(std::move(nom));
        }
      } else if (a == "--unit-alias") {
        for (const std::string& alias : DecoupeListe(valeur(a))) {
          const size_t egal = alias.find('=');
          const std::string ecrit = egal == std::string::npos ? alias : alias.substr(0, egal);
          const std::string voulu = egal == std::string::npos ? std::string() : alias.substr(egal + 1);
          if (!EstNomDUnite(ecrit) || !EstNomDUnite(voulu)) {
            throw UsageError{"--unit-alias: '" + alias + "' is not OLD=NEW (two unit names)"};
          }
          o.alias.emplace_back(ecrit, voulu);
        }
      } else if (a == "--all-branches") {
        o.toutes_branches = true;
      } else if (a == "--max-units") {
        o.max_unites = Limite(a, valeur(a), kBornesUnites);
      } else if (a == "--max-locations") {
        o.max_localisations = Limite(a, valeur(a), kBornesLocalisations);
      } else if (a == "--build-mode") {
        o.mode_compilation = valeur(a);
      } else if (a == "--configuration") {
        o.configuration = valeur(a);
      } else if (a == "--platform") {
        o.plateforme = valeur(a);
        if (o.plateforme != "Win32" && o.plateforme != "Win64") {
          throw UsageError{"--platform takes Win32 or Win64, not '" + o.plateforme + "'"};
        }
      } else if (a == "--config") {
        o.config = valeur(a);
      } else if (Est(a, "-v", "--verbose")) {
        o.verbeux = true;
      } else if ((dessin || doc || exporte) && Est(a, "-o", "--output")) {
        o.sortie = valeur(a);
      } else if (doc && (a == "--word95" || a == "--word97")) {
        const auto edition = a == "--word95" ? CliOptions::Edition::Word95 : CliOptions::Edition::Word97;
        if (o.edition != CliOptions::Edition::Reglage && o.edition != edition) {
          throw UsageError{"doc: --word95 and --word97 exclude each other"};
        }
        o.edition = edition;
      } else if (json && a == "--json") {
        o.json = true;
      } else if (dessin && a == "--width") {
        std::string v = valeur(a);
        char* fin = nullptr;
        long l = std::strtol(v.c_str(), &fin, 10);
        if (v.empty() || *fin != '\0' || l < 1 || l > 100000) {
          throw UsageError{"--width needs a number of pixels from 1 to 100000, not '" + v + "'"};
        }
        o.largeur_png = int(l);
      } else if (cycles && a == "--fail-on") {
        std::string v = valeur(a);
        if (v == "interface") {
          o.echec = CliOptions::Echec::Interface;
        } else if (v == "any") {
          o.echec = CliOptions::Echec::Tous;
        } else if (v == "none") {
          o.echec = CliOptions::Echec::Aucun;
        } else {
          throw UsageError{"cycles: --fail-on takes interface, any or none, not '" + v + "'"};
        }
      } else if (o.action == A::Utilisateurs && a == "--transitive") {
        o.transitif = true;
      } else if (exporte && a == "--format") {
        std::string v = valeur(a);
        format = GrapheDe(v, false);
        if (!format) throw UsageError{"export: unknown format '" + v + "': use dot, graphml or csv"};
      } else {
        throw UsageError{"unknown option '" + a + "'"};
      }
    } else if (positionnels.size() < 1 + commande->unites.size()) {
      positionnels.push_back(a);
    } else {
      throw UsageError{"unexpected argument '" + a + "'"};
    }
  }
  if (positionnels.empty()) throw UsageError{nom_commande + ": no FILE given"};
  if (positionnels.size() < 1 + commande->unites.size()) {
    std::string manque;
    for (size_t k = positionnels.size() - 1; k < commande->unites.size(); ++k) {
      manque += (manque.empty() ? "" : " and ") + std::string(commande->unites[k]);
    }
    throw UsageError{nom_commande + ": no " + manque + " given"};
  }
  o.fichier = positionnels[0];
  o.unites.assign(positionnels.begin() + 1, positionnels.end());
  VerifieDirectives(o);
  if (dessin) {
    if (o.sortie.empty()) throw UsageError{"draw: no output file given (-o OUT)"};
    o.format = FormatDe(o.sortie);
  }
  if (doc && !o.sortie.empty()) FormatDocument(o.sortie);
  if (exporte) {
    if (!format && !o.sortie.empty()) format = GrapheDe(Extension(o.sortie), true);
    if (!format) throw UsageError{"export: no format given (--format dot, graphml or csv)"};
    o.graphe = *format;
  }
  return o;
}

}  // namespace quillmap
