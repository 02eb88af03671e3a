#pragma once
// The mail control's connection (smtp_control.h): the SMTP conversation over
// the network, in the mail module quillmap-mail.so with the libraries it
// stands on (Qt Network, and through it the system's resolver, Kerberos and
// TLS). The control makes it at its first command, which loads the module:
// sending a report is what maps them.
//
// The connection reads the control's settings (RemoteHost, RemotePort,
// DelaiReponse) at each use, fills the control's Errors and DocInput, and
// raises the control's events, each delivered from the event loop as the
// control's contract says. An error no handler took is shown through the
// function it was given, the program's own dialogs. It knows the control
// only through SmtpControle, never its class: what the module's code uses
// of the program's is plain data and functions.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace quillmap {

class THeaders;
class TErreursSMTP;
struct TDocInput;

// What a connection shares with its control, which outlives it.
struct SmtpControle {
  const QString& RemoteHost;
  const int& RemotePort;
  const int& DelaiReponse;
  TErreursSMTP& Errors;
  TDocInput& Document;
  const std::function<void(int numero, const QString& description, bool& annule_affichage)>& OnError;
  const std::function<void(int16_t etat)>& OnStateChanged;
  const std::function<void(const TDocInput& document)>& OnDocInput;
  const std::function<void()>& OnVerify;
  // Shows the message of an error no handler took.
  std::function<void(const QString& texte)> Affiche;
};

class SmtpConnection {
 public:
  virtual ~SmtpConnection() = default;
  virtual int16_t State() const = 0;
  virtual bool Busy() const = 0;
  virtual bool Chiffre() const = 0;
  virtual void Connect(const QVariant& hote, const QVariant& port) = 0;
  virtual void SendDoc(const QVariant& document, const THeaders& entetes, const QString& donnees,
                       const QString& fichier_entree, const QString& fichier_sortie) = 0;
  virtual void Verify(const QString& adresse) = 0;
  virtual void Reset() = 0;
  virtual void Quit() = 0;
};

inline constexpr const char* kModuleMail = "quillmap-mail";

// The mail module's table of functions.
struct TableMail {
  std::unique_ptr<SmtpConnection> (*Cree)(SmtpControle controle);
};

}  // namespace quillmap
