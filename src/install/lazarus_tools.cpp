#include "install/lazarus_tools.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/errors.h"
#include "platform/files.h"

namespace quillmap {

namespace {

constexpr const char* kTitre = "Quillmap on current file";
// The IDE indents each level by two blanks.
constexpr const char* kRetrait = "  ";

using Texte = const xmlChar*;
Texte X(const char* s) { return reinterpret_cast<Texte>(s); }

struct LibereDocument {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using Document = std::unique_ptr<xmlDoc, LibereDocument>;

struct LibereTexte {
  void operator()(xmlChar* t) const { xmlFree(t); }
};

struct LibereContexte {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// Reads fichier as it is: blanks and comments stay nodes, no entity is
// expanded and nothing is fetched from the network, so that writing the
// document back gives the same bytes outside what was changed.
Document Lit(const std::string& fichier) {
  std::optional<std::string> octets = LitFichier(fichier);
  if (!octets) throw IoError("Cannot read " + fichier + ": the file does not exist");
  std::unique_ptr<xmlParserCtxt, LibereContexte> ctxt(xmlNewParserCtxt());
  if (!ctxt) throw IoError("Cannot read " + fichier + ": out of memory");
  Document doc(xmlCtxtReadMemory(ctxt.get(), octets->data(), int(octets->size()), fichier.c_str(), nullptr,
                                 XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    const xmlError* e = xmlCtxtGetLastError(ctxt.get());
    std::string raison = e && e->message ? e->message : "not an XML file\n";
    if (!raison.empty() && raison.back() == '\n') raison.pop_back();
    throw IoError(fichier + ":" + std::to_string(e ? e->line : 0) + ": " + raison);
  }
  xmlNode* racine = xmlDocGetRootElement(doc.get());
  if (!racine || xmlStrcmp(racine->name, X("CONFIG")) != 0) {
    throw IoError(fichier + ": not a Lazarus options file (its root element is not CONFIG)");
  }
  return doc;
}

void Ecrit(xmlDoc* doc, const std::string& fichier) {
  xmlChar* octets = nullptr;
  int taille = 0;
  xmlDocDumpMemory(doc, &octets, &taille);
  if (!octets) throw IoError("Cannot write " + fichier + ": out of memory");
  std::unique_ptr<xmlChar, LibereTexte> garde(octets);
  RemplaceFichier(fichier, std::string_view(reinterpret_cast<const char*>(octets), size_t(taille)));
}

xmlNode* Enfant(xmlNode* parent, const std::string& nom) {
  for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
    if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, X(nom.c_str())) == 0) return n;
  }
  return nullptr;
}

std::string Attribut(xmlNode* n, const char* nom) {
  if (!n) return {};
  xmlChar* v = xmlGetProp(n, X(nom));
  std::string s = v ? reinterpret_cast<const char*>(v) : "";
  xmlFree(v);
  return s;
}

bool EstBlanc(const xmlNode* n) { return n && n->type == XML_TEXT_NODE && xmlIsBlankNode(n); }

// The blanks that open the line of n: those after the last line break of the
// blank text before it, else two per level of depth.
std::string RetraitDe(xmlNode* n) {
  if (EstBlanc(n->prev)) {
    std::string avant = reinterpret_cast<const char*>(n->prev->content);
    size_t nl = avant.rfind('\n');
    if (nl != std::string::npos) return avant.substr(nl + 1);
  }
  std::string retrait;
  for (xmlNode* p = n->parent; p && p->type == XML_ELEMENT_NODE; p = p->parent) retrait += kRetrait;
  return retrait;
}

// A new last child element nom of parent, on a line of its own, indented one
// level deeper than parent, as the IDE writes its files.
xmlNode* AjouteEnfant(xmlNode* parent, const std::string& nom) {
  const std::string retrait = RetraitDe(parent);
  xmlNode* fin = parent->last;
  if (!EstBlanc(fin)) fin = xmlAddChild(parent, xmlNewText(X(("\n" + retrait).c_str())));
  // The element first: a text put next to the closing blanks would merge
  // with them.
  xmlNode* n = xmlAddPrevSibling(fin, xmlNewNode(nullptr, X(nom.c_str())));
  xmlAddPrevSibling(n, xmlNewText(X(("\n" + retrait + kRetrait).c_str())));
  return n;
}

// Removes n and the blanks that put it on its own line. A parent left with
// blanks only is closed on its own line, as the IDE writes an empty element.
void Retire(xmlNode* n) {
  xmlNode* parent = n->parent;
  if (EstBlanc(n->prev)) {
    xmlNode* blanc = n->prev;
    xmlUnlinkNode(blanc);
    xmlFreeNode(blanc);
  }
  xmlUnlinkNode(n);
  xmlFreeNode(n);
  for (xmlNode* c = parent->children; c; c = c->next) {
    if (!EstBlanc(c)) return;
  }
  while (xmlNode* c = parent->children) {
    xmlUnlinkNode(c);
    xmlFreeNode(c);
  }
}

// "Count" as the IDE reads it: a decimal number, 0 when it is missing or is
// not one. A count beyond any real list is taken as damaged.
int CountDe(xmlNode* outils) {
  const std::string texte = Attribut(outils, "Count");
  char* fin = nullptr;
  long n = std::strtol(texte.c_str(), &fin, 10);
  if (texte.empty() || *fin != '\0' || n < 0 || n > 10000) return 0;
  return int(n);
}

std::string NomOutil(int i) { return "Tool" + std::to_string(i); }

// The index (from 1) of the first of the count entries that runs programme;
// 0 when none does.
int Cherche(xmlNode* outils, int count, const std::string& programme) {
  for (int i = 1; i <= count; ++i) {
    if (Attribut(Enfant(Enfant(outils, NomOutil(i)), "Filename"), "Value") == programme) return i;
  }
  return 0;
}

xmlNode* ListeOutils(xmlDoc* doc, bool cree) {
  xmlNode* racine = xmlDocGetRootElement(doc);
  xmlNode* options = Enfant(racine, "EnvironmentOptions");
  if (!options && cree) options = AjouteEnfant(racine, "EnvironmentOptions");
  xmlNode* outils = Enfant(options, "ExternalTools");
  if (!outils && cree) {
    outils = AjouteEnfant(options, "ExternalTools");
    // The version of the list's layout that the IDE writes.
    xmlSetProp(outils, X("Version"), X("3"));
  }
  return outils;
}

// Sets the Value of the child nom of outil, creating the child when needed;
// an empty value removes the child, as the IDE saves a default.
void Valeur(xmlNode* outil, const std::string& nom, const std::string& valeur) {
  xmlNode* n = Enfant(outil, nom);
  if (valeur.empty()) {
    if (n) Retire(n);
    return;
  }
  if (!n) n = AjouteEnfant(outil, nom);
  xmlSetProp(n, X("Value"), X(valeur.c_str()));
}

}  // namespace

std::string FichierOptionsLazarus() {
  const char* home = std::getenv("HOME");
  if (!home || home[0] == '\0') return {};
  return std::string(home) + "/.lazarus/environmentoptions.xml";
}

bool OutilLazarusPresent(const std::string& fichier, const std::string& programme) {
  Document doc = Lit(fichier);
  xmlNode* outils = ListeOutils(doc.get(), false);
  return outils && Cherche(outils, CountDe(outils), programme) > 0;
}

void InstalleOutilLazarus(const std::string& fichier, const std::string& programme) {
  Document doc = Lit(fichier);
  xmlNode* outils = ListeOutils(doc.get(), true);
  const int count = CountDe(outils);
  int i = Cherche(outils, count, programme);
  xmlNode* outil = nullptr;
  if (i > 0) {
    outil = Enfant(outils, NomOutil(i));
  } else {
    i = count + 1;
    // An entry past the count is none of the IDE's: it makes room.
    if (xmlNode* reste = Enfant(outils, NomOutil(i))) Retire(reste);
    outil = AjouteEnfant(outils, NomOutil(i));
    xmlSetProp(outils, X("Count"), X(std::to_string(i).c_str()));
  }
  Valeur(outil, "Title", kTitre);
  Valeur(outil, "Filename", programme);
  Valeur(outil, "CmdLineParams", kParametresLazarus);
  Valeur(outil, "WorkingDirectory", "");
  Ecrit(doc.get(), fichier);
}

void RetireOutilLazarus(const std::string& fichier, const std::string& programme) {
  Document doc = Lit(fichier);
  xmlNode* outils = ListeOutils(doc.get(), false);
  const int count = outils ? CountDe(outils) : 0;
  const int i = outils ? Cherche(outils, count, programme) : 0;
  if (i == 0) return;
  Retire(Enfant(outils, NomOutil(i)));
  for (int k = i + 1; k <= count; ++k) {
    if (xmlNode* suivant = Enfant(outils, NomOutil(k))) xmlNodeSetName(suivant, X(NomOutil(k - 1).c_str()));
  }
  if (count > 1) {
    xmlSetProp(outils, X("Count"), X(std::to_string(count - 1).c_str()));
  } else {
    xmlUnsetProp(outils, X("Count"));
  }
  Ecrit(doc.get(), fichier);
}

}  // namespace quillmap
