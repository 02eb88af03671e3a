/*
 * Checks that the program gets into the tool lists of an IDE, one store per version, and that a
 * restart is noted for the next session. Tests that touch these stores first point the settings,
 * the Windows directory and the XDG folder at temporary places, usually through Bac. Questions
 * plays the user: InstalleDansDelphi calls the function it hands out, which takes the next
 * scripted answer and keeps the text asked. Outcomes are then read back from the INI file, the
 * registry and the desktop file.
 */
#include "expert/tool_entries.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/profile_file.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedConfigDir;
using test::ScopedTempDir;

constexpr const char* kProgramme = "/opt/quillmap/bin/quillmap";
constexpr const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

using test::ScopedEnv;

// A private settings folder, Windows directory and XDG config folder.
struct Bac {
  ScopedConfigDir cfg;
  ScopedTempDir windows, xdg;
  // The folders above must be declared first: members are built in order, and these two take their
  // paths. They are also destroyed in reverse, so the variables never outlive the folders they
  // name.
  ScopedEnv env_windows{"QUILLMAP_WINDOWS_DIR", windows.path().c_str()};
  ScopedEnv env_xdg{"XDG_CONFIG_HOME", xdg.path().c_str()};

  std::string Ini() const { return windows.path() + "/Delphi.INI"; }
  std::string Autostart() const { return xdg.path() + "/autostart/quillmap-restart.desktop"; }
};

// Answers from a script (No when it runs out) and records the questions.
struct Questions {
  std::deque<bool> reponses;
  std::vector<std::string> posees;
  // The returned function holds a pointer to this object, which must stay alive and in place while
  // the function is in use.
  QuestionOuiNon Fonction() {
    return [this](const std::string& texte) {
      posees.push_back(texte);
      if (reponses.empty()) return false;
      bool r = reponses.front();
      reponses.pop_front();
      return r;
    };
  }
};

// ASSERT_TRUE leaves only this helper: after a failure the test is marked failed but its body goes
// on.
void CreeCle(RootKey root, const std::string& cle) { ASSERT_TRUE(Registry(root).OpenKey(cle, true)); }

std::optional<std::string> Valeur(RootKey root, const std::string& cle, const std::string& nom) {
  Registry reg(root);
  if (!reg.OpenKey(cle, false)) return std::nullopt;
  return reg.ReadString(nom);
}

TEST(ToolEntriesTest, Delphi1EntryIsAppendedAfterYes) {
  Bac bac;
  // Count says 3 although only Title0 exists. The new entry takes its number from Count, hence
  // Title3, and Count becomes 4. It goes in before the blank line that ends the section.
  const std::string avant = "[Transfer]\r\nCount=3\r\nTitle0=Grep\r\n\r\n[Other]\r\nX=1\r\n";
  bac.windows.Write("Delphi.INI", avant);

  Questions q;
  InstalleDansDelphi(kProgramme, q.Fonction());  // No: nothing written
  EXPECT_EQ(q.posees, std::vector<std::string>{"Install in Borland Delphi(tm) 1.0 ?"});
  EXPECT_EQ(ReadFile(bac.Ini()), avant);

  q.reponses = {true};
  InstalleDansDelphi(kProgramme, q.Fonction());
  EXPECT_EQ(ReadFile(bac.Ini()),
            "[Transfer]\r\nCount=4\r\nTitle0=Grep\r\n"
            "Title3=Quillmap on current file\r\nPath3=/opt/quillmap/bin/quillmap\r\n"
            "WorkingDir3=\r\nParams3=$EDNAME $SAVEALL\r\n"
            "\r\n[Other]\r\nX=1\r\n");
}

TEST(ToolEntriesTest, Delphi1WithoutCountIsNotAsked) {
  // Three ways to have no Count in [Transfer]: no file at all, a section without the key, and the
  // key in another section. A Yes is waiting each time, so an empty posees shows that the question
  // itself was skipped.
  for (const char* contenu : {"", "[Transfer]\nTitle0=Grep\n", "[Other]\nCount=2\n"}) {
    Bac bac;
    if (*contenu) bac.windows.Write("Delphi.INI", contenu);
    Questions q;
    q.reponses = {true};
    InstalleDansDelphi(kProgramme, q.Fonction());
    EXPECT_TRUE(q.posees.empty()) << contenu;
    EXPECT_EQ(fs::exists(bac.Ini()), *contenu != '\0');
    if (*contenu) EXPECT_EQ(ReadFile(bac.Ini()), contenu);
  }
}

TEST(ToolEntriesTest, RegistryEntryCreatesTransferAtIndexZero) {
  Bac bac;
  CreeCle(RootKey::CurrentUser, "Software\\Borland\\Delphi\\2.0");
  Questions q;
  q.reponses = {true};
  InstalleDansDelphi(kProgramme, q.Fonction());
  EXPECT_EQ(q.posees, std::vector<std::string>{"Install in Borland Delphi(tm)2.0 ?"});
  Registry reg(RootKey::CurrentUser);
  // Opened in lower case although it was made with capitals: key names match whatever their case.
  ASSERT_TRUE(reg.OpenKey("software\\borland\\delphi\\2.0\\transfer", false));
  EXPECT_EQ(reg.GetValueNames(), (std::vector<std::string>{"Title0", "Path0", "WorkingDir0", "Params0", "Count"}));
  EXPECT_EQ(reg.ReadString("Title0"), "Quillmap on current file");
  EXPECT_EQ(reg.ReadString("Path0"), kProgramme);
  EXPECT_EQ(reg.ReadString("WorkingDir0"), "");
  EXPECT_EQ(reg.ReadString("Params0"), "$EDNAME $SAVEALL");
  EXPECT_EQ(reg.ReadString("Count"), "1");  // a string, not a dword
  EXPECT_FALSE(Registry(RootKey::CurrentUser).KeyExists("Software\\Borland\\Delphi\\3.0"));
}

TEST(ToolEntriesTest, EveryIdeIsAskedInOrder) {
  Bac bac;
  bac.windows.Write("Delphi.INI", "[Transfer]\nCount=0\n");
  // 3.0 is made before 2.0, yet the questions follow the version numbers, not the order of
  // creation.
  CreeCle(RootKey::CurrentUser, "Software\\Borland\\Delphi\\3.0\\Transfer");
  CreeCle(RootKey::CurrentUser, "Software\\Borland\\Delphi\\2.0");
  Questions q;
  q.reponses = {false, false, true};
  InstalleDansDelphi(kProgramme, q.Fonction());
  EXPECT_EQ(q.posees, (std::vector<std::string>{"Install in Borland Delphi(tm) 1.0 ?",
                                                "Install in Borland Delphi(tm)2.0 ?",
                                                "Install in Borland Delphi(tm)3.0 ?"}));
  EXPECT_FALSE(Registry(RootKey::CurrentUser).KeyExists("Software\\Borland\\Delphi\\2.0\\Transfer"));
  EXPECT_EQ(Valeur(RootKey::CurrentUser, "Software\\Borland\\Delphi\\3.0\\Transfer", "Path0"), kProgramme);
  EXPECT_EQ(TIniFile(bac.Ini()).ReadString("Transfer", "Count", "#"), "0");
}

// A count that is no number puts the entry at 0 and the count at 1.
TEST(ToolEntriesTest, CountThatIsNotANumberGivesIndexZero) {
  const std::string cle = "Software\\Borland\\Delphi\\2.0\\Transfer";
  // prepare sets the registry's Count, while the INI file holds "two" in each round. A dword of 5
  // is no number here either: the entry goes to 0, not to 5.
  const struct {
    const char* nom;
    void (*prepare)(Registry&);
  } cas[] = {
      {"text", [](Registry& r) { r.WriteString("Count", "two"); }},
      {"empty", [](Registry& r) { r.WriteString("Count", ""); }},
      {"dword", [](Registry& r) { r.WriteInteger("Count", 5); }},
      {"missing", [](Registry&) {}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Bac bac;
    bac.windows.Write("Delphi.INI", "[Transfer]\nCount=two\nTitle0=Old\n");
    Registry reg(RootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey(cle, true));
    c.prepare(reg);
    Questions q;
    q.reponses = {true, true};
    InstalleDansDelphi(kProgramme, q.Fonction());
    EXPECT_EQ(Valeur(RootKey::CurrentUser, cle, "Count"), "1");
    EXPECT_EQ(Valeur(RootKey::CurrentUser, cle, "Path0"), kProgramme);
    TIniFile ini(bac.Ini());
    EXPECT_EQ(ini.ReadString("Transfer", "Count", "#"), "1");
    EXPECT_EQ(ini.ReadString("Transfer", "Title0", "#"), "Quillmap on current file");
  }
}

TEST(ToolEntriesTest, RestartLineQuotesProgramAndFile) {
  EXPECT_EQ(LigneRedemarrage("/opt/q/quillmap", ""), "\"/opt/q/quillmap\"");
  EXPECT_EQ(LigneRedemarrage("/opt/my tools/quillmap", "/home/u/My Projects/Demo.dpr"),
            "\"/opt/my tools/quillmap\" \"/home/u/My Projects/Demo.dpr\"");
}

TEST(ToolEntriesTest, RestartIsNotedAndForgotten) {
  Bac bac;
  const std::string fichier = "/home/u/My \"best\" $HOME `x` 100%\\Caf\xE9.dpr";
  NoteRedemarrage("/opt/my tools/quillmap", fichier);
  // No Run key on this machine: no value, but the session still restarts us.
  EXPECT_FALSE(Registry(RootKey::LocalMachine).KeyExists(kRun));
  // Two layers of escaping meet here. Inside a quoted Exec argument, a backslash goes before a
  // quote, dollar, backquote or backslash; the desktop file's string rule then doubles each
  // backslash. One backslash in the name thus becomes two, then four. A percent is doubled because
  // a single one starts a field code, and the byte E9 becomes the UTF-8 pair C3 A9.
  EXPECT_EQ(ReadFile(bac.Autostart()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Quillmap\n"
            "Exec=\"/opt/my tools/quillmap\" "
            "\"/home/u/My \\\\\"best\\\\\" \\\\$HOME \\\\`x\\\\` 100%%\\\\\\\\Caf\xC3\xA9.dpr\"\n"
            "X-GNOME-Autostart-enabled=true\n"
            "NoDisplay=true\n");

  CreeCle(RootKey::LocalMachine, kRun);
  NoteRedemarrage("/opt/q/quillmap", "");
  EXPECT_EQ(Valeur(RootKey::LocalMachine, kRun, "Quillmap"), "\"/opt/q/quillmap\"");
  EXPECT_NE(ReadFile(bac.Autostart()).find("\nExec=\"/opt/q/quillmap\"\n"), std::string::npos);

  OublieRedemarrage();
  // The key stays, since other programs may have values there; only our value goes.
  EXPECT_TRUE(Registry(RootKey::LocalMachine).KeyExists(kRun));
  EXPECT_EQ(Valeur(RootKey::LocalMachine, kRun, "Quillmap"), std::nullopt);
  EXPECT_FALSE(fs::exists(bac.Autostart()));
  OublieRedemarrage();  // nothing left to remove: silent
}

TEST(ToolEntriesTest, AutostartFolderFollowsXdgRules) {
  ScopedConfigDir cfg;
  ScopedTempDir home;
  ScopedEnv env_home("HOME", home.path().c_str());
  const std::string sous_home = home.path() + "/.config/autostart/quillmap-restart.desktop";
  // Unset, empty and relative are all treated as no setting and fall back to .config under HOME.
  // The cast gives the list one element type, which a bare nullptr beside string literals would
  // prevent.
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    ScopedEnv env_xdg("XDG_CONFIG_HOME", xdg);
    NoteRedemarrage("/q", "");
    EXPECT_TRUE(fs::exists(sous_home)) << (xdg ? xdg : "(unset)");
    OublieRedemarrage();
    EXPECT_FALSE(fs::exists(sous_home));
  }
  // An autostart folder that cannot be made is skipped in silence.
  std::string fichier = home.Write("plain", "");
  ScopedEnv env_xdg("XDG_CONFIG_HOME", fichier.c_str());
  EXPECT_NO_THROW(NoteRedemarrage("/q", ""));
}

}  // namespace
}  // namespace quillmap
