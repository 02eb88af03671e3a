#pragma once
// The hooks of the command line: nobody is there to answer, so questions get
// their OK answer, warnings and errors go to stderr, and the stages of a load
// are shown only when asked for (--verbose), as a progress line when stderr is
// a terminal.

#include <chrono>
#include <ostream>
#include <string>

#include "platform/hooks.h"

namespace quillmap {

class CliHooks : public Hooks {
 public:
  CliHooks(std::ostream& err, bool verbeux, bool terminal);
  ~CliHooks() override;

  void AfficheEtat(const std::string& texte) override;
  void AfficheElement(const std::string& texte) override;
  void ErreurFatale(const std::string& texte) override;
  bool ErreurAvecChoix(const std::string& texte) override;
  void Avertissement(const std::string& texte) override;

 private:
  void EffaceProgression();

  std::ostream& err_;
  bool verbeux_;
  bool terminal_;
  bool ligne_ouverte_ = false;
  long elements_ = 0;
  std::string etat_;
  std::chrono::steady_clock::time_point dernier_affichage_{};
};

}  // namespace quillmap
