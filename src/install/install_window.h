#pragma once
// The installer-uninstaller's one window: a check box per item that can be
// installed, each showing, read back from the disk every second, whether its
// item is installed, and installing or removing it at once when clicked. No
// file is copied: the items are entries in the registry and profile
// stand-ins, an external tool in the Lazarus IDE's options, and desktop
// entries in a group folder of the desktop's application menu. Unchecking
// everything is uninstalling; closing with nothing left installed offers to
// delete the product's settings.
//
// The product's files are looked for in the layout that `cmake --install`
// gives them, from the installer's folder InstallDir (<prefix>/bin/):
//   ProgramFile     InstallDir + "quillmap"
//   Expert2File     <prefix>/lib/quillmap/libQuillmap_Expert2.so
//   Expert3File     <prefix>/lib/quillmap/libQuillmap_Expert.so
//   HelpFile        <prefix>/share/doc/quillmap/manual/index.html
//   PlenumHelpFile  <prefix>/share/doc/plenum/index.html
// A file that is missing when the window is made takes its boxes away.
//
// A box's click handler also runs when the window itself changes the box
// (the refresh does, every second): Busy, set meanwhile, makes the expert,
// tool and group handlers do nothing; the shortcut handlers run anyway, and
// then only write what is already on disk.
//
// Paths kept here are model text (Windows-1252), as the stores hold them.

#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <string>

#include "platform/registry.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

namespace quillmap {

class TIniFile;
class TfRepertoire;

// A small filled circle of one colour.
class CircleShape : public QWidget {
 public:
  explicit CircleShape(QWidget* parent = nullptr);
  QColor Couleur() const { return couleur_; }
  void SetCouleur(const QColor& c);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  QColor couleur_ = Qt::white;
};

class TfInstall : public QWidget {
 public:
  // installDir: the installer's folder (a system path); installeur: its own
  // path, the target of its shortcut; repertoire: the folder choice, which
  // must outlive the window. Runs FormCreate. Throws IoError when
  // installDir's name holds characters the stores cannot keep.
  TfInstall(const QString& installDir, const QString& installeur, TfRepertoire& repertoire,
            QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~TfInstall() override;

  void FormCreate();
  // Records the folders when something is installed, otherwise offers to
  // delete the settings. Failures are told in a message box.
  void FormDestroy();
  // Reads every item back from the disk into its box; nothing while Busy.
  void Refresh();
  void TimerExpertTimer() { Refresh(); }

  void D2Click();
  void D3Click();
  void OD1Click();
  void OD2Click();
  void OD3Click();
  void ODLazarusClick();
  void cbGroupeClick();
  void cbQuillmapClick();
  void cbAideClick();
  void cbPlenumClick();
  void cbInstallClick();
  void BitBtn1Click();

  QPlainTextEdit* Memo1 = nullptr;
  CircleShape* LED = nullptr;
  QLabel* Label1 = nullptr;
  QGroupBox* Experts = nullptr;
  QCheckBox* D2 = nullptr;
  QCheckBox* D3 = nullptr;
  QPlainTextEdit* Memo2 = nullptr;
  QGroupBox* Programme = nullptr;
  QCheckBox* OD1 = nullptr;
  QCheckBox* OD2 = nullptr;
  QCheckBox* OD3 = nullptr;
  QCheckBox* ODLazarus = nullptr;  // "Tool in Lazarus"
  QPlainTextEdit* Memo3 = nullptr;
  QCheckBox* cbGroupe = nullptr;
  QGroupBox* Groupe = nullptr;
  QCheckBox* cbQuillmap = nullptr;
  QCheckBox* cbAide = nullptr;
  QCheckBox* cbPlenum = nullptr;
  QCheckBox* cbInstall = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QTimer* TimerExpert = nullptr;

  bool Busy = false;
  std::string InstallDir;  // with its trailing "/"
  std::string ProgramFile, Expert2File, Expert3File, HelpFile, PlenumHelpFile, InstallerFile;
  bool ProgramExiste = false, Expert2Existe = false, Expert3Existe = false, HelpExiste = false,
       PlenumHelpExiste = false;
  std::string ProgramsFolder;
  std::string GroupDir;  // without a trailing "/"; empty: no group
  // The four link files in GroupDir; empty while there is no group.
  std::string LienQuillmap, LienAide, LienPlenum, LienInstall;
  // The Lazarus IDE's options of this user (a system path).
  std::string LazarusFile;

 private:
  void CreeControles();
  void DisposeControles();
  void RelieEvenements();
  void CalculeLiens();
  void RafraichitExperts();
  void RafraichitOutils();
  void RafraichitRaccourcis();
  void ClicExpert(QCheckBox* box, const char* version, const char* valeur, const std::string& fichier);
  void ClicOutilRegistre(QCheckBox* box, const char* version);
  void ClicRaccourci(QCheckBox* box, const std::string& lien, const std::string& cible);
  // The application's reports: a plain message, and an error's.
  void Message(const QString& texte);
  void Erreur(const std::exception& e);

  TfRepertoire& repertoire_;
  Registry reg_;
  std::unique_ptr<TIniFile> ini_;
};

}  // namespace quillmap
