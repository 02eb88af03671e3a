#pragma once
// How Lazarus finds its own folder and a package by its name, and the forms
// of its configuration files that every Lazarus reader shares.
//
// A package is found through links: the user's (packagefiles.xml in
// Lazarus' configuration folder, else the one the installation gives as the
// default, each link a name, a .lpk and when it was last used) and the
// global ones (packager/globallinks/NAME-VERSION.lpl in Lazarus' folder, each
// holding the .lpk's path, macros such as $(LazarusDir) included).

#include <string>
#include <string_view>
#include <vector>

#include "project/xml_tree.h"

namespace quillmap {

struct TLienPaquet {
  std::string Nom;                  // the package's name
  std::string Fichier;              // its .lpk, as the link writes it
  std::string Lien;                 // the file the link is in
  std::vector<long> Version;        // a global link's, from its name
  std::string DerniereUtilisation;  // a user's link's LastUsed, as written
};

struct TLiensPaquets {
  std::vector<TLienPaquet> Utilisateur, Globaux;
};

// Lazarus' folder: the one its configuration names (environmentoptions.xml
// in config, else in configSecondaire), else the installed one (where
// lazbuild lies on path, links resolved; else /usr/lib/lazarus/default).
// Empty when there is none. Throws XmlError when a configuration file is not
// well-formed.
std::string TrouveRepertoireLazarus(const std::string& config, const std::string& configSecondaire,
                                    const std::string& path);

// The links of the user (config, else configSecondaire) and of the Lazarus
// folder lazarus (none when it is empty), in the files' order.
TLiensPaquets LitLiensPaquets(const std::string& config, const std::string& configSecondaire,
                              const std::string& lazarus);

// The Value attribute at the end of a path of elements, as the IDE's
// configuration reader gives "path/Value"; nullptr when there is none. ou,
// when given, receives the element.
const std::string* Valeur(const TNoeudXml* n, std::string_view chemin, const TNoeudXml** ou = nullptr);
std::string ValeurOu(const TNoeudXml* n, std::string_view chemin, std::string defaut = {});

// A list as the IDE writes it: either numbered elements (Item1, Item2...
// from premier, or Unit0, Unit1...) under a Count, or repeated elements of
// one name.
std::vector<const TNoeudXml*> Liste(const TNoeudXml* parent, const std::string& nom, int premier);

}  // namespace quillmap
