#include "cli/cli_hooks.h"

#include "platform/encoding.h"

namespace quillmap {

CliHooks::CliHooks(std::ostream& err, bool verbeux, bool terminal)
    : err_(err), verbeux_(verbeux), terminal_(terminal) {}

CliHooks::~CliHooks() { EffaceProgression(); }

void CliHooks::EffaceProgression() {
  if (ligne_ouverte_) {
    err_ << "\r\033[K" << std::flush;
    ligne_ouverte_ = false;
  }
}

void CliHooks::AfficheEtat(const std::string& texte) {
  if (!verbeux_) return;
  EffaceProgression();
  etat_ = Cp1252ToUtf8(texte);
  err_ << etat_ << '\n';
}

void CliHooks::AfficheElement(const std::string& texte) {
  if (!verbeux_ || texte.empty()) return;
  ++elements_;
  if (!terminal_) return;
  // A terminal line redrawn at most every 50 ms: a thousand units must not
  // cost a thousand writes.
  auto maintenant = std::chrono::steady_clock::now();
  if (maintenant - dernier_affichage_ < std::chrono::milliseconds(50)) return;
  dernier_affichage_ = maintenant;
  err_ << "\r\033[K" << elements_ << " units read: " << Cp1252ToUtf8(texte) << std::flush;
  ligne_ouverte_ = true;
}

void CliHooks::ErreurFatale(const std::string& texte) {
  EffaceProgression();
  err_ << "Fatal error: " << Cp1252ToUtf8(texte) << '\n';
}

bool CliHooks::ErreurAvecChoix(const std::string& texte) {
  EffaceProgression();
  err_ << "Error: " << Cp1252ToUtf8(texte) << " (going on)\n";
  return true;
}

void CliHooks::Avertissement(const std::string& texte) {
  EffaceProgression();
  std::string t = Cp1252ToUtf8(texte);
  // Multi-line warnings are written with CR LF by the model.
  for (size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
  err_ << "Warning: " << t << '\n';
}

}  // namespace quillmap
