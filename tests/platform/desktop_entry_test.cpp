// The Start menu's stand-in: the programs folder the shell records, and the
// link object that writes desktop entries the desktop accepts.

#include "platform/desktop_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/errors.h"
#include "platform/registry.h"
#include "support/test_support.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedConfigDir;
using test::ScopedEnv;
using test::ScopedTempDir;

std::optional<std::string> Programmes() {
  Registry reg;
  if (!reg.OpenKey(kCleShellFolders, false)) return std::nullopt;
  return reg.ReadString("Programs");
}

void AttendValide(const std::string& fichier) {
  std::optional<std::string> plaintes = test::DesktopFileValidate(fichier);
  if (!plaintes) QUILLMAP_SKIP_HORS_CI("desktop-file-validate is not installed (bash scripts/setup installs it)");
  EXPECT_EQ(*plaintes, "") << fichier << ":\n" << ReadFile(fichier);
}

TEST(DesktopEntryTest, ProgramsFolderIsTheApplicationsFolderWrittenOnceAndMade) {
  ScopedConfigDir cfg;
  ScopedTempDir home, donnees;
  ScopedEnv env_home("HOME", home.path().c_str());
  struct Cas {
    const char* xdg;
    std::string attendu;
  };
  const Cas cas[] = {
      {nullptr, home.path() + "/.local/share/applications"},
      {"relative/data", home.path() + "/.local/share/applications"},
      {donnees.path().c_str(), donnees.path() + "/applications"},
  };
  for (const Cas& c : cas) {
    ScopedEnv env_xdg("XDG_DATA_HOME", c.xdg);
    Registry().DeleteKey(kCleShellFolders);
    EXPECT_EQ(DossierApplications(), c.attendu);
    AssureDossiersShell();
    EXPECT_EQ(Programmes(), c.attendu) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_TRUE(fs::is_directory(c.attendu));
    struct stat st;
    ASSERT_EQ(::stat(c.attendu.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "the freedesktop folders are the user's own";
  }
  // A value the shell already holds is the user's choice: kept.
  Registry reg;
  reg.OpenKey(kCleShellFolders, false);
  reg.WriteString("Programs", "/elsewhere");
  AssureDossiersShell();
  EXPECT_EQ(Programmes(), "/elsewhere");
}

TEST(DesktopEntryTest, ProgramsFolderThatCannotBeMadeLeavesTheValueAbsent) {
  ScopedConfigDir cfg;
  ScopedTempDir donnees;
  const std::string fichier = donnees.Write("plain", "");
  ScopedEnv env_xdg("XDG_DATA_HOME", fichier.c_str());
  EXPECT_NO_THROW(AssureDossiersShell());
  EXPECT_EQ(Programmes(), std::nullopt);
}

TEST(DesktopEntryTest, ProgramsAreRunAndOtherTargetsOpenedAndEveryEntryValidates) {
  ScopedConfigDir cfg;
  ScopedTempDir dir;
  // Blanks, quotes, dollars, backquotes and percents reach the program as
  // they are; a name in Windows-1252 is written in UTF-8, and one written
  // with "\" names the folders of "/".
  const std::string programme = dir.Write("My \"best\" $HOME `x` 100%Caf\xC3\xA9/quillmap", "#!/bin/sh\n");
  fs::permissions(programme, fs::perms::owner_all);
  const std::string manuel = dir.Write("share/index.html", "<html></html>");

  ShellLink l;
  l.SetPath(dir.path() + "\\My \"best\" $HOME `x` 100%Caf\xE9\\quillmap");
  l.SetDescription("truc");
  const std::string lien = dir.path() + "/Quillmap.desktop";
  l.Save(lien);
  EXPECT_EQ(ReadFile(lien),
            "[Desktop Entry]\nType=Application\nName=Quillmap\nComment=truc\n"
            "Exec=\"" + dir.path() + "/My \\\\\"best\\\\\" \\\\$HOME \\\\`x\\\\` 100%%Caf\xC3\xA9/quillmap\"\n"
            "Categories=Development;\n");
  AttendValide(lien);

  l.SetPath(manuel);
  const std::string aide = dir.path() + "/Help on Quillmap.desktop";
  l.Save(aide);
  EXPECT_EQ(ReadFile(aide),
            "[Desktop Entry]\nType=Application\nName=Help on Quillmap\nComment=truc\n"
            "Exec=xdg-open \"" + manuel + "\"\nCategories=Development;\n");
  AttendValide(aide);

  // A target that is not there yet is a document too, as the shell's link
  // may name one.
  l.SetPath(dir.path() + "/missing.html");
  l.Save(dir.path() + "/Help on Plenum.desktop");
  AttendValide(dir.path() + "/Help on Plenum.desktop");
}

TEST(DesktopEntryTest, StringValuesEscapeWhatTheFormatReads) {
  EXPECT_EQ(ChaineDesktop("Help on Quillmap"), "Help on Quillmap");
  EXPECT_EQ(ChaineDesktop(" a\\b\tc\nd\r"), "\\sa\\\\b\\tc\\nd\\r");
  EXPECT_EQ(ChaineDesktop("Caf\xE9"), "Caf\xC3\xA9");
}

TEST(DesktopEntryTest, SaveIntoAFolderThatIsNotThereFailsAndWritesNothing) {
  ScopedTempDir dir;
  ShellLink l;
  l.SetPath("/bin/sh");
  EXPECT_THROW(l.Save(dir.path() + "/no/such/Quillmap.desktop"), IoError);
  EXPECT_FALSE(fs::exists(dir.path() + "/no"));
}

}  // namespace
}  // namespace quillmap
