#include "word/office/office_servers.h"

#include <cstdlib>
#include <memory>
#include <optional>

#include "platform/encoding.h"
#include "word/automation.h"
#include "word/office/office_session.h"
#include "word/office/word97.h"
#include "word/office/wordbasic.h"
#include "word/office/writer_document.h"

namespace quillmap {

using office::OfficeSettings;
using office::TOfficeSession;
using office::TOfficeThread;

namespace {

// The servers' one office, as the word processor is one program however
// many of its objects are asked for.
struct EtatServeurs {
  std::optional<OfficeSettings> reglages;
  std::optional<bool> francaise;
  std::shared_ptr<TOfficeSession> session;
  bool sortieEnregistree = false;
};

EtatServeurs& Etat() {
  static EtatServeurs etat;
  return etat;
}

OfficeSettings Reglages() { return Etat().reglages ? *Etat().reglages : office::ReglagesOffice(); }

bool Francaise() {
  if (Etat().francaise) return *Etat().francaise;
  const char* edition = std::getenv(kEnvEditionWord95);
  return edition == nullptr || *edition == '\0' || EgauxSansCasse(edition, "fr");
}

// At the program's exit, an office it started and forgot is ended, without
// the office's libraries (they may be gone by then): its process group is.
void FinDuProgramme() {
  std::shared_ptr<TOfficeSession>& session = Etat().session;
  if (!session) return;
  if (office::TOfficeProcess* p = session->Processus(); p != nullptr && p->EnVie()) {
    bool montre = false;
    if (session->DocumentActifPartage() && !session->SansFenetre()) montre = session->DocumentActifPartage()->EstMontre();
    if (!montre) p->Tue();
  }
  // Its references to the office are left to the end of the process.
  new std::shared_ptr<TOfficeSession>(std::move(session));
}

// The session while its office answers; else one on the pipe, if an office
// answers there.
std::shared_ptr<TOfficeSession> SessionVivante() {
  std::shared_ptr<TOfficeSession>& session = Etat().session;
  if (session && TOfficeThread::Instance().Execute([&] { return session->Vivante(); })) return session;
  session.reset();
  session = TOfficeSession::Connecte(Reglages());
  return session;
}

std::shared_ptr<TOfficeSession> Attache() {
  std::shared_ptr<TOfficeSession> session = SessionVivante();
  if (!session) throw AutomationError("Operation unavailable: no LibreOffice runs on the pipe " + Reglages().Tube);
  return session;
}

std::shared_ptr<TOfficeSession> Cree() {
  if (std::shared_ptr<TOfficeSession> session = SessionVivante()) return session;
  Etat().session = TOfficeSession::Demarre(Reglages());
  if (!Etat().sortieEnregistree) {
    Etat().sortieEnregistree = true;
    std::atexit(FinDuProgramme);
  }
  return Etat().session;
}

}  // namespace

void EnregistreServeursOffice() {
  EnregistreServeur("Word.Application",
                    AutomationServer{[] { return std::make_shared<office::TApplication97>(Attache()); },
                                     [] { return std::make_shared<office::TApplication97>(Cree()); }});
  EnregistreServeur("Word.Basic",
                    AutomationServer{[] { return std::make_shared<office::TWordBasic>(Attache(), Francaise()); },
                                     [] { return std::make_shared<office::TWordBasic>(Cree(), Francaise()); }});
}

void DefinitReglagesOffice(const OfficeSettings& settings) { Etat().reglages = settings; }

void DefinitEditionWord95Francaise(std::optional<bool> francaise) { Etat().francaise = francaise; }

void TermineServeursOffice() {
  std::shared_ptr<TOfficeSession> session = std::move(Etat().session);
  if (!session) return;
  TOfficeThread::Instance().Execute([&] { session->Termine(); });
}

pid_t ProcessusOffice() {
  const std::shared_ptr<TOfficeSession>& session = Etat().session;
  if (!session || session->Perdue() || session->Processus() == nullptr) return 0;
  return session->Processus()->Pid();
}

}  // namespace quillmap
