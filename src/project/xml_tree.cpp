#include "project/xml_tree.h"

#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <type_traits>

#include "platform/errors.h"
#include "platform/files.h"

namespace quillmap {

namespace {

bool MemeNomAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 'a' + 'A');
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 'a' + 'A');
    if (x != y) return false;
  }
  return true;
}

struct Lecture {
  XML_Parser parseur = nullptr;
  std::unique_ptr<TNoeudXml> racine;
  std::vector<TNoeudXml*> pile;
  std::string refus;  // why the parse was stopped by us, when it was
  long ligneRefus = 0;

  void Refuse(const char* pourquoi) {
    if (refus.empty()) {
      refus = pourquoi;
      ligneRefus = static_cast<long>(XML_GetCurrentLineNumber(parseur));
    }
    XML_StopParser(parseur, XML_FALSE);
  }
};

void XMLCALL Debut(void* donnees, const XML_Char* nom, const XML_Char** attributs) {
  auto& l = *static_cast<Lecture*>(donnees);
  if (l.pile.size() >= kProfondeurMaxXml) {
    l.Refuse("elements are nested deeper than a project file's ever are");
    return;
  }
  auto noeud = std::make_unique<TNoeudXml>();
  noeud->Nom = nom;
  noeud->Ligne = static_cast<long>(XML_GetCurrentLineNumber(l.parseur));
  for (const XML_Char** a = attributs; a[0] != nullptr; a += 2) noeud->Attributs.emplace_back(a[0], a[1]);
  TNoeudXml* brut = noeud.get();
  if (l.pile.empty()) {
    l.racine = std::move(noeud);
  } else {
    l.pile.back()->Enfants.push_back(std::move(noeud));
  }
  l.pile.push_back(brut);
}

void XMLCALL Fin(void* donnees, const XML_Char*) {
  auto& l = *static_cast<Lecture*>(donnees);
  if (!l.pile.empty()) l.pile.pop_back();
}

void XMLCALL Caracteres(void* donnees, const XML_Char* s, int n) {
  auto& l = *static_cast<Lecture*>(donnees);
  if (!l.pile.empty()) l.pile.back()->Texte.append(s, static_cast<std::size_t>(n));
}

void XMLCALL DebutDoctype(void* donnees, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  static_cast<Lecture*>(donnees)->Refuse("a document type declaration is not accepted in a project file");
}

void XMLCALL Entite(void* donnees, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                    const XML_Char*, const XML_Char*) {
  static_cast<Lecture*>(donnees)->Refuse("an entity declaration is not accepted in a project file");
}

[[noreturn]] void TropGrand(const std::string& fichier, uint64_t taille) {
  throw XmlError(fichier, 1,
                 "the file holds " + std::to_string(taille) + " bytes, more than a project file may (" +
                     std::to_string(kTailleMaxXml) + ")");
}

}  // namespace

XmlError::XmlError(const std::string& fichier, long ligne, const std::string& quoi)
    : std::runtime_error(fichier + ":" + std::to_string(ligne) + ": " + quoi), fichier_(fichier), ligne_(ligne) {}

const std::string* TNoeudXml::Attribut(std::string_view nom) const {
  for (const auto& [n, v] : Attributs) {
    if (n == nom) return &v;
  }
  return nullptr;
}

const TNoeudXml* TNoeudXml::Enfant(std::string_view nom) const {
  for (const auto& e : Enfants) {
    if (MemeNomAscii(e->Nom, nom)) return e.get();
  }
  return nullptr;
}

std::vector<const TNoeudXml*> TNoeudXml::EnfantsNommes(std::string_view nom) const {
  std::vector<const TNoeudXml*> trouves;
  for (const auto& e : Enfants) {
    if (MemeNomAscii(e->Nom, nom)) trouves.push_back(e.get());
  }
  return trouves;
}

const TNoeudXml* TNoeudXml::Chemin(std::string_view chemin) const {
  const TNoeudXml* n = this;
  while (n != nullptr && !chemin.empty()) {
    const std::size_t barre = chemin.find('/');
    n = n->Enfant(chemin.substr(0, barre));
    chemin = barre == std::string_view::npos ? std::string_view() : chemin.substr(barre + 1);
  }
  return n;
}

std::unique_ptr<TNoeudXml> LitXmlTexte(std::string_view texte, const std::string& fichier) {
  if (texte.size() > kTailleMaxXml) TropGrand(fichier, texte.size());
  Lecture l;
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, decltype(&XML_ParserFree)> parseur(XML_ParserCreate(nullptr),
                                                                                       &XML_ParserFree);
  if (!parseur) throw std::bad_alloc();
  l.parseur = parseur.get();
  XML_SetUserData(l.parseur, &l);
  XML_SetElementHandler(l.parseur, Debut, Fin);
  XML_SetCharacterDataHandler(l.parseur, Caracteres);
  XML_SetStartDoctypeDeclHandler(l.parseur, DebutDoctype);
  XML_SetEntityDeclHandler(l.parseur, Entite);
  // No external entity is ever read: the parser is given no handler for
  // them, and parameter entities stay unparsed.
  XML_SetParamEntityParsing(l.parseur, XML_PARAM_ENTITY_PARSING_NEVER);
  const bool fini = XML_Parse(l.parseur, texte.data(), static_cast<int>(texte.size()), XML_TRUE) == XML_STATUS_OK;
  if (!l.refus.empty()) throw XmlError(fichier, l.ligneRefus, l.refus);
  if (!fini) {
    throw XmlError(fichier, static_cast<long>(XML_GetCurrentLineNumber(l.parseur)),
                   XML_ErrorString(XML_GetErrorCode(l.parseur)));
  }
  if (!l.racine) throw XmlError(fichier, 1, "no element");
  return std::move(l.racine);
}

std::unique_ptr<TNoeudXml> LitXml(const std::string& chemin) {
  std::optional<std::string> texte = LitFichierRegulier(chemin, kTailleMaxXml);
  if (!texte) throw IoError("Cannot open " + chemin + ": no such file");
  if (texte->size() > kTailleMaxXml) {
    throw XmlError(chemin, 1,
                   "the file is larger than a project file may be (" + std::to_string(kTailleMaxXml) + " bytes)");
  }
  return LitXmlTexte(*texte, chemin);
}

}  // namespace quillmap
