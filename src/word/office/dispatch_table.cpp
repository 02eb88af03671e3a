/*
 * Resolves calls by name against a table of callbacks. Derived objects fill it through
 * DeclareMethode and DeclarePropriete; Appelle, Lit and Ecrit look a name up in upper case and run
 * its callback through the session's Appel. For a method, TParametres first lines the arguments up
 * with the declared parameters, so a bad list throws before Appel is reached.
 */
#include "word/office/dispatch_table.h"

#include "platform/encoding.h"

namespace quillmap::office {

TParametres::TParametres(const std::vector<std::string>& noms, const TArguments& arguments)
    : noms_(noms), valeurs_(noms.size(), nullptr) {
  if (arguments.Positionnels.size() > noms.size()) throw AutomationError("Invalid number of parameters.");
  for (size_t i = 0; i < arguments.Positionnels.size(); ++i) {
    // The slots point into the caller's arguments, which must outlive this object. An empty value
    // leaves its slot null, so the accessors give the default.
    if (!arguments.Positionnels[i].EstVide()) valeurs_[i] = &arguments.Positionnels[i];
  }
  for (const TArgumentNomme& a : arguments.Nommes) {
    size_t i = 0;
    while (i < noms.size() && !EgauxSansCasse(noms[i], a.Nom)) ++i;
    if (i == noms.size()) throw AutomationError("Named argument not found: " + Cp1252ToUtf8(a.Nom) + ".");
    // Named arguments are placed last and replace a positional one in the same slot: with names
    // {A, B}, positional 1 and A given as 2, slot 0 holds 2.
    valeurs_[i] = &a.Valeur;
  }
}

int32_t TParametres::Entier(size_t i, int32_t defaut) const { return Donne(i) ? (*this)[i]->Entier() : defaut; }
bool TParametres::Booleen(size_t i, bool defaut) const { return Donne(i) ? (*this)[i]->Booleen() : defaut; }
double TParametres::Reel(size_t i, double defaut) const { return Donne(i) ? (*this)[i]->Reel() : defaut; }
std::string TParametres::Texte(size_t i, const std::string& defaut) const {
  return Donne(i) ? (*this)[i]->Texte() : defaut;
}

const TVariant& TParametres::Exige(size_t i) const {
  if (!Donne(i)) throw AutomationError("Argument not optional: " + Cp1252ToUtf8(noms_[i]) + ".");
  return *(*this)[i];
}

void TObjetOffice::DeclareMethode(const std::string& nom, std::vector<std::string> parametres, Methode methode) {
  // Reuses the entry when the name is already declared, so one name can hold both a method and a
  // property.
  Entree& e = noms_[MajusculesAscii(nom)];
  e.parametres = std::move(parametres);
  e.methode = std::move(methode);
}

void TObjetOffice::DeclarePropriete(const std::string& nom, Lecture lecture, Ecriture ecriture) {
  Entree& e = noms_[MajusculesAscii(nom)];
  e.lecture = std::move(lecture);
  e.ecriture = std::move(ecriture);
}

const TObjetOffice::Entree* TObjetOffice::Trouve(const std::string& nom) const {
  auto it = noms_.find(MajusculesAscii(nom));
  return it == noms_.end() ? nullptr : &it->second;
}

TVariant TObjetOffice::Appelle(const std::string& nom, const TArguments& arguments) {
  const Entree* e = Trouve(nom);
  if (e != nullptr && e->methode) {
    const TParametres parametres(e->parametres, arguments);
    return session_->Appel([&] { return e->methode(parametres); });
  }
  // For a name that is both, the method wins here, while Lit tries the reader first.
  if (e != nullptr && e->lecture && arguments.Positionnels.empty() && arguments.Nommes.empty()) {
    return session_->Appel([&] { return e->lecture(); });
  }
  throw AutomationError(kNomInconnu);
}

TVariant TObjetOffice::Lit(const std::string& nom) {
  const Entree* e = Trouve(nom);
  if (e != nullptr && e->lecture) return session_->Appel([&] { return e->lecture(); });
  if (e != nullptr && e->methode) {
    const TParametres parametres(e->parametres, TArguments{});
    return session_->Appel([&] { return e->methode(parametres); });
  }
  throw AutomationError(kNomInconnu);
}

void TObjetOffice::Ecrit(const std::string& nom, const TVariant& valeur) {
  const Entree* e = Trouve(nom);
  // A name that is only a method counts as unknown here, not as read-only.
  if (e == nullptr || (!e->ecriture && !e->lecture)) throw AutomationError(kNomInconnu);
  if (!e->ecriture) throw AutomationError("The property " + Cp1252ToUtf8(nom) + " is read-only.");
  session_->Appel([&] { e->ecriture(valeur); });
}

}  // namespace quillmap::office
