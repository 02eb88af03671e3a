#pragma once
// The hooks of the command line: nobody is there to answer, so questions get
// their OK answer, warnings and errors go to stderr, and the stages of a load
// are shown only when asked for (--verbose), as a progress line when stderr is
// a terminal.
//
// A warning or an error the run goes on after is written when it first
// comes, in its place among the other messages; the same text again is only
// counted, and when the hooks go (the end of the run) one line per repeated
// message tells how often it came:
//   (the warning "<its first line> ..." came 3 times in all)

#include <chrono>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/hooks.h"

namespace quillmap {

class CliHooks : public Hooks {
 public:
  CliHooks(std::ostream& err, bool verbeux, bool terminal);
  // Writes the count of every warning that came more than once.
  ~CliHooks() override;

  void AfficheEtat(const std::string& texte) override;
  void AfficheElement(const std::string& texte) override;
  void ErreurFatale(const std::string& texte) override;
  bool ErreurAvecChoix(const std::string& texte) override;
  void Avertissement(const std::string& texte) override;

 private:
  void EffaceProgression();
  // Writes "<entete><texte><suite>" the first time texte comes as a genre
  // of message, and only counts it afterwards.
  void Signale(const char* genre, const std::string& texte, const char* entete, const char* suite);
  void ResumeAvertissements();

  std::ostream& err_;
  bool verbeux_;
  bool terminal_;
  bool ligne_ouverte_ = false;
  long elements_ = 0;
  std::string etat_;
  std::chrono::steady_clock::time_point dernier_affichage_{};
  // Each message's genre ("warning", "error"), text (UTF-8, LF line ends)
  // and how often it came, in the order they first came; rang_ finds a
  // message's place by its genre and text.
  struct Compte {
    const char* genre;
    std::string texte;
    long fois;
  };
  std::vector<Compte> avertissements_;
  std::map<std::pair<std::string, std::string>, size_t> rang_;
};

}  // namespace quillmap
