#pragma once
// The small window in which the user picks a folder: the picture folder, a
// location, the installer's folders. A list of the current folder's parents,
// itself and its subfolders; the highlighted line is the answer.
//
// There are no drive letters here: the "Drive" field shows the mount point
// holding the highlighted folder ("/" alone for the root file system), and
// typing the path of another mount point moves the list to it. A path takes
// several keys, so the typed text counts when it is confirmed (Enter, or the
// field losing the focus), not at every key.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quillmap {

class TfRepertoire : public QDialog {
  Q_OBJECT
 public:
  // The list starts on dossier (a system path), on the current folder when
  // it is empty or cannot be listed.
  explicit TfRepertoire(QWidget* parent = nullptr, const QString& dossier = {});
  ~TfRepertoire() override;

  // Captions the window titre, opens the list on R (an empty R leaves it
  // where it was) and shows it modally (Dialogs().Execute). On OK, R becomes
  // the highlighted line's full path (a model name) and the result is true;
  // otherwise R is unchanged. Throws IoError when R names no folder.
  bool Execute(const QString& titre, std::string& R);
  // Shows the drive and the highlighted folder's path, shortened with "..."
  // to fit the window.
  void MiseAJour();

  // Opens folder (a system path) in the list: its parents, itself and its
  // subfolders, itself highlighted. False when it cannot be listed.
  bool OuvreDossier(const QString& dossier);
  // The full path of the highlighted line (system path).
  QString DossierSurligne() const;

  QLabel* Repert = nullptr;
  QLineEdit* Drive = nullptr;
  QListWidget* Rep = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  bool Occupe = false;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* objet, QEvent* e) override;

 private:
  // Moves the list to the mount point named by Drive's text when the user
  // has typed one; otherwise puts the list and the text back.
  void DriveChange();
  // Opens the highlighted folder, as a double click does.
  void OuvreSurligne();

  QWidget* Panel3 = nullptr;
  QString dossier_;  // the folder the list has opened (system path)
  // The system's mount points, read when the window is made and each time
  // it opens rather than at every move in the list.
  QStringList montages_;
};

// chemin as it fits in largeurMax pixels, largeur measuring a text: unchanged
// when it fits; otherwise the root "/" is kept, "..." follows it, and the
// characters after "..." go until the text fits, then two more for a margin.
QString RaccourcitChemin(const QString& chemin, const std::function<int(const QString&)>& largeur,
                         int largeurMax);

// The mount point that holds dossier: the longest of montages that is dossier
// itself or one of its parents; "/" when none is.
QString PointDeMontage(const QString& dossier, const QStringList& montages);
// The mount points of the system, from /proc/self/mounts; empty when it
// cannot be read.
QStringList PointsDeMontage();

}  // namespace quillmap
