/*
 * Runs a Python mail server as a child process, learns its port from the first line it prints, and
 * reads back what it saw from JSON files in a temporary folder both sides use. Construction either
 * yields a positive port or leaves it at 0 and keeps what error text there was. The readers parse
 * the folder afresh at each call, so they return what has been written up to then.
 */
#include "bugreport/loopback_smtp.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>

namespace quillmap::test {

// The first match wins when a header is repeated, and an absent header compares equal to an empty
// one.
QString CourrierRecu::EnTete(const QString& nom) const {
  for (const auto& [n, v] : EnTetes) {
    if (n.compare(nom, Qt::CaseInsensitive) == 0) return v;
  }
  return {};
}

LoopbackSmtp::LoopbackSmtp(const QStringList& options) : processus_(std::make_unique<QProcess>()) {
  processus_->start(QStringLiteral(QUILLMAP_SYSTEM_PYTHON),
                    QStringList{QStringLiteral(QUILLMAP_SMTP_SERVER), QString::fromStdString(dossier_.path())} +
                        options);
  if (!processus_->waitForStarted(10000)) {
    erreurs_ = processus_->errorString();
    return;
  }
  // "PORT n" once it listens; a server that fails says why on stderr.
  QByteArray sortie;
  while (!sortie.contains('\n') && processus_->waitForReadyRead(10000)) sortie += processus_->readAllStandardOutput();
  // For "PORT 2525\n", mid(5) and trimmed leave "2525". Text that is not a number gives 0, which
  // counts as not ready.
  if (sortie.startsWith("PORT ")) port_ = sortie.mid(5).trimmed().toInt();
  if (port_ <= 0) {
    // Gives a failing server up to two seconds to exit, so that its whole message is there to
    // read.
    processus_->waitForFinished(2000);
    erreurs_ = QString::fromUtf8(processus_->readAllStandardError());
  }
}

LoopbackSmtp::~LoopbackSmtp() {
  processus_->closeWriteChannel();  // the server ends when its input does
  // The process must be gone before the members are destroyed, because the folder it works in is
  // removed with them.
  if (!processus_->waitForFinished(5000)) {
    processus_->kill();
    processus_->waitForFinished(5000);
  }
}

std::vector<CourrierRecu> LoopbackSmtp::Courriers() const {
  std::vector<CourrierRecu> courriers;
  // Messages are numbered from 1 without gaps: the first number that has no file ends the list.
  for (int n = 1;; ++n) {
    QFile f(QString::fromStdString(dossier_.path()) + QStringLiteral("/mail-%1.json").arg(n));
    if (!f.open(QIODevice::ReadOnly)) break;
    const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
    CourrierRecu c;
    c.Tls = o[QStringLiteral("tls")].toBool();
    c.De = o[QStringLiteral("mail_from")].toString();
    for (const QJsonValue& v : o[QStringLiteral("rcpt_tos")].toArray()) c.Pour << v.toString();
    // Headers come as [name, value] arrays rather than as an object, which keeps their order and
    // any repeated names.
    for (const QJsonValue& v : o[QStringLiteral("headers")].toArray()) {
      c.EnTetes.append({v.toArray()[0].toString(), v.toArray()[1].toString()});
    }
    // The bytes travel as base64 because a JSON string cannot hold arbitrary 8-bit data.
    c.Corps = QByteArray::fromBase64(o[QStringLiteral("body")].toString().toLatin1());
    c.Brut = QByteArray::fromBase64(o[QStringLiteral("raw")].toString().toLatin1());
    courriers.push_back(std::move(c));
  }
  return courriers;
}

std::vector<CommandeVue> LoopbackSmtp::Journal() const {
  std::vector<CommandeVue> journal;
  QFile f(QString::fromStdString(dossier_.path()) + QStringLiteral("/log.jsonl"));
  if (!f.open(QIODevice::ReadOnly)) return journal;
  for (const QByteArray& ligne : f.readAll().split('\n')) {
    // The line end after the last entry leaves an empty piece in the split.
    if (ligne.isEmpty()) continue;
    const QJsonObject o = QJsonDocument::fromJson(ligne).object();
    const QJsonArray pair = o[QStringLiteral("peer")].toArray();
    journal.push_back({pair[0].toString() + QLatin1Char(':') + QString::number(pair[1].toInt()),
                       o[QStringLiteral("cmd")].toString(), o[QStringLiteral("arg")].toString()});
  }
  return journal;
}

QStringList LoopbackSmtp::Commandes() const {
  QStringList commandes;
  for (const CommandeVue& c : Journal()) commandes << c.Commande;
  return commandes;
}

int PortLibre() {
  QTcpServer s;
  // Port 0 asks the system to pick an unused port.
  s.listen(QHostAddress::LocalHost, 0);
  return s.serverPort();  // closed again when s goes
}

}  // namespace quillmap::test
