#pragma once
// "Buf report": the user types a report and sends it by e-mail to the tool's
// makers through their own SMTP server, watching the transfer in the status
// bar, while a tune plays. The window remembers the server and the address
// (settings section "Internet") and suggests those of a Netscape mail client.
//
// Made once, at the first "Bug report" command, and shown modally by both
// "Bug report" items; its mail control keeps the connection between sends. Every wait of a
// send ends: on a change of the control's state, on an error, or when the
// control gives up on a silent server.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;
class QTimer;

namespace quillmap {

class TSMTP;
struct TDocInput;

// Where every report goes.
extern const char* const AdresseDestinataire;

class TfBugReport : public QDialog {
  Q_OBJECT
 public:
  explicit TfBugReport(QWidget* parent = nullptr);
  ~TfBugReport() override;

  void FormShow();
  void FormHide();
  void EnvoyerClick();
  void SMTPVerify();
  void EnvoieMessage();
  void PrepareEntetes();
  void SMTPStateChanged(int16_t etat);
  void SMTPDocInput(const TDocInput& document);
  void pSMTPError(int numero, const QString& description, bool& annule_affichage);
  void cbCouperLeSonClick();
  void ExorcisteTimer();

  QLabel* Label1 = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QLabel* Label2 = nullptr;
  QPushButton* Envoyer = nullptr;
  QLabel* Label3 = nullptr;
  QPushButton* Annuler = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* ServeurSMTP = nullptr;
  QLabel* Label5 = nullptr;
  QComboBox* email = nullptr;
  QCheckBox* cbCouperLeSon = nullptr;
  QStatusBar* StatusBar = nullptr;
  QTimer* Exorciste = nullptr;
  TSMTP* SMTP = nullptr;

  bool Verifie = false;
  bool Erreur = false;

 public slots:
  // Refused while a send runs, as the disabled Cancel button refuses Escape.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void MontreErreur(const QString& texte);
  // Processes events until fini() holds, or until nothing can change any
  // more: the control idle and no event of its own pending.
  template <class Condition>
  void Attends(Condition fini);
};

}  // namespace quillmap
