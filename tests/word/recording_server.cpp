/*
 * Plays an automation server that executes nothing and logs what it is asked. The constructor
 * registers two callbacks, one to attach and one to create, and both hand out an object standing
 * for the root path. Reads, writes and calls on such an object go through Note, which appends a
 * line to the shared Journal and may throw a scripted failure. Reads and calls then yield a
 * scripted value or an object of a longer path, so a chain of accesses spells out its own name.
 */
#include "word/recording_server.h"

#include <cstdio>

#include "platform/encoding.h"

namespace quillmap::test {

namespace {

class ObjetEnregistre : public TDispatch {
 public:
  // Holds the server by reference, so an object a test keeps must not outlive the RecordingServer
  // that made it.
  ObjetEnregistre(RecordingServer& serveur, std::string chemin) : serveur_(serveur), chemin_(std::move(chemin)) {}

  const std::string& Chemin() const { return chemin_; }

  TVariant Appelle(const std::string& nom, const TArguments& arguments) override {
    serveur_.Note("call " + chemin_ + "." + Cp1252ToUtf8(nom) + "(" + Arguments(arguments) + ")");
    // The result's path has empty parentheses whatever the arguments were, so one Alias or Valeurs
    // entry answers all calls of that method on that path. The logged line keeps the arguments and
    // the name before aliasing.
    return Resultat(serveur_.Nomme(chemin_ + "." + Cp1252ToUtf8(nom) + "()"));
  }

  TVariant Lit(const std::string& nom) override {
    // The alias is applied before logging, so Echecs and Valeurs entries for a read must use the
    // shortened path.
    const std::string chemin = serveur_.Nomme(chemin_ + "." + Cp1252ToUtf8(nom));
    serveur_.Note("get " + chemin);
    return Resultat(chemin);
  }

  void Ecrit(const std::string& nom, const TVariant& valeur) override {
    serveur_.Note("put " + serveur_.Nomme(chemin_ + "." + Cp1252ToUtf8(nom)) + " = " + Valeur(valeur));
  }

  // A value as a line shows it: objects by their path, texts quoted with
  // their control characters visible.
  static std::string Valeur(const TVariant& v) {
    if (v.Type() == TVariant::Sorte::Objet) {
      auto* o = dynamic_cast<const ObjetEnregistre*>(v.Objet().get());
      return o != nullptr ? o->Chemin() : "<object>";
    }
    if (v.Type() == TVariant::Sorte::Reel) {
      char tampon[32];
      // %g keeps six significant digits, so a float such as 11.907f is logged as 11.907 without
      // its binary rounding noise.
      std::snprintf(tampon, sizeof tampon, "%g", double(v.Reel()));
      return tampon;
    }
    if (v.Type() != TVariant::Sorte::Texte) return v.Decrit();
    std::string texte;
    for (char c : Cp1252ToUtf8(v.Texte())) {
      if (c == '\r') {
        texte += "\\r";
      } else if (c == '\f') {
        texte += "\\f";
      } else {
        texte += c;
      }
    }
    return "\"" + texte + "\"";
  }

 private:
  static std::string Arguments(const TArguments& a) {
    std::string s;
    for (const TVariant& v : a.Positionnels) s += (s.empty() ? "" : ", ") + Valeur(v);
    for (const TArgumentNomme& n : a.Nommes) s += (s.empty() ? "" : ", ") + Cp1252ToUtf8(n.Nom) + ":=" + Valeur(n.Valeur);
    return s;
  }

  TVariant Resultat(const std::string& chemin) {
    auto it = serveur_.Valeurs.find(chemin);
    if (it != serveur_.Valeurs.end()) return it->second;
    return serveur_.Objet(chemin);
  }

  RecordingServer& serveur_;
  std::string chemin_;
};

}  // namespace

RecordingServer::RecordingServer(const std::string& progId, const std::string& racine)
    : progId_(progId), racine_(racine) {
  // Keeps the registration this one replaces, which the destructor puts back. The callbacks
  // capture this and read the flags when called, so a test can change EnCours or Creable after
  // construction.
  precedent_ = EnregistreServeur(progId, {[this]() -> std::shared_ptr<TDispatch> {
                                            if (!EnCours) throw AutomationError("Operation unavailable");
                                            return Objet(racine_);
                                          },
                                          [this]() -> std::shared_ptr<TDispatch> {
                                            if (!Creable) throw AutomationError("Cannot create the server.");
                                            ++Creations;
                                            EnCours = true;
                                            return Objet(racine_);
                                          }});
}

RecordingServer::~RecordingServer() { EnregistreServeur(progId_, precedent_); }

std::string RecordingServer::Nomme(const std::string& chemin) const {
  auto it = Alias.find(chemin);
  return it != Alias.end() ? it->second : chemin;
}

void RecordingServer::Note(const std::string& ligne) {
  // The line is stored before the lookup, so a scripted failure still appears in the journal.
  Journal.push_back(ligne);
  auto it = Echecs.find(ligne);
  if (it != Echecs.end()) throw AutomationError(it->second);
}

std::shared_ptr<TDispatch> RecordingServer::Objet(const std::string& chemin) {
  return std::make_shared<ObjetEnregistre>(*this, chemin);
}

std::string RecordingServer::Lignes(size_t debut) const {
  std::string s;
  for (size_t i = debut; i < Journal.size(); ++i) s += Journal[i] + "\n";
  return s;
}

}  // namespace quillmap::test
