// The installer's window, driven offscreen: the boxes offered by the files
// beside it, each item installed and removed by a click and read back by the
// refresh, the group and its desktop entries, stores that fail, and the
// question about the settings at the end.

#include "install/install_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QPalette>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop_entry.h"
#include "platform/profile_file.h"
#include "platform/registry.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"
#include "ui/directory_window.h"

namespace quillmap {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::ScopedEnv;
using test::ScopedTempDir;

constexpr const char* kDisque = "\\Software\\Brannoch\\Quillmap\\Disque";
constexpr const char* kQuestion = "Do you want to delete your Quillmap's parameters inthe registry ?";

std::optional<std::string> Valeur(const std::string& cle, const std::string& nom) {
  Registry reg;
  if (!reg.OpenKey(cle, false)) return std::nullopt;
  return reg.ReadString(nom);
}

void Cle(const std::string& cle) { ASSERT_TRUE(Registry().OpenKey(cle, true)); }

bool Offert(const QWidget* w) { return !w->isHidden(); }

class InstallWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::AssureApplication();
    repertoire_ = std::make_unique<TfRepertoire>();
    bin_ = prefix_.MakeDir("bin");
    applications_ = donnees_.path() + "/applications";
  }

  // The product as `cmake --install` lays it out under prefix_.
  void Produit() {
    Executable("bin/quillmap");
    Executable("bin/quillmap-install");
    prefix_.Write("lib/quillmap/libQuillmap_Expert2.so", "ELF");
    prefix_.Write("share/doc/quillmap/manual/index.html", "<html></html>");
  }
  void Executable(const std::string& relatif) {
    fs::permissions(prefix_.Write(relatif, "#!/bin/sh\n"), fs::perms::owner_all);
  }

  std::unique_ptr<TfInstall> Ouvre() {
    return std::make_unique<TfInstall>(QString::fromStdString(bin_),
                                       QString::fromStdString(bin_ + "/quillmap-install"), *repertoire_);
  }

  // Checks cbGroupe, answering the folder choice with its starting folder.
  void CreeGroupe(TfInstall& f) {
    dialogs_.SurExecute = [](QDialog&) { return int(QDialog::Accepted); };
    f.cbGroupe->click();
    ASSERT_TRUE(f.cbGroupe->isChecked());
  }

  std::string Ini() const { return windows_.path() + "/Delphi.INI"; }
  std::string Groupe() const { return applications_ + "/Quillmap"; }

  // Makes every atomic replacement of fichier fail: its temporary file
  // cannot be made in its folder. False, and the test skips, when file
  // permissions cannot be made to bind this thread (a root without the right
  // to give up its capabilities).
  bool BloqueEcriture(const std::string& fichier) {
    if (!permissions_) permissions_.emplace();
    if (!permissions_->Lient()) return false;
    const fs::path dossier = fs::path(fichier).parent_path();
    fs::permissions(dossier, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    bloques_.push_back(dossier);
    return true;
  }
  void TearDown() override {
    permissions_.reset();
    for (const fs::path& d : bloques_) fs::permissions(d, fs::perms::owner_write, fs::perm_options::add);
  }

  std::vector<test::MessageVu> Erreurs() const {
    std::vector<test::MessageVu> erreurs;
    for (const auto& m : dialogs_.Messages) {
      if (m.Icone == QMessageBox::Critical) erreurs.push_back(m);
    }
    return erreurs;
  }

  test::ScopedConfigDir cfg_;
  ScopedTempDir windows_, donnees_, home_, prefix_;
  ScopedEnv env_windows_{"QUILLMAP_WINDOWS_DIR", windows_.path().c_str()};
  ScopedEnv env_donnees_{"XDG_DATA_HOME", donnees_.path().c_str()};
  ScopedEnv env_home_{"HOME", home_.path().c_str()};
  test::ScriptedDialogs dialogs_;
  std::unique_ptr<TfRepertoire> repertoire_;
  std::string bin_, applications_;
  std::optional<test::PermissionsAppliquees> permissions_;
  std::vector<fs::path> bloques_;
};

TEST_F(InstallWindowTest, FolderWithoutTheProductOffersOnlyTheGroupAndTheInstallersShortcut) {
  // Every Delphi and Lazarus is there: only the missing files hold the
  // boxes back.
  Cle("\\Software\\Borland\\Delphi\\2.0\\Experts");
  Cle("\\Software\\Borland\\Delphi\\3.0\\Experts");
  Cle("\\Software\\Borland\\Delphi\\2.0\\Transfer");
  windows_.Write("Delphi.INI", "[Transfer]\nCount=0\n");
  home_.Write(".lazarus/environmentoptions.xml", ReadFile(std::string(QUILLMAP_FIXTURES_DIR) +
                                                          "/install/lazbuild/environmentoptions.xml"));
  auto f = Ouvre();
  EXPECT_FALSE(Offert(f->Experts));
  EXPECT_FALSE(Offert(f->Programme));
  EXPECT_TRUE(Offert(f->cbGroupe));
  EXPECT_FALSE(Offert(f->Groupe));

  CreeGroupe(*f);
  EXPECT_TRUE(Offert(f->Groupe));
  EXPECT_FALSE(Offert(f->cbQuillmap));
  EXPECT_FALSE(Offert(f->cbAide));
  EXPECT_FALSE(Offert(f->cbPlenum));
  EXPECT_TRUE(Offert(f->cbInstall));
  EXPECT_FALSE(f->cbInstall->isChecked()) << "the group alone makes no shortcut";
}

TEST_F(InstallWindowTest, ExpertIsOfferedPerDelphiPresentAndRegisteredByItsBox) {
  Produit();
  auto f = Ouvre();
  EXPECT_FALSE(Offert(f->Experts)) << "no Delphi";

  Cle("\\Software\\Borland\\Delphi\\2.0\\Experts");
  Cle("\\Software\\Borland\\Delphi\\3.0\\Experts");
  f->Refresh();
  EXPECT_TRUE(Offert(f->Experts));
  EXPECT_TRUE(Offert(f->D2));
  EXPECT_FALSE(Offert(f->D3)) << "no libQuillmap_Expert.so beside it";
  EXPECT_FALSE(f->D2->isChecked());

  f->D2->click();
  EXPECT_EQ(Valeur("\\Software\\Borland\\Delphi\\2.0\\Experts", "Quillmap_Expert2"),
            prefix_.path() + "/lib/quillmap/libQuillmap_Expert2.so");
  f->Refresh();
  EXPECT_TRUE(f->D2->isChecked());
  f->D2->click();
  EXPECT_EQ(Valeur("\\Software\\Borland\\Delphi\\2.0\\Experts", "Quillmap_Expert2"), std::nullopt);

  // A registration that names a file no longer there is not one.
  Registry reg;
  reg.OpenKey("\\Software\\Borland\\Delphi\\2.0\\Experts", false);
  reg.WriteString("Quillmap_Expert2", "/gone/libQuillmap_Expert2.so");
  f->Refresh();
  EXPECT_FALSE(f->D2->isChecked());

  // Delphi gone between the refresh and the click: told, and nothing made.
  Registry().DeleteKey("\\Software\\Borland\\Delphi\\2.0");
  f->D2->click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Texte, QStringLiteral("Delphi 2.0 doesn't seem to be installed."));
  EXPECT_EQ(dialogs_.Messages[0].Icone, QMessageBox::NoIcon);
  EXPECT_FALSE(Registry().KeyExists("\\Software\\Borland\\Delphi\\2.0"));
  f->Refresh();
  EXPECT_FALSE(Offert(f->D2));

  prefix_.Write("lib/quillmap/libQuillmap_Expert.so", "ELF");
  auto g = Ouvre();
  EXPECT_TRUE(Offert(g->D3));
  g->D3->click();
  EXPECT_EQ(Valeur("\\Software\\Borland\\Delphi\\3.0\\Experts", "Quillmap_Expert"),
            prefix_.path() + "/lib/quillmap/libQuillmap_Expert.so");
}

// The tool box of each store: the entry in the middle of the list, the
// gap closed, the entry back at the end, and rewritten in place when the
// box is checked while the entry already stands.
struct CasOutil {
  const char* nom;
  QCheckBox* TfInstall::*box;
  std::function<void(const std::vector<std::string>&)> remplit;  // sets the list's paths
  std::function<std::vector<std::string>()> lit;                 // entries 0 to Count - 1: "title|path"
};

TEST_F(InstallWindowTest, ToolBoxRemovesWithoutGapAppendsOnceAndRewritesInPlace) {
  Produit();
  const std::string programme = bin_ + "/quillmap";
  const std::string cle = "\\Software\\Borland\\Delphi\\2.0\\Transfer";
  const CasOutil cas[] = {
      {"Delphi 1", &TfInstall::OD1,
       [this](const std::vector<std::string>& chemins) {
         std::string texte = "; Delphi 1.0\r\n[Transfer]\r\nCount=" + std::to_string(chemins.size()) + "\r\n";
         for (size_t n = 0; n < chemins.size(); ++n) {
           const std::string i = std::to_string(n);
           texte += "Title" + i + "=T" + i + "\r\nPath" + i + "=" + chemins[n] + "\r\nWorkingDir" + i +
                    "=\r\nParams" + i + "=old\r\n";
         }
         windows_.Write("Delphi.INI", texte + "[Other]\r\nX=1\r\n");
       },
       [this] {
         TIniFile ini("Delphi.INI");
         std::vector<std::string> entrees;
         const int count = std::stoi(ini.ReadString("Transfer", "Count", "0"));
         for (int n = 0; n < count; ++n) {
           const std::string i = std::to_string(n);
           entrees.push_back(ini.ReadString("Transfer", "Title" + i, "?") + "|" +
                             ini.ReadString("Transfer", "Path" + i, "?"));
         }
         EXPECT_EQ(ini.ReadString("Transfer", "Path" + std::to_string(count), "#"), "#");
         EXPECT_EQ(ini.ReadString("Other", "X", "#"), "1");
         return entrees;
       }},
      {"Delphi 2", &TfInstall::OD2,
       [cle](const std::vector<std::string>& chemins) {
         Registry reg;
         reg.DeleteKey(cle);
         reg.OpenKey(cle, true);
         reg.WriteString("Count", std::to_string(chemins.size()));
         for (size_t n = 0; n < chemins.size(); ++n) {
           const std::string i = std::to_string(n);
           reg.WriteString("Title" + i, "T" + i);
           reg.WriteString("Path" + i, chemins[n]);
           reg.WriteString("WorkingDir" + i, "");
           reg.WriteString("Params" + i, "old");
         }
       },
       [cle] {
         Registry reg;
         reg.OpenKey(cle, false);
         std::vector<std::string> entrees;
         const int count = std::stoi(reg.ReadString("Count").value_or("0"));
         for (int n = 0; n < count; ++n) {
           const std::string i = std::to_string(n);
           entrees.push_back(reg.ReadString("Title" + i).value_or("?") + "|" + reg.ReadString("Path" + i).value_or("?"));
         }
         EXPECT_FALSE(reg.ValueExists("Path" + std::to_string(count)));
         return entrees;
       }},
  };
  const std::string notre = "Quillmap on current file|" + programme;
  for (const CasOutil& c : cas) {
    SCOPED_TRACE(c.nom);
    c.remplit({"/bin/grep", programme, "/bin/make"});
    auto f = Ouvre();
    QCheckBox* box = (*f).*(c.box);
    ASSERT_TRUE(Offert(box));
    EXPECT_TRUE(box->isChecked());

    box->click();
    EXPECT_EQ(c.lit(), (std::vector<std::string>{"T0|/bin/grep", "T2|/bin/make"})) << "no gap";
    f->Refresh();
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(c.lit(), (std::vector<std::string>{"T0|/bin/grep", "T2|/bin/make", notre})) << "at the end";
    f->Refresh();
    EXPECT_TRUE(box->isChecked());
    box->click();
    box->click();
    EXPECT_EQ(c.lit(), (std::vector<std::string>{"T0|/bin/grep", "T2|/bin/make", notre})) << "still once";

    // The entry appears between two refreshes, and the box, still
    // unchecked, is checked: the entry is rewritten where it stands.
    c.remplit({"/bin/grep", "/bin/make"});
    f->Refresh();
    ASSERT_FALSE(box->isChecked());
    c.remplit({"/bin/grep", programme, "/bin/make"});
    box->click();
    EXPECT_EQ(c.lit(), (std::vector<std::string>{"T0|/bin/grep", notre, "T2|/bin/make"})) << "in place";
    EXPECT_TRUE(dialogs_.Messages.empty());
  }
}

TEST_F(InstallWindowTest, Delphi1WithoutTransferCountIsAbsent) {
  Produit();
  windows_.Write("Delphi.INI", "[Transfer]\r\nTitle0=Grep\r\n");
  auto f = Ouvre();
  EXPECT_TRUE(Offert(f->Programme));
  EXPECT_FALSE(Offert(f->OD1));
  EXPECT_FALSE(Offert(f->OD2));
  EXPECT_FALSE(Offert(f->OD3));

  // Clicked all the same (it vanished after a refresh): told, nothing written.
  f->OD1->click();
  ASSERT_EQ(dialogs_.Messages.size(), 1u);
  EXPECT_EQ(dialogs_.Messages[0].Texte, QStringLiteral("Delphi 1.0 doesn't seem to be installed."));
  EXPECT_EQ(ReadFile(Ini()), "[Transfer]\r\nTitle0=Grep\r\n");
  Cle("\\Software\\Borland\\Delphi\\3.0");
  f->Refresh();
  f->OD3->click();
  EXPECT_EQ(dialogs_.Messages.back().Texte, QStringLiteral("Delphi 3.0 doesn't seem to be installed."));
  EXPECT_FALSE(Registry().KeyExists("\\Software\\Borland\\Delphi\\3.0\\Transfer"));
}

TEST_F(InstallWindowTest, StoreThatCannotBeWrittenIsToldAndItsBoxShowsUncheckedWithNothingLost) {
  Produit();
  windows_.Write("Delphi.INI", "[Transfer]\nCount=1\nPath0=/bin/grep\n");
  Cle("\\Software\\Borland\\Delphi\\2.0\\Transfer");
  Cle("\\Software\\Borland\\Delphi\\2.0\\Experts");
  home_.Write(".lazarus/environmentoptions.xml",
              ReadFile(std::string(QUILLMAP_FIXTURES_DIR) + "/install/lazbuild/environmentoptions.xml"));
  const std::string lazarus = home_.path() + "/.lazarus/environmentoptions.xml";
  auto f = Ouvre();
  const std::string hive = ReadFile(HivePath(RootKey::CurrentUser));
  const std::string ini = ReadFile(Ini());
  const std::string options = ReadFile(lazarus);

  // The hive's lock cannot be taken; the two files cannot be replaced.
  fs::remove(HivePath(RootKey::CurrentUser) + ".lock");
  fs::create_directories(HivePath(RootKey::CurrentUser) + ".lock");
  if (!BloqueEcriture(Ini()) || !BloqueEcriture(lazarus)) QUILLMAP_SKIP_HORS_CI("file permissions do not bind here");
  struct Cas {
    QCheckBox* box;
    std::string fichier;  // named by the error
  };
  const Cas cas[] = {{f->D2, HivePath(RootKey::CurrentUser)},
                     {f->OD1, Ini()},
                     {f->OD2, HivePath(RootKey::CurrentUser)},
                     {f->ODLazarus, lazarus}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.box->text().toStdString());
    ASSERT_TRUE(Offert(c.box));
    dialogs_.Messages.clear();
    c.box->click();
    ASSERT_EQ(Erreurs().size(), 1u);
    EXPECT_TRUE(Erreurs()[0].Texte.contains(QString::fromStdString(c.fichier))) << Erreurs()[0].Texte.toStdString();
    f->Refresh();
    EXPECT_FALSE(c.box->isChecked());
  }
  EXPECT_EQ(ReadFile(HivePath(RootKey::CurrentUser)), hive);
  EXPECT_EQ(ReadFile(Ini()), ini);
  EXPECT_EQ(ReadFile(lazarus), options);
}

TEST_F(InstallWindowTest, LazarusToolIsHiddenUntilLazarusIsSetUpThenAddedAndRemoved) {
  Produit();
  auto f = Ouvre();
  EXPECT_FALSE(Offert(f->ODLazarus)) << "Lazarus never started by this user";

  const std::string lazarus = home_.Write(
      ".lazarus/environmentoptions.xml",
      ReadFile(std::string(QUILLMAP_FIXTURES_DIR) + "/install/lazarus-ide/environmentoptions.xml"));
  const std::string avant = ReadFile(lazarus);
  f->Refresh();
  ASSERT_TRUE(Offert(f->ODLazarus));
  EXPECT_FALSE(f->ODLazarus->isChecked());
  f->ODLazarus->click();
  EXPECT_NE(ReadFile(lazarus).find("<Filename Value=\"" + bin_ + "/quillmap\"/>"), std::string::npos);
  f->Refresh();
  EXPECT_TRUE(f->ODLazarus->isChecked());
  f->ODLazarus->click();
  EXPECT_EQ(ReadFile(lazarus), avant);

  // A file the IDE could not read either: shown unchecked, told on a click.
  home_.Write(".lazarus/environmentoptions.xml", "<CONFIG><Environment");
  f->Refresh();
  EXPECT_TRUE(Offert(f->ODLazarus));
  EXPECT_FALSE(f->ODLazarus->isChecked());
  f->ODLazarus->click();
  ASSERT_EQ(Erreurs().size(), 1u);
  EXPECT_TRUE(Erreurs()[0].Texte.startsWith(QString::fromStdString(lazarus + ":1: ")))
      << Erreurs()[0].Texte.toStdString();
  EXPECT_EQ(ReadFile(lazarus), "<CONFIG><Environment");
}

TEST_F(InstallWindowTest, CancellingTheFolderChoiceLeavesTheGroupUncheckedAndMakesNothing) {
  Produit();
  auto f = Ouvre();
  EXPECT_EQ(f->ProgramsFolder, applications_) << "the shell's programs folder is the applications folder";
  QString depart;
  dialogs_.SurExecute = [&](QDialog&) {
    depart = repertoire_->DossierSurligne();
    return int(QDialog::Rejected);
  };
  f->cbGroupe->click();
  EXPECT_EQ(dialogs_.FenetresVues, std::vector<QString>{QStringLiteral("Where putting Quillmap group ?")});
  EXPECT_EQ(depart, QString::fromStdString(applications_));
  EXPECT_FALSE(f->cbGroupe->isChecked());
  EXPECT_FALSE(Offert(f->Groupe));
  EXPECT_EQ(f->GroupDir, "");
  EXPECT_TRUE(fs::is_empty(applications_));
  EXPECT_FALSE(f->Busy);
}

TEST_F(InstallWindowTest, GroupHoldsValidShortcutsThatTheRefreshFollowsAndGoesWithThem) {
  Produit();
  auto f = Ouvre();
  CreeGroupe(*f);
  EXPECT_EQ(f->GroupDir, Groupe());
  ASSERT_TRUE(fs::is_directory(Groupe()));
  EXPECT_FALSE(Offert(f->cbPlenum)) << "no help file of the association beside it";

  struct Cas {
    QCheckBox* box;
    const char* fichier;
    std::string exec;
  };
  const Cas cas[] = {
      {f->cbQuillmap, "Quillmap.desktop", "\"" + bin_ + "/quillmap\""},
      {f->cbAide, "Help on Quillmap.desktop", "xdg-open \"" + prefix_.path() + "/share/doc/quillmap/manual/index.html\""},
      {f->cbInstall, "Installer-Uninstaller.desktop", "\"" + bin_ + "/quillmap-install\""},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.fichier);
    ASSERT_TRUE(Offert(c.box));
    c.box->click();
    EXPECT_TRUE(c.box->isChecked());
    const std::string lien = Groupe() + "/" + c.fichier;
    const std::string texte = ReadFile(lien);
    EXPECT_NE(texte.find("\nExec=" + c.exec + "\n"), std::string::npos) << texte;
    EXPECT_NE(texte.find("\nComment=truc\n"), std::string::npos) << texte;
    std::optional<std::string> plaintes = test::DesktopFileValidate(lien);
    if (!plaintes) QUILLMAP_SKIP_HORS_CI("desktop-file-validate is not installed (bash scripts/setup installs it)");
    EXPECT_EQ(*plaintes, "") << texte;
  }

  // A link removed behind the window's back: unchecked at the next refresh.
  fs::remove(Groupe() + "/Help on Quillmap.desktop");
  f->Refresh();
  EXPECT_FALSE(f->cbAide->isChecked());
  EXPECT_FALSE(fs::exists(Groupe() + "/Help on Quillmap.desktop"));
  EXPECT_TRUE(f->cbQuillmap->isChecked());

  f->cbGroupe->click();
  EXPECT_FALSE(fs::exists(Groupe()));
  EXPECT_FALSE(f->cbGroupe->isChecked());
  EXPECT_FALSE(Offert(f->Groupe));
  EXPECT_EQ(f->GroupDir, "");
  EXPECT_FALSE(f->Busy);
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(InstallWindowTest, ForeignFileKeepsTheGroupFolderButTheProductsEntriesGo) {
  Produit();
  auto f = Ouvre();
  CreeGroupe(*f);
  f->cbQuillmap->click();
  f->cbInstall->click();
  const std::string etranger = Groupe() + "/Someone else's.desktop";
  std::ofstream(etranger) << "[Desktop Entry]\n";

  f->cbGroupe->click();
  EXPECT_FALSE(fs::exists(Groupe() + "/Quillmap.desktop"));
  EXPECT_FALSE(fs::exists(Groupe() + "/Installer-Uninstaller.desktop"));
  EXPECT_TRUE(fs::exists(etranger));
  EXPECT_FALSE(f->cbGroupe->isChecked());
  EXPECT_FALSE(f->cbQuillmap->isChecked());
  EXPECT_EQ(f->GroupDir, "") << "forgotten all the same";
  EXPECT_FALSE(Offert(f->Groupe));
}

TEST_F(InstallWindowTest, GroupOrShortcutThatCannotBeMadeShowsUncheckedWithoutAWord) {
  Produit();
  auto f = Ouvre();
  // A folder where nobody, root included, makes anything.
  dialogs_.SurExecute = [&](QDialog&) {
    EXPECT_TRUE(repertoire_->OuvreDossier(QStringLiteral("/proc")));
    return int(QDialog::Accepted);
  };
  f->cbGroupe->click();
  EXPECT_FALSE(f->cbGroupe->isChecked());
  EXPECT_FALSE(Offert(f->Groupe));
  EXPECT_FALSE(fs::exists("/proc/Quillmap"));

  CreeGroupe(*f);
  if (!BloqueEcriture(Groupe() + "/Quillmap.desktop")) QUILLMAP_SKIP_HORS_CI("file permissions do not bind here");
  f->cbQuillmap->click();
  EXPECT_FALSE(f->cbQuillmap->isChecked());
  EXPECT_FALSE(fs::exists(Groupe() + "/Quillmap.desktop"));
  EXPECT_TRUE(dialogs_.Messages.empty());
}

TEST_F(InstallWindowTest, ClosingWithSomethingInstalledRecordsTheFoldersForTheNextStart) {
  Produit();
  auto f = Ouvre();
  CreeGroupe(*f);
  f.reset();
  EXPECT_TRUE(dialogs_.Messages.empty()) << "no question";
  EXPECT_EQ(Valeur(kDisque, "Repertoire_Quillmap"), bin_ + "/");
  EXPECT_EQ(Valeur(kDisque, "Repertoire_Raccourcis"), Groupe());

  auto g = Ouvre();
  EXPECT_EQ(g->GroupDir, Groupe());
  EXPECT_TRUE(g->cbGroupe->isChecked());
  EXPECT_TRUE(Offert(g->Groupe));
}

TEST_F(InstallWindowTest, ClosingWithNothingInstalledOffersToDeleteTheSettings) {
  struct Cas {
    QMessageBox::StandardButton reponse;
    bool autre;  // another product of the same publisher
    bool produit, editeur;  // left afterwards
  };
  const Cas cas[] = {{QMessageBox::No, false, true, true},
                     {QMessageBox::Yes, false, false, false},
                     {QMessageBox::Yes, true, false, true}};
  for (const Cas& c : cas) {
    SCOPED_TRACE(std::string(c.reponse == QMessageBox::Yes ? "Yes" : "No") + (c.autre ? ", another product" : ""));
    Registry().DeleteKey("\\Software\\Brannoch");
    if (c.autre) Cle("\\Software\\Brannoch\\Plenum");
    auto f = Ouvre();
    dialogs_.Messages.clear();
    dialogs_.Reponses = {c.reponse};
    f.reset();
    ASSERT_EQ(dialogs_.Messages.size(), 1u) << "asked even where the product never ran";
    const test::MessageVu& m = dialogs_.Messages[0];
    EXPECT_EQ(m.Texte, QString::fromLatin1(kQuestion));
    EXPECT_EQ(m.Titre, QStringLiteral("Uninstaller"));
    EXPECT_EQ(m.Icone, QMessageBox::NoIcon);
    EXPECT_EQ(m.Boutons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(Registry().KeyExists("\\Software\\Brannoch\\Quillmap"), c.produit);
    EXPECT_EQ(Registry().KeyExists("\\Software\\Brannoch"), c.editeur);
  }
}

TEST_F(InstallWindowTest, RefreshBlinksTheLedEverySecondAndWaitsWhileBusy) {
  Produit();
  Cle("\\Software\\Borland\\Delphi\\2.0\\Transfer");
  auto f = Ouvre();
  EXPECT_TRUE(f->TimerExpert->isActive());
  EXPECT_EQ(f->TimerExpert->interval(), 1000);
  const QColor face = f->palette().color(QPalette::Button);
  EXPECT_EQ(f->LED->Couleur(), face) << "the first refresh turns the white LED";
  f->TimerExpertTimer();
  EXPECT_EQ(f->LED->Couleur(), QColor(Qt::red));
  f->TimerExpertTimer();
  EXPECT_EQ(f->LED->Couleur(), face);

  // While the window changes its boxes, a change is no click.
  f->Busy = true;
  f->OD2->click();
  f->TimerExpertTimer();
  EXPECT_EQ(f->LED->Couleur(), face);
  EXPECT_EQ(Valeur("\\Software\\Borland\\Delphi\\2.0\\Transfer", "Count"), std::nullopt);
  f->Busy = false;
  f->TimerExpertTimer();
  EXPECT_FALSE(f->OD2->isChecked());
}

}  // namespace
}  // namespace quillmap
