#include "cli/cli_hooks.h"

#include "platform/encoding.h"

namespace quillmap {

CliHooks::CliHooks(std::ostream& err, bool verbeux, bool terminal)
    : err_(err), verbeux_(verbeux), terminal_(terminal) {}

CliHooks::~CliHooks() {
  EffaceProgression();
  ResumeAvertissements();
}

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
  Signale("error", texte, "Error: ", " (going on)");
  return true;
}

void CliHooks::Avertissement(const std::string& texte) { Signale("warning", texte, "Warning: ", ""); }

void CliHooks::Signale(const char* genre, const std::string& texte, const char* entete, const char* suite) {
  // Multi-line messages are written with CR LF by the model.
  std::string t;
  for (char c : Cp1252ToUtf8(texte)) {
    if (c == '\n' && !t.empty() && t.back() == '\r') t.pop_back();
    t += c;
  }
  // A project can meet the same condition at every unit or every folder: the
  // terminal gets the text once, and its count at the end.
  auto [place, nouveau] = rang_.try_emplace({genre, t}, avertissements_.size());
  if (!nouveau) {
    ++avertissements_[place->second].fois;
    return;
  }
  avertissements_.push_back({genre, t, 1});
  EffaceProgression();
  err_ << entete << t << suite << '\n';
}

void CliHooks::ResumeAvertissements() {
  for (const Compte& a : avertissements_) {
    if (a.fois < 2) continue;
    // The first line is enough to recognise it: the whole text is above.
    size_t fin = a.texte.find('\n');
    std::string nom = fin == std::string::npos ? a.texte : a.texte.substr(0, fin) + " ...";
    err_ << "(the " << a.genre << " \"" << nom << "\" came " << a.fois << " times in all)\n";
  }
  err_.flush();
}

}  // namespace quillmap
