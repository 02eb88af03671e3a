#include "bugreport/smtp_control.h"

#include <QMessageBox>

#include "bugreport/smtp_connection.h"
#include "platform/module.h"
#include "ui/dialog_service.h"

namespace quillmap {

TSMTP::TSMTP(QObject* parent) : QObject(parent) {}

// The connection goes first: it says QUIT while the control is whole.
TSMTP::~TSMTP() { connexion_.reset(); }

int16_t TSMTP::State() const { return connexion_ ? connexion_->State() : int16_t{Deconnecte}; }

bool TSMTP::Busy() const { return echecs_en_attente_ > 0 || (connexion_ && connexion_->Busy()); }

bool TSMTP::Chiffre() const { return connexion_ && connexion_->Chiffre(); }

void TSMTP::MontreErreur(const QString& texte) {
  Dialogs().Message(nullptr, QMessageBox::Critical, QStringLiteral("SMTP"), texte, QMessageBox::Ok);
}

SmtpConnection* TSMTP::Conversation() {
  if (connexion_) return connexion_.get();
  try {
    const auto& module = *static_cast<const TableMail*>(ChargeModule(kModuleMail));
    connexion_ = module.Cree(SmtpControle{RemoteHost, RemotePort, DelaiReponse, erreurs_, document_, OnError,
                                          OnStateChanged, OnDocInput, OnVerify,
                                          [this](const QString& texte) { MontreErreur(texte); }});
    return connexion_.get();
  } catch (const ModuleError& e) {
    // Told as any failure of a command: from the event loop, the control
    // busy until then.
    const QString description = QString::fromUtf8(e.what());
    ++echecs_en_attente_;
    QMetaObject::invokeMethod(
        this,
        [this, description] {
          --echecs_en_attente_;
          erreurs_.Clear();
          bool annule = false;
          if (OnError) OnError(kErreurModule, description, annule);
          if (!annule) MontreErreur(QStringLiteral("%1 - %2").arg(QString::number(kErreurModule), description));
        },
        Qt::QueuedConnection);
    return nullptr;
  }
}

void TSMTP::Connect(const QVariant& hote, const QVariant& port) {
  if (SmtpConnection* c = Conversation()) c->Connect(hote, port);
}

void TSMTP::SendDoc(const QVariant& document, const THeaders& entetes, const QString& donnees,
                    const QString& fichier_entree, const QString& fichier_sortie) {
  if (SmtpConnection* c = Conversation()) c->SendDoc(document, entetes, donnees, fichier_entree, fichier_sortie);
}

void TSMTP::Verify(const QString& adresse) {
  if (SmtpConnection* c = Conversation()) c->Verify(adresse);
}

void TSMTP::Reset() {
  if (SmtpConnection* c = Conversation()) c->Reset();
}

// Nothing is open without a connection: no module to load for that.
void TSMTP::Quit() {
  if (connexion_) connexion_->Quit();
}

}  // namespace quillmap
