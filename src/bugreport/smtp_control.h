#pragma once
// TSMTP: the mail control the bug report window sends through. It keeps the
// members and events of the platform's SMTP control that the window uses, and
// speaks SMTP (RFC 5321) to a real server over Qt's sockets: EHLO (HELO for an
// old server), STARTTLS when the server offers it, VRFY, RSET, MAIL FROM,
// RCPT TO, DATA, QUIT.
//
// Contract:
// - One thread, the GUI's. Connect, Verify, Reset and SendDoc start a command
//   and return at once; what follows arrives through the event loop. Every
//   event is delivered from the event loop, never from inside a call of the
//   window, and one at a time in the order things happened, so a handler may
//   open a modal dialog without the control's work being re-entered.
// - Busy() is true from the start of a command until it has ended and every
//   event it raised has been delivered: a window that processes events while
//   Busy() sees the whole command, OnVerify included.
// - No wait without end: a server that stays silent for DelaiReponse
//   milliseconds (also while the host name is being resolved) is cut off, and
//   the command ends with OnError (10060).
// - Error numbers: the server's reply code when it answered (its reply lines
//   are then the Errors collection), else the Windows Sockets number of the
//   failure (11001 host not found, 10061 refused, 10060 no answer, 10054
//   closed by the server, 10051 unreachable, 10050 other network failures),
//   else one of kErreurOccupe and the others below for a wrong use.
// - The connection stays open between commands and is closed politely (QUIT)
//   when the control goes. A server that closes it meanwhile moves the control
//   to state 6; nothing is reported unless a command was running.
// - TLS follows when the server offers STARTTLS; its certificate must be
//   trusted and name the server typed, or the send fails rather than give
//   the report to another (a server that offers nothing gets it in the
//   clear, as before).
// - The conversation itself is the mail module's (smtp_connection.h), loaded
//   by the first command that needs the network. A module that cannot be
//   loaded fails that command with OnError (kErreurModule), its message
//   naming the module and the reason; the control stays disconnected.

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

namespace quillmap {

class SmtpConnection;

// The header collection of the outgoing document.
class THeaders {
 public:
  void Clear() { entetes_.clear(); }
  void Add(const QString& nom, const QString& valeur) { entetes_.push_back({nom, valeur}); }
  int Count() const { return static_cast<int>(entetes_.size()); }
  // i from 1.
  const QString& Name(int i) const { return entetes_.at(i - 1).first; }
  const QString& Value(int i) const { return entetes_.at(i - 1).second; }

 private:
  std::vector<std::pair<QString, QString>> entetes_;
};

// The outgoing document: what OnDocInput shows of the transfer. BytesTotal
// and BytesTransferred count the body as it goes on the wire (encoded, CR LF
// line ends, dots doubled), headers not included.
struct TDocInput {
  enum : int16_t { Debut = 1, EnTetes = 2, Donnees = 3, Fin = 5 };
  int16_t State = 0;
  double BytesTotal = 0;
  double BytesTransferred = 0;
  THeaders Headers;
};

struct TErreurSMTP {
  QString Description;
};

class TErreursSMTP {
 public:
  int Count() const { return static_cast<int>(erreurs_.size()); }
  const TErreurSMTP& Item(int i) const { return erreurs_.at(i - 1); }  // i from 1
  void Clear() { erreurs_.clear(); }
  void Add(const QString& description) { erreurs_.push_back({description}); }

 private:
  std::vector<TErreurSMTP> erreurs_;
};

// The control's numbers, shared with its connection.
struct SmtpCodes {
  // Connection states.
  enum : int16_t { Connexion = 1, Resolution = 2, HoteResolu = 3, Connecte = 4, Deconnexion = 5, Deconnecte = 6 };
  // Errors of a wrong use, after which nothing is sent to the server, and
  // the error of a control without its connection.
  enum : int {
    kErreurOccupe = 20001,       // a command is running
    kErreurNonConnecte = 20002,  // the command needs an open connection
    kErreurDejaConnecte = 20003,
    kErreurServeur = 20004,      // RemoteHost names no host or a wrong port
    kErreurEnTete = 20005,       // a header, address or body the mail cannot carry
    kErreurDocument = 20006,     // a document, input or output file that cannot be used
    kErreurModule = 20007,       // the mail module cannot be loaded
  };
};

class TSMTP : public QObject, public SmtpCodes {
  Q_OBJECT
 public:
  explicit TSMTP(QObject* parent = nullptr);
  ~TSMTP() override;
  TSMTP(const TSMTP&) = delete;
  TSMTP& operator=(const TSMTP&) = delete;

  // "host" or "host:port" ("[v6 address]:port"); RemotePort when it names none.
  QString RemoteHost;
  int RemotePort = 25;
  int DelaiReponse = 60000;

  int16_t State() const;
  bool Busy() const;
  const TErreursSMTP& Errors() const { return erreurs_; }
  TDocInput& DocInput() { return document_; }
  // True once the connection went through STARTTLS.
  bool Chiffre() const;

  // Arguments not given (an invalid QVariant) take RemoteHost and its port.
  void Connect(const QVariant& hote = {}, const QVariant& port = {});
  // Sends a mail on the open connection: the envelope's sender is the address
  // of the "From" header, its recipients those of "To" and "CC". document
  // must not be given; the body is donnees, or the content of the file
  // fichier_entree when that is given; fichier_sortie must be empty.
  void SendDoc(const QVariant& document, const THeaders& entetes, const QString& donnees,
               const QString& fichier_entree, const QString& fichier_sortie);
  // Asks the server whether it takes mail for adresse. OnVerify when it does,
  // or says it cannot tell (252, or VRFY refused as not implemented: 500, 502,
  // 504); nothing when it refuses the address.
  void Verify(const QString& adresse);
  // Ends the mail transaction in progress on the server (RSET), keeping the
  // connection.
  void Reset();
  // Says QUIT and closes the connection at once (states 5 and 6 follow);
  // nothing when it is not open.
  void Quit();

  // annule_affichage false (the default) after the handler: the control shows
  // the message itself.
  std::function<void(int numero, const QString& description, bool& annule_affichage)> OnError;
  std::function<void(int16_t etat)> OnStateChanged;
  std::function<void(const TDocInput& document)> OnDocInput;
  std::function<void()> OnVerify;

 private:
  // The connection, made at the first command that needs one; null, after
  // the error has been posted, when the mail module cannot be loaded.
  SmtpConnection* Conversation();
  void MontreErreur(const QString& texte);

  TErreursSMTP erreurs_;
  TDocInput document_;
  std::unique_ptr<SmtpConnection> connexion_;
  // Errors of a missing module not delivered yet.
  int echecs_en_attente_ = 0;
};

}  // namespace quillmap
