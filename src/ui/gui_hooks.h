#pragma once
// The hooks of the desktop program: progress goes to the diagram window's
// two status panels, errors and warnings to message boxes (through the
// dialog service). Pending events are processed at most every ~15 ms, so a
// load in the window costs little more than one on the command line.

#include <QElapsedTimer>
#include <QString>

#include "platform/hooks.h"

namespace quillmap {

inline constexpr const char* kTitreErreur = "Unit Viridod by Corvel";

class GuiHooks : public Hooks {
 public:
  GuiHooks();
  ~GuiHooks() override;  // uninstalls itself

  void ProcessMessages() override;
  void AfficheEtat(const std::string& texte) override;
  void AfficheElement(const std::string& texte) override;
  void ErreurFatale(const std::string& texte) override;
  bool ErreurAvecChoix(const std::string& texte) override;
  void Avertissement(const std::string& texte) override;

  // Writes what is pending into the panels and processes events now.
  void Vidange();

 private:
  Hooks* previous_;
  QElapsedTimer horloge_;
  QString element_;
  bool element_en_attente_ = false;
  unsigned appels_ = 0;
};

}  // namespace quillmap
