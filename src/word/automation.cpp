/*
 * Converts automation values between kinds, finds the arguments of a call and keeps the table of
 * servers. A value keeps the kind it was made with and converts only when asked; a conversion that
 * makes no sense throws AutomationError. A server is registered under its program identifier, then
 * attached to or created through it, and the free functions Appelle, Lit and Ecrit forward
 * requests by name to the object a value holds. The table is shared by the whole process and takes
 * no lock, so registration must not run alongside a lookup.
 */
#include "word/automation.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/encoding.h"

namespace quillmap {

namespace {

// Built on first use, so a server can be registered even while other static objects are being
// initialised.
std::map<std::string, AutomationServer>& Serveurs() {
  static std::map<std::string, AutomationServer> serveurs;
  return serveurs;
}

[[noreturn]] void Incompatible() { throw AutomationError("Type mismatch."); }

// A text read as a number, as automation converts "12" or "-1"; anything
// else does not convert.
double Nombre(const std::string& texte) {
  const char* debut = texte.c_str();
  char* fin = nullptr;
  errno = 0;
  double v = std::strtod(debut, &fin);
  while (fin != nullptr && *fin == ' ') ++fin;
  // The loop above skips trailing spaces, so "12 " gives 12. Text left over, as in "12x", or a
  // range error reported through errno is a mismatch; errno is cleared first because strtod does
  // not reset it.
  if (texte.empty() || fin == debut || *fin != '\0' || errno != 0) Incompatible();
  return v;
}

}  // namespace

int32_t TVariant::Entier() const {
  switch (sorte_) {
    case Sorte::Entier:
    case Sorte::Booleen:
      return entier_;
    case Sorte::Reel:
      if (!std::isfinite(reel_) || std::fabs(reel_) > 2147483647.0f) Incompatible();
      // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
      return int32_t(std::lround(reel_));
    case Sorte::Texte:
      return int32_t(std::lround(Nombre(texte_)));
    case Sorte::Vide:
      return 0;
    case Sorte::Objet:
      break;
  }
  Incompatible();
}

bool TVariant::Booleen() const {
  if (sorte_ == Sorte::Objet) Incompatible();
  // A real is tested unrounded, so 0.4 is true; the text "0.4" goes through Entier, rounds to 0
  // and is false.
  if (sorte_ == Sorte::Reel) return reel_ != 0;
  return Entier() != 0;
}

float TVariant::Reel() const {
  switch (sorte_) {
    case Sorte::Reel:
      return reel_;
    case Sorte::Texte:
      return float(Nombre(texte_));
    case Sorte::Objet:
      Incompatible();
    default:
      return float(Entier());
  }
}

std::string TVariant::Texte() const {
  switch (sorte_) {
    case Sorte::Texte:
      return texte_;
    case Sorte::Vide:
      return {};
    case Sorte::Booleen:
      return entier_ != 0 ? "True" : "False";
    case Sorte::Entier:
      return std::to_string(entier_);
    case Sorte::Reel: {
      std::ostringstream o;
      o << reel_;
      return o.str();
    }
    case Sorte::Objet:
      break;
  }
  Incompatible();
}

const std::shared_ptr<TDispatch>& TVariant::Objet() const {
  if (sorte_ != Sorte::Objet || !objet_) throw AutomationError("Object required.");
  return objet_;
}

std::string TVariant::Decrit() const {
  switch (sorte_) {
    case Sorte::Vide:
      return "<empty>";
    case Sorte::Objet:
      return "<object>";
    case Sorte::Texte:
      return "\"" + Cp1252ToUtf8(texte_) + "\"";
    default:
      return Texte();
  }
}

bool operator==(const TVariant& a, const TVariant& b) {
  // Nothing is converted for a comparison: an integer 1 differs from a real 1.0, and True from an
  // integer -1. Objects are equal only when both values hold the same pointer.
  if (a.sorte_ != b.sorte_) return false;
  switch (a.sorte_) {
    case TVariant::Sorte::Vide:
      return true;
    case TVariant::Sorte::Entier:
    case TVariant::Sorte::Booleen:
      return a.entier_ == b.entier_;
    case TVariant::Sorte::Reel:
      return a.reel_ == b.reel_;
    case TVariant::Sorte::Texte:
      return a.texte_ == b.texte_;
    case TVariant::Sorte::Objet:
      return a.objet_ == b.objet_;
  }
  return false;
}

const TVariant* TArguments::Nomme(const std::string& nom) const {
  const std::string cherche = MajusculesAscii(nom);
  for (const TArgumentNomme& a : Nommes) {
    if (MajusculesAscii(a.Nom) == cherche) return &a.Valeur;
  }
  return nullptr;
}

const TVariant* TArguments::Argument(size_t i, const std::string& nom) const {
  // An empty value at position i counts as not given, so a caller can skip a position and still
  // pass that argument by name.
  if (i < Positionnels.size() && !Positionnels[i].EstVide()) return &Positionnels[i];
  return Nomme(nom);
}

AutomationServer EnregistreServeur(const std::string& progId, AutomationServer serveur) {
  auto& serveurs = Serveurs();
  AutomationServer ancien;
  // The old server is taken out before its slot is overwritten or erased. Without one, the caller
  // gets an empty server, and registering that again erases the entry.
  if (auto it = serveurs.find(progId); it != serveurs.end()) ancien = std::move(it->second);
  if (serveur.Attache || serveur.Cree) {
    serveurs[progId] = std::move(serveur);
  } else {
    serveurs.erase(progId);
  }
  return ancien;
}

std::shared_ptr<TDispatch> GetActiveOleObject(const std::string& progId) {
  auto it = Serveurs().find(progId);
  if (it == Serveurs().end()) throw AutomationError("Invalid class string");
  if (!it->second.Attache) throw AutomationError("Operation unavailable");
  return it->second.Attache();
}

std::shared_ptr<TDispatch> CreateOleObject(const std::string& progId) {
  auto it = Serveurs().find(progId);
  if (it == Serveurs().end()) throw AutomationError("Invalid class string");
  if (!it->second.Cree) throw AutomationError("Operation unavailable");
  return it->second.Cree();
}

TVariant Appelle(const TVariant& objet, const std::string& nom, std::vector<TVariant> positionnels,
                 std::vector<TArgumentNomme> nommes) {
  return objet.Objet()->Appelle(nom, TArguments{std::move(positionnels), std::move(nommes)});
}

TVariant Lit(const TVariant& objet, const std::string& nom) { return objet.Objet()->Lit(nom); }

void Ecrit(const TVariant& objet, const std::string& nom, const TVariant& valeur) {
  objet.Objet()->Ecrit(nom, valeur);
}

}  // namespace quillmap
