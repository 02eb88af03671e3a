#pragma once
// The diagram window: the one window every command starts from. It holds the
// current file and the composed diagram, drives the load of a project into
// the model, shows the diagram stretched in a scrollable view, reports
// progress in its two-panel status bar, and dispatches the menu commands.

#include <QMainWindow>
#include <QPoint>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "model/diagram.h"
#include "platform/font_metrics.h"
#include "platform/metafile.h"
#include "ui/print_module.h"

class QAction;
class QLabel;
class QMenu;

namespace quillmap {

class CyclesWindow;
class RegIniFile;
class TFile;
class TImageDiagramme;

class TfQuillmap : public QMainWindow {
  Q_OBJECT
 public:
  // arguments: the command line without the program's name; the first one,
  // when there is one and ModeExpert is False, is the file to load at the
  // first paint.
  explicit TfQuillmap(const QStringList& arguments = {}, QWidget* parent = nullptr);
  // Saves the two options of the Options menu.
  ~TfQuillmap() override;

  void ChargeDiagramme();
  void ComposeMetafile();
  bool PointeFichier(int X, int Y);
  void ImageMouseDown(Qt::MouseButton bouton, int X, int Y);
  // Shift+F10 and the Menu key: the pop-up of the unit under the pointer, or
  // of the root when the pointer is over none.
  void MenuAuClavier();
  // Ctrl and the wheel: each notch (crans > 0 towards the picture) doubles
  // or halves the picture, the point image (image coordinates) staying at
  // vue (the view's coordinates), under the pointer.
  void ZoomMolette(int crans, QPoint image, QPoint vue);
  void DesactiveMenus();
  void ActiveMenus();
  void MenusDeDepart();
  void SauveOptions(RegIniFile& store);
  // A file to load at the next paint (the IDE's project, a test).
  void DemandeChargement(const QString& fichier);

  // Commands, by menu item.
  void Ouvrir1Click();
  void Sauver1Click();
  void Imprimante1Click();
  void Imprimer1Click();
  void Copier1Click();
  void x21Click();
  void N21Click();
  void Tailledelafentre1Click();
  void Listedesfichiers1Click();
  // Opens (or brings forward) the cycles window, listing the cycles of the
  // loaded project.
  void Cycles1Click();
  void Unitsdebase1Click();
  void Localisations1Click();
  void Arationdudiagramme1Click();
  // The directive options' window; the project is loaded again on OK.
  void Compilationconditionnelle1Click();
  void Rpertoiredimagespourladocumentation1Click();
  void InstallerdansBorlandDelphicommeoutil1Click();
  // Writes the project's documentation book through MSWord (none: nothing).
  void GnrerunedocumentationsousWord1Click();
  void WordClick();
  void Rubriquesdaide1Click();
  void Aproposde1Click();
  void Rapportdebogue1Click();
  void Rapportdebogue2Click();
  void Plenum1Click();
  void Inspecter1Click();
  void Editer1Click();

  // The current file (the open dialog's file name), a system path.
  QString NomFichier;
  bool ChargementDemande = false;
  // Before Metafile, which records with it.
  FontMetrics Mesure;
  TMetafile Metafile;
  QPoint PointZoom{0, 0};
  TFile* FichierPointe = nullptr;
  bool PremierAffichage = true;
  // Made by the first print command, by the print module (print_module.h):
  // a printer brings up the system's print service (CUPS and what it stands
  // on), which a run that never prints does without.
  TImprimante Imprimante;
  // The links drawn in red over the diagram: the cycle chosen in the cycles
  // window (a child of this window, made at its first opening), none when
  // it is closed. Emptied before a load frees the units they point at.
  std::vector<DiagramLink> LiensEnRouge;
  CyclesWindow* FenetreCycles = nullptr;

  TImageDiagramme* Image = nullptr;
  QLabel* Panneau0 = nullptr;
  QLabel* Panneau1 = nullptr;

  QMenu* Fichier1 = nullptr;
  QAction* Ouvrir1 = nullptr;
  QAction* Sauver1 = nullptr;
  QAction* Imprimante1 = nullptr;
  QAction* Imprimer1 = nullptr;
  QAction* Quitter1 = nullptr;
  QMenu* Edition1 = nullptr;
  QAction* Copier1 = nullptr;
  QAction* GnrerunedocumentationsousWord1 = nullptr;
  QMenu* Zoom1 = nullptr;
  QAction* x21 = nullptr;
  QAction* N21 = nullptr;
  QAction* Tailledelafentre1 = nullptr;
  QAction* Listedesfichiers1 = nullptr;
  QAction* Cycles1 = nullptr;
  QAction* Recharge1 = nullptr;
  QAction* Redessinne1 = nullptr;
  QMenu* Options1 = nullptr;
  QAction* Unitsdebase1 = nullptr;
  QAction* Localisations1 = nullptr;
  QAction* Arationdudiagramme1 = nullptr;
  QAction* Compilationconditionnelle1 = nullptr;
  QAction* Afficherlalistedesfichiers1 = nullptr;
  QAction* RglagePortraitPaysageautomatiquedelimpression1 = nullptr;
  QAction* Rpertoiredimagespourladocumentation1 = nullptr;
  QAction* InstallerdansBorlandDelphicommeoutil1 = nullptr;
  QAction* Word = nullptr;
  QMenu* Aide1 = nullptr;
  QAction* Rubriquesdaide1 = nullptr;
  QAction* Aproposde1 = nullptr;
  QAction* Rapportdebogue1 = nullptr;
  QAction* Plenum1 = nullptr;

  QMenu* PopupMenu = nullptr;
  QAction* Zoomx21 = nullptr;
  QAction* Zoom21 = nullptr;
  QAction* truc1 = nullptr;
  QAction* Inspecter1 = nullptr;
  QAction* Editer1 = nullptr;
  QAction* Rapportdebogue2 = nullptr;
  QAction* MenuClavier = nullptr;  // no menu item: its shortcuts only

  // Where the pop-up menu last went (tests look, the window pops it up).
  QPoint PositionPopup;
  // false: the pop-up is prepared but not shown (tests).
  bool AfficherPopup = true;

 protected:
  void showEvent(QShowEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  bool event(QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void CreeMenus();
  // The composed diagram on the clipboard, and handed to the word processor.
  void DeposeDiagrammeSurPressePapiers();
  void EtiquetteWord();
  // Runs a command; what it throws is shown to the user (the application's
  // default handler), except a fatal error, which the hooks already showed.
  void Execute(const std::function<void()>& commande);
  void MontreErreur(const QString& texte);
  QPrinter& ImprimanteDuDiagramme();
};

}  // namespace quillmap
