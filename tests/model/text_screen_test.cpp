#include "model/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quillmap {
namespace {

TEST(TTextScreen, WritesAtTheCursorAndKeepsRows) {
  struct Cas {
    const char* nom;
    std::function<void(TTextScreen&)> actions;
    std::string texte;
    int x, y;
  } cas[] = {
      {"nothing", [](TTextScreen&) {}, "", 1, 1},
      {"write", [](TTextScreen& e) { e.Write("abc"); }, "abc", 4, 1},
      {"writeln", [](TTextScreen& e) { e.WriteLn("abc"); }, "abc\r\n", 1, 2},
      {"two writelns", [](TTextScreen& e) { e.WriteLn("a"); e.WriteLn("b"); }, "a\r\nb\r\n", 1, 3},
      {"pads row and adds rows", [](TTextScreen& e) { e.WriteXY(3, 3, "x"); }, "\r\n\r\n  x", 4, 3},
      {"overwrites", [](TTextScreen& e) { e.Write("abcdef"); e.WriteXY(2, 1, "XY"); }, "aXYdef", 4, 1},
      {"overwrites past the end", [](TTextScreen& e) { e.Write("abc"); e.WriteXY(3, 1, "XYZ"); }, "abXYZ", 6, 1},
      {"writes into an earlier row",
       [](TTextScreen& e) { e.WriteLn("one"); e.WriteLn("two"); e.WriteXY(5, 1, "!"); }, "one !\r\ntwo\r\n", 6, 1},
      {"writelnxy", [](TTextScreen& e) { e.WriteLnXY(2, 2, "b"); }, "\r\n b\r\n", 1, 3},
      {"breaks inside the text", [](TTextScreen& e) { e.Write("a\r\nb\rc\nd"); }, "a\r\nb\r\nc\r\nd", 2, 4},
      {"gotoxy adds no row", [](TTextScreen& e) { e.GotoXY(5, 7); }, "", 5, 7},
      {"gotoxy clamps at 1", [](TTextScreen& e) { e.GotoXY(0, -3); e.Write("z"); }, "z", 2, 1},
      {"clrscr", [](TTextScreen& e) { e.WriteLnXY(4, 4, "abc"); e.ClrScr(); }, "", 1, 1},
  };
  for (const auto& c : cas) {
    TTextScreen ecran;
    c.actions(ecran);
    EXPECT_EQ(ecran.Texte(), c.texte) << c.nom;
    EXPECT_EQ(ecran.WhereX(), c.x) << c.nom;
    EXPECT_EQ(ecran.WhereY(), c.y) << c.nom;
  }
}

}  // namespace
}  // namespace quillmap
