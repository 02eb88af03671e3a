#pragma once
// A text screen in the manner of a console, kept as a multi-line text: the
// tree draws itself into one to be looked at. The cursor and every position
// count from 1 (column x, row y). Writing overwrites what is under the cursor;
// a row written past its end is padded with spaces, and rows below the last
// one are added, empty, as needed. The whole text reads back with Texte(),
// rows separated by a carriage return and line feed ("\r\n"), as in a
// multi-line edit control.

#include <string>
#include <string_view>
#include <vector>

namespace quillmap {

class TTextScreen {
 public:
  TTextScreen() = default;

  // Positions below 1 are taken as 1. Moving the cursor adds no row.
  void GotoXY(int x, int y);
  int WhereX() const { return x_; }
  int WhereY() const { return y_; }

  // Writes at the cursor and leaves it just after the text. A line break in
  // s ("\r\n", "\r" or "\n") starts the next row, as WriteLn does.
  void Write(std::string_view s);
  // Writes s, then moves the cursor to column 1 of the next row, which exists
  // from then on (empty if nothing is written there).
  void WriteLn(std::string_view s = {});
  void WriteXY(int x, int y, std::string_view s);
  void WriteLnXY(int x, int y, std::string_view s);
  // Empties the text and puts the cursor at 1, 1.
  void ClrScr();

  std::string Texte() const;

 private:
  void EcritSurLaLigne(std::string_view morceau);
  void PasseALaLigne();
  std::string& Ligne(int y);

  std::vector<std::string> lignes_{std::string()};
  int x_ = 1;
  int y_ = 1;
};

}  // namespace quillmap
