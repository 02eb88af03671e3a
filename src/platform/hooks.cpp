/*
 * Routes messages about progress, warnings and errors to whichever Hooks object is installed,
 * through the one pointer current. Until one is installed, a built-in object writes warnings and
 * errors to stderr. A refused choice or a fatal error becomes a FatalError thrown from here, not
 * from the hook.
 */
#include "platform/hooks.h"

#include <cstring>
#include <iostream>

#include "platform/encoding.h"
#include "platform/errors.h"

namespace quillmap {

namespace {

class DefaultHooks : public Hooks {
 public:
  void ErreurFatale(const std::string& texte) override {
    std::cerr << "Fatal error: " << Cp1252ToUtf8(texte) << '\n';
  }
  bool ErreurAvecChoix(const std::string& texte) override {
    std::cerr << Cp1252ToUtf8(texte) << '\n';
    // With nobody to ask, the answer is OK, so the work goes on after the message.
    return true;
  }
  void Avertissement(const std::string& texte) override {
    std::cerr << "Warning: " << Cp1252ToUtf8(texte) << '\n';
  }
};

DefaultHooks default_hooks;
Hooks* current = &default_hooks;

}  // namespace

Hooks& CurrentHooks() { return *current; }

Hooks* InstallHooks(Hooks* h) {
  Hooks* previous = current;
  current = h ? h : &default_hooks;
  // The default is reported as nullptr, so the result can be handed back to InstallHooks to undo
  // this call.
  return previous == &default_hooks ? nullptr : previous;
}

void AfficheEtat(const std::string& texte) { current->AfficheEtat(texte); }
void AfficheElement(const std::string& texte) { current->AfficheElement(texte); }

void ErreurFatale(const std::string& texte) {
  current->ErreurFatale(texte);
  throw FatalError(texte);
}

void ErreurAvecChoix(const std::string& texte) {
  if (!current->ErreurAvecChoix(texte)) throw FatalError(texte);
}

void Avertissement(const std::string& texte) { current->Avertissement(texte); }

std::string SystemErrorMessage(const std::string& what, const std::string& path, int err) {
  return what + " " + path + ": " + std::strerror(err);
}

}  // namespace quillmap
