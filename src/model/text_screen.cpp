/*
 * Turns writes at a cursor into a list of rows, splitting the text at line breaks. The public
 * writers all go through EcritSurLaLigne and PasseALaLigne, which add missing rows through Ligne.
 * At least one row always exists, so Texte can start from the first.
 */
#include "model/text_screen.h"

#include <algorithm>

namespace quillmap {

void TTextScreen::GotoXY(int x, int y) {
  x_ = std::max(x, 1);
  y_ = std::max(y, 1);
}

std::string& TTextScreen::Ligne(int y) {
  if (static_cast<size_t>(y) > lignes_.size()) lignes_.resize(y);
  return lignes_[y - 1];
}

void TTextScreen::EcritSurLaLigne(std::string_view morceau) {
  if (morceau.empty()) return;
  std::string& ligne = Ligne(y_);
  const size_t debut = x_ - 1;
  // Grows the row over both the gap and the new text: writing "xy" at column 5 of "ab" first pads
  // it to 6 characters.
  if (ligne.size() < debut + morceau.size()) ligne.resize(debut + morceau.size(), ' ');
  ligne.replace(debut, morceau.size(), morceau);
  x_ += static_cast<int>(morceau.size());
}

void TTextScreen::PasseALaLigne() {
  ++y_;
  x_ = 1;
  Ligne(y_);
}

void TTextScreen::Write(std::string_view s) {
  // "\r\n" is one break: the line feed after a carriage return is skipped.
  size_t debut = 0;
  // Equality is allowed so that an empty text, or one ending in a break, leaves through the npos
  // branch.
  while (debut <= s.size()) {
    const size_t fin = s.find_first_of("\r\n", debut);
    if (fin == std::string_view::npos) {
      EcritSurLaLigne(s.substr(debut));
      return;
    }
    EcritSurLaLigne(s.substr(debut, fin - debut));
    PasseALaLigne();
    debut = fin + 1;
    if (s[fin] == '\r' && debut < s.size() && s[debut] == '\n') ++debut;
  }
}

void TTextScreen::WriteLn(std::string_view s) {
  Write(s);
  PasseALaLigne();
}

void TTextScreen::WriteXY(int x, int y, std::string_view s) {
  GotoXY(x, y);
  Write(s);
}

void TTextScreen::WriteLnXY(int x, int y, std::string_view s) {
  GotoXY(x, y);
  WriteLn(s);
}

void TTextScreen::ClrScr() {
  lignes_.assign(1, std::string());
  x_ = 1;
  y_ = 1;
}

std::string TTextScreen::Texte() const {
  std::string texte = lignes_.front();
  for (size_t i = 1; i < lignes_.size(); ++i) {
    texte += "\r\n";
    texte += lignes_[i];
  }
  return texte;
}

}  // namespace quillmap
