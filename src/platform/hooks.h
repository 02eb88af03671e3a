#pragma once
// How the model reaches the user. The model calls the free functions below; a
// front end (the command line, the desktop window, a test) installs one Hooks
// object that decides what they do. Texts are Windows-1252 bytes.

#include <string>

namespace quillmap {

class Hooks {
 public:
  virtual ~Hooks() = default;

  // Lets the user interface handle pending events. Called between lexemes, so
  // an implementation must be cheap when it has nothing to do.
  virtual void ProcessMessages() {}
  // Stage of the running operation (status panel 0).
  virtual void AfficheEtat(const std::string& texte) { (void)texte; }
  // Unit at work (status panel 1).
  virtual void AfficheElement(const std::string& texte) { (void)texte; }
  // Shows "Fatal error: " + texte. After it returns, the work ends with exit
  // code 1 (the free function throws FatalError).
  virtual void ErreurFatale(const std::string& texte) = 0;
  // Shows texte with OK and Cancel. Returns true for OK; false for Cancel,
  // after which the work ends with exit code 1 (the free function throws).
  virtual bool ErreurAvecChoix(const std::string& texte) = 0;
  // A warning with an OK button; returns when it has been acknowledged.
  virtual void Avertissement(const std::string& texte) = 0;
};

// The hooks in force. Never null: until a front end installs its own, a quiet
// default writes fatal errors and warnings to stderr.
Hooks& CurrentHooks();
// Installs h (not owned; must outlive its use) and returns the previous one.
// nullptr restores the default.
Hooks* InstallHooks(Hooks* h);

inline void ProcessMessages() { CurrentHooks().ProcessMessages(); }
void AfficheEtat(const std::string& texte);
void AfficheElement(const std::string& texte);
[[noreturn]] void ErreurFatale(const std::string& texte);
// Returns only when the user chose OK.
void ErreurAvecChoix(const std::string& texte);
void Avertissement(const std::string& texte);

}  // namespace quillmap
