#pragma once
// Every dialog the program asks the user through: the platform's (open, save,
// print, printer setup, colour, input, message) and the modal showing of our
// own windows. The windows never call QFileDialog, QMessageBox or exec()
// themselves; they call Dialogs(), so tests install a scripted service and
// run every command without a person or an event loop.

#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QUrl>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

namespace quillmap {

struct FileDialogSpec {
  QString Titre;              // empty: the platform's default title
  // Description and pattern pairs separated by "|", as the original filters:
  // "*.EMF - Enhanced Windows Metafile|*.EMF". Patterns match any letter case.
  QString Filtre;
  int IndexFiltre = 1;        // which pair is selected, from 1
  QString NomFichier;         // proposed file (full path or name), may be empty
  QString ExtensionParDefaut; // without the dot; added to a name typed without one
  bool ConfirmeEcrasement = false;  // ask before replacing an existing file
  bool CheminDoitExister = false;   // the chosen folder must exist
};

class DialogService {
 public:
  virtual ~DialogService() = default;

  // The chosen file as a system path, or nothing when cancelled.
  virtual std::optional<QString> OuvreFichier(QWidget* parent, const FileDialogSpec& spec) = 0;
  virtual std::optional<QString> SauveFichier(QWidget* parent, const FileDialogSpec& spec) = 0;
  // The print dialog on printer; true when the user confirmed printing.
  virtual bool Imprime(QWidget* parent, QPrinter& printer) = 0;
  // The printer setup dialog; what is chosen there stays on printer.
  virtual bool RegleImprimante(QWidget* parent, QPrinter& printer) = 0;
  virtual std::optional<QColor> Couleur(QWidget* parent, const QColor& initiale) = 0;
  // An input box: caption, prompt, proposed text; nothing when cancelled.
  virtual std::optional<QString> Saisie(QWidget* parent, const QString& titre, const QString& invite,
                                        const QString& proposition) = 0;
  // A message box; returns the button pressed (the Escape answer when closed).
  // bip: the platform's default sound first.
  virtual QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icone, const QString& titre,
                                              const QString& texte, QMessageBox::StandardButtons boutons,
                                              bool bip = false) = 0;
  // Shows one of our windows modally and returns its result
  // (QDialog::Accepted or Rejected).
  virtual int Execute(QDialog& fenetre) = 0;
  // Opens a document or address in the desktop's program for it.
  virtual bool OuvreUrl(const QUrl& url) = 0;
};

// The service in force; the Qt one until another is installed.
DialogService& Dialogs();
// Installs s (not owned) and returns the previous one; nullptr restores Qt's.
DialogService* InstallDialogs(DialogService* s);

// The window a message should belong to: the active window, else the
// diagram window, else none.
QWidget* FenetreActive();

// The real dialogs of Qt.
class QtDialogService : public DialogService {
 public:
  std::optional<QString> OuvreFichier(QWidget* parent, const FileDialogSpec& spec) override;
  std::optional<QString> SauveFichier(QWidget* parent, const FileDialogSpec& spec) override;
  bool Imprime(QWidget* parent, QPrinter& printer) override;
  bool RegleImprimante(QWidget* parent, QPrinter& printer) override;
  std::optional<QColor> Couleur(QWidget* parent, const QColor& initiale) override;
  std::optional<QString> Saisie(QWidget* parent, const QString& titre, const QString& invite,
                                const QString& proposition) override;
  QMessageBox::StandardButton Message(QWidget* parent, QMessageBox::Icon icone, const QString& titre,
                                      const QString& texte, QMessageBox::StandardButtons boutons,
                                      bool bip) override;
  int Execute(QDialog& fenetre) override;
  bool OuvreUrl(const QUrl& url) override;
};

// "*.DPR - Borland Delphi(tm) projects|*.dpr|..." as Qt name filters
// ("*.DPR - Borland Delphi(tm) projects (*.dpr *.DPR)").
QStringList FiltresQt(const QString& filtre);

}  // namespace quillmap
