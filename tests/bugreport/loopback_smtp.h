#pragma once
// A real SMTP server (tests/bugreport/smtp_server.py, Debian's aiosmtpd) on
// 127.0.0.1 and a free port, for the life of the object: started by the
// constructor, which waits at most ten seconds for it to listen, and stopped
// by the destructor. What it saw and what it accepted are read back from
// its folder.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "support/test_support.h"

class QProcess;

namespace quillmap::test {

struct CourrierRecu {
  bool Tls = false;
  QString De;
  QStringList Pour;
  QList<QPair<QString, QString>> EnTetes;  // in order
  QByteArray Corps;                        // transfer encoding undone
  QByteArray Brut;                         // as it came after DATA, dots undone
  QString EnTete(const QString& nom) const;
};

struct CommandeVue {
  QString Pair;  // "ip:port" of the client's end
  QString Commande;
  QString Argument;
};

class LoopbackSmtp {
 public:
  // options: those of smtp_server.py (--refuse ADDRESS, --vrfy CODE, --tls CERT KEY).
  explicit LoopbackSmtp(const QStringList& options = {});
  ~LoopbackSmtp();
  LoopbackSmtp(const LoopbackSmtp&) = delete;
  LoopbackSmtp& operator=(const LoopbackSmtp&) = delete;

  bool Pret() const { return port_ > 0; }
  int Port() const { return port_; }
  QString Adresse() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
  const QString& Erreurs() const { return erreurs_; }

  std::vector<CourrierRecu> Courriers() const;
  std::vector<CommandeVue> Journal() const;
  QStringList Commandes() const;  // the commands alone, in order

 private:
  ScopedTempDir dossier_;
  std::unique_ptr<QProcess> processus_;
  int port_ = 0;
  QString erreurs_;
};

// A port of 127.0.0.1 where nothing listens.
int PortLibre();

}  // namespace quillmap::test
