// The mail control's connection, in the mail module: the SMTP conversation
// over Qt's sockets (Qt Network, and through it the system's name lookup and
// TLS), for the control of smtp_control.h, whose settings it reads at each
// use and whose collections and events it fills.

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QList>
#include <QSslSocket>
#include <QSysInfo>
#include <QTimer>
#include <cstring>
#include <deque>

#include "bugreport/mail_message.h"
#include "bugreport/smtp_connection.h"
#include "bugreport/smtp_control.h"
#include "platform/module.h"

namespace quillmap {

namespace {

// Windows Sockets numbers, as the platform's control reported its failures.
constexpr int kWsaReseauHorsService = 10050;
constexpr int kWsaInaccessible = 10051;
constexpr int kWsaReinitialise = 10054;
constexpr int kWsaDelai = 10060;
constexpr int kWsaRefuse = 10061;
constexpr int kWsaHoteInconnu = 11001;

// Bodies go to the socket in pieces of this size, each one reported.
constexpr qint64 kMorceau = 16 * 1024;

QString Q(const char* s) { return QString::fromUtf8(s); }

// Turns Qt's socket error into the Winsock number that OnError is given: a refused connection
// becomes 10061. Errors without a counterpart here fall to 10050.
int NumeroWinsock(QAbstractSocket::SocketError e) {
  switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return kWsaRefuse;
    case QAbstractSocket::RemoteHostClosedError: return kWsaReinitialise;
    case QAbstractSocket::HostNotFoundError: return kWsaHoteInconnu;
    case QAbstractSocket::SocketTimeoutError: return kWsaDelai;
    case QAbstractSocket::NetworkError: return kWsaInaccessible;
    default: return kWsaReseauHorsService;
  }
}

// What a reply says after its code: "550-5.1.1 unknown" gives "5.1.1 unknown".
QString TexteDeLigne(const QString& ligne) { return ligne.size() > 4 ? ligne.mid(4) : QString(); }

// One SMTP session driven by the event loop; nothing in it waits. A command starts at Commence and
// ends in Termine, directly or through Echec. In between, phase_ says which answer is awaited,
// SurLecture gathers that answer, and TraiteReponse picks the next step from the phase. Outcomes
// reach the owner as queued events, not as return values.
class SmtpClient : public QObject, public SmtpConnection, public SmtpCodes {
 public:
  explicit SmtpClient(SmtpControle controle);
  ~SmtpClient() override;

  int16_t State() const override { return etat_; }
  bool Busy() const override;
  bool Chiffre() const override;
  void Connect(const QVariant& hote, const QVariant& port) override;
  void SendDoc(const QVariant& document, const THeaders& entetes, const QString& donnees,
               const QString& fichier_entree, const QString& fichier_sortie) override;
  void Verify(const QString& adresse) override;
  void Reset() override;
  void Quit() override;

 private:
  // Commande is what the owner asked for, Phase the step it has reached. Envoi, for instance, goes
  // through Mail, Rcpt (one reply per recipient), Data, Corps and FinCorps, or from a refusal to
  // Rset.
  enum class Commande { Aucune, Connexion, Verification, Reinitialisation, Envoi };
  enum class Phase {
    Repos, Resolution, ConnexionTcp, Accueil, Ehlo, Helo, StartTls, Chiffrement,
    Reponse,  // a single command's reply (VRFY, RSET)
    Mail, Rcpt, Data, Corps, FinCorps, Rset
  };
  // One whole reply, with all its lines. Code is the number on the last line, or 0 when none could
  // be read; a phase that checks the code takes 0 as a refusal.
  struct Reponse {
    int Code = 0;
    std::vector<QString> Lignes;
  };

  bool Commence(Commande c);
  void Termine();
  void PosteEtat(int16_t etat);
  void PosteDocument();
  void PosteErreur(int numero, const QString& description);
  void Poste(std::function<void()> evenement);
  void Distribue();

  void Resolu(const QHostInfo& info);
  void ConnecteAdresseSuivante();
  void SurConnexionTcp();
  void SurLecture();
  void SurErreurSocket();
  void SurFermeture();
  void SurDelai();
  void SurEcriture(qint64 octets);
  void TraiteReponse(const Reponse& r);
  void TraiteAccueil(const Reponse& r);
  void TraiteEhlo(const Reponse& r);
  void TraiteEnvoi(const Reponse& r);
  void EnvoieCommande(const QByteArray& ligne);
  void EcritSuite();
  void ArmeDelai();
  // The command fails: OnError, the end of the document for a send, then the
  // connection closes when it can no longer serve (fermer).
  void Echec(int numero, const QString& description, const Reponse* reponse, bool fermer);
  void Ferme(bool poli);
  QByteArray NomEhlo() const;

  // Declared before the two references below, which point into it: members are initialised in this
  // order.
  SmtpControle controle_;
  TErreursSMTP& erreurs_;
  TDocInput& document_;

  // The state the owner sees. It changes only in PosteEtat, so that each change also gives an
  // event.
  int16_t etat_ = Deconnecte;
  Commande commande_ = Commande::Aucune;
  Phase phase_ = Phase::Repos;
  std::deque<std::function<void()>> evenements_;
  bool distribution_prevue_ = false;
  bool en_distribution_ = false;

  QSslSocket* socket_ = nullptr;
  QTimer* delai_ = nullptr;
  int recherche_ = -1;  // the host lookup under way
  QString hote_;
  int port_ = 25;
  QList<QHostAddress> adresses_;
  // Bytes received that do not make a whole line yet. en_cours_ likewise holds the lines of a
  // reply whose last line has not come.
  QByteArray tampon_;
  Reponse en_cours_;
  bool offre_starttls_ = false;
  // Set once the TLS session stands: the second EHLO must neither ask for STARTTLS again nor fall
  // back to HELO.
  bool ehlo_apres_tls_ = false;

  // The send under way.
  QByteArray expediteur_;
  std::vector<QByteArray> destinataires_;
  size_t prochain_destinataire_ = 0;
  QByteArray entetes_envoyes_;
  QByteArray corps_;
  qint64 corps_ecrit_ = 0;  // handed to the socket
};

SmtpClient::SmtpClient(SmtpControle controle)
    : controle_(std::move(controle)), erreurs_(controle_.Errors), document_(controle_.Document),
      delai_(new QTimer(this)) {
  delai_->setSingleShot(true);
  connect(delai_, &QTimer::timeout, this, &SmtpClient::SurDelai);
}

SmtpClient::~SmtpClient() {
  if (recherche_ >= 0) QHostInfo::abortHostLookup(recherche_);
  if (socket_ != nullptr) {
    // Cut off first: the abort below would otherwise call SurFermeture on an object being
    // destroyed.
    socket_->disconnect(this);
    // Only an idle connection gets a QUIT: in the middle of a mail's text the server would read it
    // as part of the mail.
    if (socket_->state() == QAbstractSocket::ConnectedState && commande_ == Commande::Aucune && etat_ == Connecte) {
      // Handed to the system without waiting: the server sees a clean end.
      socket_->write("QUIT\r\n");
      socket_->flush();
    }
    socket_->abort();
  }
}

// Stays true until the last event has been delivered. Commence looks at commande_ alone, so a
// handler can start the next command although Busy still says true.
bool SmtpClient::Busy() const { return commande_ != Commande::Aucune || !evenements_.empty() || en_distribution_; }

bool SmtpClient::Chiffre() const { return socket_ != nullptr && socket_->isEncrypted(); }

// ---------------------------------------------------------------------------
// Events: queued, then delivered one at a time from the event loop.

void SmtpClient::Poste(std::function<void()> evenement) {
  evenements_.push_back(std::move(evenement));
  // One queued call empties the whole queue, so a second is not scheduled while one is pending.
  // The caller never sees a handler run inside its own call.
  if (distribution_prevue_) return;
  distribution_prevue_ = true;
  QMetaObject::invokeMethod(this, &SmtpClient::Distribue, Qt::QueuedConnection);
}

void SmtpClient::Distribue() {
  distribution_prevue_ = false;
  // A handler's modal dialog runs an event loop: what arrives then waits for
  // the outer delivery, so that events stay in order.
  if (en_distribution_) return;
  en_distribution_ = true;
  while (!evenements_.empty()) {
    // Taken off the queue before it runs: the handler may post more events, and this loop delivers
    // them in their turn.
    std::function<void()> evenement = std::move(evenements_.front());
    evenements_.pop_front();
    evenement();
  }
  en_distribution_ = false;
}

void SmtpClient::PosteEtat(int16_t etat) {
  // The state changes at once but the handler hears of it later. After Connect, State() already
  // says Resolution when OnStateChanged is given Connexion.
  etat_ = etat;
  Poste([this, etat] {
    if (controle_.OnStateChanged) controle_.OnStateChanged(etat);
  });
}

void SmtpClient::PosteDocument() {
  // The copy keeps the document as it is now; document_ may have moved on by the time the handler
  // runs.
  Poste([this, copie = document_] {
    if (controle_.OnDocInput) controle_.OnDocInput(copie);
  });
}

void SmtpClient::PosteErreur(int numero, const QString& description) {
  // The number is a reply code, a Winsock number or one of the control's own. Unless a handler
  // sets annule, the error is also shown, as in "354 - text"; without a handler it is always
  // shown.
  Poste([this, numero, description] {
    bool annule = false;
    if (controle_.OnError) controle_.OnError(numero, description, annule);
    if (!annule) {
      controle_.Affiche(QStringLiteral("%1 - %2").arg(QString::number(numero), description));
    }
  });
}

// ---------------------------------------------------------------------------
// Commands

bool SmtpClient::Commence(Commande c) {
  // A refused command leaves the running one and its error list untouched. Connexion alone may
  // start without a connection; Connect itself turns away a second one.
  if (commande_ != Commande::Aucune) {
    PosteErreur(kErreurOccupe, Q("The SMTP control is busy with another command"));
    return false;
  }
  if (c != Commande::Connexion && etat_ != Connecte) {
    PosteErreur(kErreurNonConnecte, Q("Not connected to an SMTP server"));
    return false;
  }
  erreurs_.Clear();
  commande_ = c;
  return true;
}

// Frees the control for the next command. The socket and etat_ are left alone, so a connection
// that still serves stays open.
void SmtpClient::Termine() {
  commande_ = Commande::Aucune;
  phase_ = Phase::Repos;
  delai_->stop();
}

// Starting the timer again replaces the wait under way: the limit is on the silence between two
// steps, not on the whole command. The setting, in milliseconds, is read each time, so a change
// counts from the next step.
void SmtpClient::ArmeDelai() { delai_->start(controle_.DelaiReponse); }

void SmtpClient::Connect(const QVariant& hote, const QVariant& port) {
  if (commande_ == Commande::Aucune && etat_ == Connecte) {
    PosteErreur(kErreurDejaConnecte, Q("Already connected to SMTP server: ") + controle_.RemoteHost);
    return;
  }
  // An argument left out falls back to the control's own property. The port is only the default
  // given to AnalyseServeur; the port it returns is the one used.
  const QString texte = hote.isValid() ? hote.toString() : controle_.RemoteHost;
  const int port_par_defaut = port.isValid() ? port.toInt() : controle_.RemotePort;
  const QByteArray octets = texte.toUtf8();
  std::optional<ServeurSmtp> serveur = AnalyseServeur(octets.toStdString(), port_par_defaut);
  if (!serveur || ContientControle(octets.toStdString())) {
    PosteErreur(kErreurServeur,
                QStringLiteral("\"%1\" names no SMTP server: give a host name, or a host name and a port "
                               "(host:port)").arg(texte));
    return;
  }
  // Only now does the control become busy: a server name that cannot be used leaves the state as
  // it was.
  if (!Commence(Commande::Connexion)) return;
  hote_ = QString::fromStdString(serveur->Hote);
  port_ = serveur->Port;
  PosteEtat(Connexion);
  PosteEtat(Resolution);
  phase_ = Phase::Resolution;
  ArmeDelai();
  recherche_ = QHostInfo::lookupHost(hote_, this, &SmtpClient::Resolu);
}

void SmtpClient::Resolu(const QHostInfo& info) {
  // Drops the result of a lookup that was given up or replaced: recherche_ is then -1 or another
  // number.
  if (info.lookupId() != recherche_) return;
  recherche_ = -1;
  if (phase_ != Phase::Resolution) return;
  if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
    Echec(kWsaHoteInconnu, QStringLiteral("Host not found: %1").arg(hote_), nullptr, true);
    return;
  }
  PosteEtat(HoteResolu);
  adresses_ = info.addresses();
  ConnecteAdresseSuivante();
}

void SmtpClient::ConnecteAdresseSuivante() {
  // The socket is made once and serves every later connection, so its signals are connected only
  // here.
  if (socket_ == nullptr) {
    socket_ = new QSslSocket(this);
    connect(socket_, &QAbstractSocket::connected, this, &SmtpClient::SurConnexionTcp);
    connect(socket_, &QIODevice::readyRead, this, &SmtpClient::SurLecture);
    connect(socket_, &QAbstractSocket::errorOccurred, this, &SmtpClient::SurErreurSocket);
    connect(socket_, &QAbstractSocket::disconnected, this, &SmtpClient::SurFermeture);
    connect(socket_, &QIODevice::bytesWritten, this, &SmtpClient::SurEcriture);
    connect(socket_, &QSslSocket::encrypted, this, [this] {
      // The greeting is not repeated: the server waits for a new EHLO.
      phase_ = Phase::Ehlo;
      ehlo_apres_tls_ = true;
      EnvoieCommande("EHLO " + NomEhlo());
    });
  }
  // The socket must be unconnected before connectToHost, and nothing learnt from the previous
  // address, such as a half-read reply or an offer of STARTTLS, may carry over.
  socket_->abort();
  tampon_.clear();
  en_cours_ = {};
  offre_starttls_ = false;
  ehlo_apres_tls_ = false;
  // The list must not be empty here; both callers check it first. What remains is for
  // SurErreurSocket to try.
  const QHostAddress adresse = adresses_.takeFirst();
  phase_ = Phase::ConnexionTcp;
  ArmeDelai();
  socket_->connectToHost(adresse, static_cast<quint16>(port_));
}

void SmtpClient::SurConnexionTcp() {
  phase_ = Phase::Accueil;
  ArmeDelai();
}

void SmtpClient::Verify(const QString& adresse) {
  // A line break in the address would end the VRFY line and start another command.
  if (ContientControle(adresse.toStdString())) {
    PosteErreur(kErreurEnTete, Q("An address cannot hold line breaks or other control characters"));
    return;
  }
  if (!Commence(Commande::Verification)) return;
  phase_ = Phase::Reponse;
  EnvoieCommande("VRFY " + adresse.toUtf8());
}

void SmtpClient::Reset() {
  if (!Commence(Commande::Reinitialisation)) return;
  phase_ = Phase::Reponse;
  EnvoieCommande("RSET");
}

void SmtpClient::Quit() {
  if (commande_ != Commande::Aucune) {
    PosteErreur(kErreurOccupe, Q("The SMTP control is busy with another command"));
    return;
  }
  // Without a connection there is nothing to end, and that is not reported as an error.
  if (etat_ == Connecte) Ferme(true);
}

void SmtpClient::SendDoc(const QVariant& document, const THeaders& entetes, const QString& donnees,
                    const QString& fichier_entree, const QString& fichier_sortie) {
  if ((document.isValid() && !document.toString().isEmpty()) || !fichier_sortie.isEmpty()) {
    PosteErreur(kErreurDocument, Q("The SMTP control sends text or a file only; it writes no output file"));
    return;
  }
  EnTetes liste;
  std::vector<std::string> destinataires;
  std::string expediteur;
  // The headers count from 1. Everything that can be wrong with the mail is checked before
  // Commence, so a bad one never reaches the server.
  for (int i = 1; i <= entetes.Count(); ++i) {
    const std::string nom = entetes.Name(i).toStdString();
    const std::string valeur = entetes.Value(i).toStdString();
    if (!NomEnTeteValide(nom) || ContientControle(valeur)) {
      PosteErreur(kErreurEnTete, QStringLiteral("The header \"%1\" cannot be sent: a header holds no line break "
                                                "or other control character").arg(entetes.Name(i)));
      return;
    }
    const QString n = entetes.Name(i).toLower();
    // With several From headers the last one gives the sender. To and CC add up in order, without
    // removing duplicates: an address in both gets two RCPT commands.
    if (n == Q("from")) expediteur = AdresseDe(valeur);
    if (n == Q("to") || n == Q("cc")) {
      for (std::string& a : AdressesDe(valeur)) destinataires.push_back(std::move(a));
    }
    liste.emplace_back(nom, valeur);
  }
  if (expediteur.empty() || destinataires.empty()) {
    PosteErreur(kErreurEnTete, Q("A mail needs a sender (From) and a recipient (To or CC)"));
    return;
  }
  QByteArray corps = donnees.toUtf8();
  if (!fichier_entree.isEmpty()) {
    QFile f(fichier_entree);
    if (!f.open(QIODevice::ReadOnly)) {
      PosteErreur(kErreurDocument, QStringLiteral("Cannot read %1: %2").arg(fichier_entree, f.errorString()));
      return;
    }
    // The file's bytes replace donnees altogether, and unlike donnees they are not converted to
    // UTF-8.
    corps = f.readAll();
  }
  // From here the command is running, and only a reply, a socket event or the timer can end it:
  // returning before MAIL FROM is written would leave the control busy.
  if (!Commence(Commande::Envoi)) return;

  // A view into corps, which must stay unchanged until the encoded copy is in corps_.
  const std::string_view vue(corps.constData(), static_cast<size_t>(corps.size()));
  const CodageCorps codage = CodagePour(vue);
  bool ascii = true;
  // One byte of 0x80 or more is enough to clear it: "é" in UTF-8 is C3 A9.
  for (char c : vue) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  const std::string date = QDateTime::currentDateTime().toString(Qt::RFC2822Date).toStdString();
  entetes_envoyes_ = QByteArray::fromStdString(EnTetesTransmis(liste, date, codage, ascii));
  corps_ = QByteArray::fromStdString(CorpsTransmis(vue, codage));
  expediteur_ = QByteArray::fromStdString(expediteur);
  destinataires_.clear();
  for (const std::string& d : destinataires) destinataires_.push_back(QByteArray::fromStdString(d));
  prochain_destinataire_ = 0;
  corps_ecrit_ = 0;

  document_.Headers = entetes;
  document_.State = TDocInput::Debut;
  // Counts the encoded text without the headers, the same measure as corps_ecrit_, so that the two
  // meet at the end.
  document_.BytesTotal = static_cast<double>(corps_.size());
  document_.BytesTransferred = 0;
  PosteDocument();
  phase_ = Phase::Mail;
  EnvoieCommande("MAIL FROM:<" + expediteur_ + ">");
}

// ---------------------------------------------------------------------------
// The conversation

void SmtpClient::EnvoieCommande(const QByteArray& ligne) {
  // The caller sets phase_ first, since the reply is read according to it. The line comes without
  // its line end and must not hold another.
  ArmeDelai();
  socket_->write(ligne + "\r\n");
}

QByteArray SmtpClient::NomEhlo() const {
  // A name the server can look up, else the address literal of our end.
  const QString machine = QSysInfo::machineHostName();
  // "pc.example.org" is sent as it is; "laptop" has no dot, so the address is used instead. That
  // address is known only once the socket is connected.
  if (machine.contains(QLatin1Char('.')) && !ContientControle(machine.toStdString()) &&
      !machine.contains(QLatin1Char(' '))) {
    return machine.toUtf8();
  }
  const QHostAddress locale = socket_->localAddress();
  if (locale.protocol() == QAbstractSocket::IPv6Protocol) {
    return "[IPv6:" + locale.toString().toUtf8() + "]";
  }
  return "[" + locale.toString().toUtf8() + "]";
}

void SmtpClient::SurLecture() {
  tampon_ += socket_->readAll();
  ArmeDelai();
  for (;;) {
    // What follows the last line feed stays in tampon_ and is completed by the next read.
    const qsizetype fin = tampon_.indexOf('\n');
    if (fin < 0) break;
    QByteArray ligne = tampon_.left(fin);
    tampon_.remove(0, fin + 1);
    if (ligne.endsWith('\r')) ligne.chop(1);
    bool code_lu = false;
    const int code = ligne.size() >= 3 ? ligne.left(3).toInt(&code_lu) : 0;
    en_cours_.Lignes.push_back(QString::fromUtf8(ligne));
    // "250-mail", "250-STARTTLS" and "250 SIZE" make one reply of three lines: the hyphen
    // announces another line, the space ends the reply.
    if (code_lu && ligne.size() >= 4 && ligne[3] == '-') continue;  // more lines follow
    en_cours_.Code = code_lu ? code : 0;
    Reponse reponse = std::move(en_cours_);
    en_cours_ = {};
    TraiteReponse(reponse);
    // STARTTLS: what came in the clear after the server's go-ahead is not
    // read as part of the secure conversation.
    if (phase_ == Phase::Chiffrement || socket_ == nullptr || !socket_->isOpen()) {
      tampon_.clear();
      break;
    }
  }
}

void SmtpClient::TraiteReponse(const Reponse& r) {
  switch (phase_) {
    case Phase::Repos:
      // Unasked: a server that ends an idle connection says 421 first.
      if (r.Code == 421) Ferme(false);
      return;
    case Phase::Accueil:
      TraiteAccueil(r);
      return;
    case Phase::Ehlo:
    case Phase::Helo:
    case Phase::StartTls:
      TraiteEhlo(r);
      return;
    case Phase::Reponse:
      if (r.Code == 421) {
        Echec(r.Code, QStringLiteral("The SMTP server %1 closed the connection").arg(hote_), &r, true);
      } else if (commande_ == Commande::Verification) {
        // OnVerify means "not refused" rather than "confirmed": 252 is a server that will not say,
        // and 500, 502 and 504 are servers that do not support the command.
        const bool accepte = r.Code == 250 || r.Code == 251 || r.Code == 252 || r.Code == 500 || r.Code == 502 ||
                             r.Code == 504;
        Termine();
        if (accepte) {
          Poste([this] {
            if (controle_.OnVerify) controle_.OnVerify();
          });
        }
      } else if (r.Code == 250) {
        Termine();
      } else {
        Echec(r.Code, QStringLiteral("The SMTP server %1 refused to reset the mail transaction").arg(hote_), &r,
              false);
      }
      return;
    case Phase::Rset:
      // Echec has already reported the refusal that led to this RSET, so its answer changes
      // nothing whatever the code; the control just becomes free again.
      Termine();
      return;
    default:
      TraiteEnvoi(r);
      return;
  }
}

void SmtpClient::TraiteAccueil(const Reponse& r) {
  if (r.Code != 220) {
    Echec(r.Code, QStringLiteral("The SMTP server %1 refused the connection").arg(hote_), &r, true);
    return;
  }
  phase_ = Phase::Ehlo;
  EnvoieCommande("EHLO " + NomEhlo());
}

void SmtpClient::TraiteEhlo(const Reponse& r) {
  auto connecte = [this] {
    PosteEtat(Connecte);
    Termine();
  };
  if (phase_ == Phase::StartTls) {
    if (r.Code == 220) {
      phase_ = Phase::Chiffrement;
      // The report is only as private as the server is the one typed: its
      // certificate must be trusted and name it. A server that cannot show
      // one fails the send rather than take the report in the clear.
      socket_->setPeerVerifyMode(QSslSocket::VerifyPeer);
      // The socket was connected to an address, so the name the certificate must match has to be
      // given here.
      socket_->setPeerVerifyName(hote_);
      socket_->startClientEncryption();
      ArmeDelai();
    } else {
      connecte();  // offered, then refused: the mail goes in the clear
    }
    return;
  }
  if (r.Code != 250) {
    // HELO is tried only when the server does not know EHLO, and only before TLS; any other
    // refusal ends the connection.
    if (phase_ == Phase::Ehlo && !ehlo_apres_tls_ && (r.Code == 500 || r.Code == 502)) {
      phase_ = Phase::Helo;  // a server older than ESMTP
      EnvoieCommande("HELO " + NomEhlo());
      return;
    }
    Echec(r.Code, QStringLiteral("The SMTP server %1 refused the greeting").arg(hote_), &r, true);
    return;
  }
  if (phase_ == Phase::Ehlo && !ehlo_apres_tls_) {
    // The first line holds the server's greeting; the extensions start at the second.
    for (size_t i = 1; i < r.Lignes.size(); ++i) {
      if (TexteDeLigne(r.Lignes[i]).trimmed().compare(Q("STARTTLS"), Qt::CaseInsensitive) == 0) {
        offre_starttls_ = true;
      }
    }
    if (offre_starttls_ && QSslSocket::supportsSsl()) {
      phase_ = Phase::StartTls;
      EnvoieCommande("STARTTLS");
      return;
    }
  }
  connecte();
}

void SmtpClient::TraiteEnvoi(const Reponse& r) {
  switch (phase_) {
    case Phase::Mail:
      if (r.Code != 250) {
        Echec(r.Code, QStringLiteral("The SMTP server refused the sender <%1>").arg(QString::fromUtf8(expediteur_)),
              &r, false);
        return;
      }
      phase_ = Phase::Rcpt;
      EnvoieCommande("RCPT TO:<" + destinataires_[prochain_destinataire_] + ">");
      return;
    case Phase::Rcpt:
      // 251 accepts the recipient too, with the mail to be forwarded. A single refusal fails the
      // whole mail, even when earlier recipients were accepted.
      if (r.Code != 250 && r.Code != 251) {
        Echec(r.Code,
              QStringLiteral("The SMTP server refused the recipient <%1>")
                  .arg(QString::fromUtf8(destinataires_[prochain_destinataire_])),
              &r, false);
        return;
      }
      if (++prochain_destinataire_ < destinataires_.size()) {
        EnvoieCommande("RCPT TO:<" + destinataires_[prochain_destinataire_] + ">");
        return;
      }
      phase_ = Phase::Data;
      EnvoieCommande("DATA");
      return;
    case Phase::Data:
      if (r.Code != 354) {
        Echec(r.Code, Q("The SMTP server refused to take the mail's text"), &r, false);
        return;
      }
      document_.State = TDocInput::EnTetes;
      PosteDocument();
      // Set before the writes: SurEcriture ignores bytes written in any other phase, and the text
      // would stop after its first piece.
      phase_ = Phase::Corps;
      // No event of its own: the progress events that SurEcriture posts carry this state.
      document_.State = TDocInput::Donnees;
      ArmeDelai();
      socket_->write(entetes_envoyes_);
      EcritSuite();
      return;
    case Phase::FinCorps:
      if (r.Code != 250) {
        Echec(r.Code, Q("The SMTP server refused the mail"), &r, false);
        return;
      }
      document_.State = TDocInput::Fin;
      PosteDocument();
      Termine();
      return;
    default:
      // A reply while the text goes out: the server gave up on it.
      Echec(r.Code, Q("The SMTP server stopped the transfer"), &r, true);
      return;
  }
}

void SmtpClient::EcritSuite() {
  // A text of 40000 bytes goes out as 16384, 16384 and 7232. At the end, or for an empty text, n
  // is 0 and nothing is written.
  const qint64 n = std::min(kMorceau, static_cast<qint64>(corps_.size()) - corps_ecrit_);
  if (n > 0) {
    socket_->write(corps_.constData() + corps_ecrit_, n);
    corps_ecrit_ += n;
  }
}

void SmtpClient::SurEcriture(qint64) {
  if (phase_ != Phase::Corps) return;
  ArmeDelai();
  // The next piece waits until the socket's buffer is empty, so a large mail is not copied there
  // whole.
  if (socket_->bytesToWrite() > 0) return;
  // Everything handed over so far is on its way.
  document_.BytesTransferred = static_cast<double>(corps_ecrit_);
  PosteDocument();
  // An empty text gets here once the headers are gone, and goes straight on to the final dot.
  if (corps_ecrit_ < corps_.size()) {
    EcritSuite();
    return;
  }
  phase_ = Phase::FinCorps;
  // The dot ends the mail only on a line of its own, so what was written before it must end with a
  // line break. The phase is already FinCorps, so these bytes do not come back as progress.
  socket_->write(".\r\n");
}

// ---------------------------------------------------------------------------
// Failures and the end of the connection

void SmtpClient::Echec(int numero, const QString& description, const Reponse* reponse, bool fermer) {
  // The list is filled before the event is queued: the OnError handler finds the server's own
  // words in it.
  erreurs_.Clear();
  if (reponse != nullptr) {
    for (const QString& ligne : reponse->Lignes) erreurs_.Add(TexteDeLigne(ligne));
  }
  PosteErreur(numero, description);
  const bool envoi = commande_ == Commande::Envoi;
  // A failed send ends with Fin just as a successful one does; the OnError event queued before it
  // tells them apart.
  if (envoi) {
    document_.State = TDocInput::Fin;
    PosteDocument();
  }
  if (fermer || socket_ == nullptr || socket_->state() != QAbstractSocket::ConnectedState) {
    Ferme(false);
    Termine();
  } else if (envoi) {
    // The server keeps the refused transaction until told otherwise.
    phase_ = Phase::Rset;
    // commande_ stays Envoi until the answer comes, so no new command can slip in between the
    // refusal and the RSET.
    EnvoieCommande("RSET");
  } else {
    Termine();
  }
}

void SmtpClient::Ferme(bool poli) {
  if (recherche_ >= 0) {
    QHostInfo::abortHostLookup(recherche_);
    recherche_ = -1;
  }
  const bool etait_connecte = socket_ != nullptr && socket_->state() == QAbstractSocket::ConnectedState;
  // The state becomes Deconnecte before the abort below: the socket may then signal its closing at
  // once, and SurFermeture must find nothing left to report.
  if (etat_ != Deconnecte) {
    if (etait_connecte) PosteEtat(Deconnexion);
    PosteEtat(Deconnecte);
  }
  phase_ = Phase::Repos;
  adresses_.clear();
  if (socket_ != nullptr) {
    if (etait_connecte && poli) {
      // Flushed at once because abort throws away what is still waiting to be written. The
      // server's answer is not awaited.
      socket_->write("QUIT\r\n");
      socket_->flush();
    }
    socket_->abort();
  }
  tampon_.clear();
}

void SmtpClient::SurErreurSocket() {
  if (socket_ == nullptr) return;
  const QAbstractSocket::SocketError e = socket_->error();
  if (phase_ == Phase::ConnexionTcp && !adresses_.isEmpty()) {
    // The host's next address, once the socket has finished with this one.
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Checked again because the timer may have ended the command before this queued call
          // runs.
          if (phase_ == Phase::ConnexionTcp && !adresses_.isEmpty()) ConnecteAdresseSuivante();
        },
        Qt::QueuedConnection);
    return;
  }
  // Between two commands a lost connection is no command's failure: the owner hears of the change
  // of state, not of an error.
  if (commande_ == Commande::Aucune) {
    if (etat_ != Deconnecte) Ferme(false);
    return;
  }
  if (phase_ == Phase::Chiffrement) {
    Echec(kWsaReseauHorsService,
          QStringLiteral("The secure connection with %1 failed: %2").arg(hote_, socket_->errorString()), nullptr,
          true);
    return;
  }
  const QString quoi =
      phase_ == Phase::ConnexionTcp
          ? QStringLiteral("Cannot connect to %1 port %2: %3").arg(hote_, QString::number(port_), socket_->errorString())
          : QStringLiteral("The connection with %1 failed: %2").arg(hote_, socket_->errorString());
  Echec(NumeroWinsock(e), quoi, nullptr, true);
}

void SmtpClient::SurFermeture() {
  // Either Ferme has already announced the end, or one address failed and SurErreurSocket decides
  // what follows.
  if (etat_ == Deconnecte || phase_ == Phase::ConnexionTcp) return;
  if (commande_ != Commande::Aucune) {
    Echec(kWsaReinitialise, QStringLiteral("The SMTP server %1 closed the connection").arg(hote_), nullptr, true);
    return;
  }
  Ferme(false);
}

void SmtpClient::SurDelai() {
  // SurLecture also starts the timer for a line that comes between commands; it then runs out with
  // nothing to fail.
  if (commande_ == Commande::Aucune) return;
  // Rounded up to whole seconds for the message: 1500 ms is shown as 2 s.
  const int secondes = (controle_.DelaiReponse + 999) / 1000;
  const QString quoi = phase_ == Phase::Resolution
                           ? QStringLiteral("The host name %1 could not be looked up within %2 s")
                           : phase_ == Phase::ConnexionTcp
                                 ? QStringLiteral("No connection with %1 within %2 s")
                                 : QStringLiteral("The SMTP server %1 did not answer within %2 s");
  Echec(kWsaDelai, quoi.arg(hote_, QString::number(secondes)), nullptr, true);
}

std::unique_ptr<SmtpConnection> Cree(SmtpControle controle) { return std::make_unique<SmtpClient>(std::move(controle)); }

// What the module hands to the program: the one function that makes a connection.
const TableMail kTable = {Cree};

}  // namespace

}  // namespace quillmap

// Looked up by its plain C name. The table is given only to a caller with exactly the same version
// string, since another version could lay it out differently; any other gets null. version itself
// must not be null.
extern "C" __attribute__((visibility("default"))) const void* quillmap_module_entry(const char* version) {
  return std::strcmp(version, quillmap::VersionModules()) == 0 ? &quillmap::kTable : nullptr;
}
