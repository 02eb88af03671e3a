#pragma once
// The base of every automation object the office servers hand out: a table
// of the names the object knows, each a method (with the names of its
// parameters, in order) or a property (read, and written when it may be).
// A name the table does not hold throws AutomationError(kNomInconnu), a named
// argument the method does not declare "Named argument not found.", so a
// sequence the servers were not written for fails at its first wrong call.
//
// As with Word's own objects, a property may be read with a method call that
// gives no argument, and a method without parameters called by a property
// read. Every entry runs on the office thread, through the session's Appel.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "word/automation.h"
#include "word/office/office_session.h"

namespace quillmap::office {

// The arguments of one call, by the position the method declares.
class TParametres {
 public:
  TParametres(const std::vector<std::string>& noms, const TArguments& arguments);
  // The argument at i, or nullptr when it was not given.
  const TVariant* operator[](size_t i) const { return i < valeurs_.size() ? valeurs_[i] : nullptr; }
  bool Donne(size_t i) const { return (*this)[i] != nullptr; }
  int32_t Entier(size_t i, int32_t defaut) const;
  bool Booleen(size_t i, bool defaut) const;
  double Reel(size_t i, double defaut) const;
  std::string Texte(size_t i, const std::string& defaut = {}) const;
  // The argument at i, which the call must give; its name in the message.
  const TVariant& Exige(size_t i) const;

 private:
  std::vector<std::string> noms_;
  std::vector<const TVariant*> valeurs_;
};

class TObjetOffice : public TDispatch {
 public:
  explicit TObjetOffice(std::shared_ptr<TOfficeSession> session) : session_(std::move(session)) {}

  TVariant Appelle(const std::string& nom, const TArguments& arguments) override;
  TVariant Lit(const std::string& nom) override;
  void Ecrit(const std::string& nom, const TVariant& valeur) override;

 protected:
  using Methode = std::function<TVariant(const TParametres&)>;
  using Lecture = std::function<TVariant()>;
  using Ecriture = std::function<void(const TVariant&)>;

  void DeclareMethode(const std::string& nom, std::vector<std::string> parametres, Methode methode);
  void DeclarePropriete(const std::string& nom, Lecture lecture, Ecriture ecriture = nullptr);

  TOfficeSession& Session() const { return *session_; }
  const std::shared_ptr<TOfficeSession>& SessionPartagee() const { return session_; }

 private:
  struct Entree {
    std::vector<std::string> parametres;
    Methode methode;
    Lecture lecture;
    Ecriture ecriture;
  };
  const Entree* Trouve(const std::string& nom) const;

  std::shared_ptr<TOfficeSession> session_;
  std::map<std::string, Entree> noms_;  // by upper-case name
};

// An object whose names are declared by whoever makes it: the servers' many
// small objects (a range's paragraphs, a page's setup) are made this way.
class TObjetGenerique : public TObjetOffice {
 public:
  using TObjetOffice::TObjetOffice;
  using TObjetOffice::DeclareMethode;
  using TObjetOffice::DeclarePropriete;
};

// An object the server gave out, as the server's own type, or the error a
// wrong value gives: "Type mismatch." when valeur is no object of that type.
template <class T>
T& ObjetDe(const TVariant& valeur) {
  if (valeur.Type() == TVariant::Sorte::Objet) {
    if (auto* objet = dynamic_cast<T*>(valeur.Objet().get())) return *objet;
  }
  throw AutomationError("Type mismatch.");
}

}  // namespace quillmap::office
