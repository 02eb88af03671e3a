#include "word/office/office_session.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>

#include <thread>

#include "word/office/writer_document.h"

namespace quillmap::office {

namespace {

// The program's own UNO runtime, made once: it holds the bridge to the
// office. Its bootstrap file is the office's (an empty or wrong one crashes
// the runtime instead of failing), so it is named explicitly. Kept for the
// program's life: the runtime cannot be taken down and made again.
Reference<css::uno::XComponentContext> ContexteLocal(const std::string& programme) {
  static Reference<css::uno::XComponentContext>* contexte = nullptr;
  if (contexte == nullptr) {
    rtl::Bootstrap::set("URE_BOOTSTRAP", "vnd.sun.star.pathname:" + OuUtf8(programme) + "/fundamentalrc");
    try {
      contexte = new Reference<css::uno::XComponentContext>(cppu::defaultBootstrap_InitialComponentContext());
    } catch (const css::uno::Exception& e) {
      throw AutomationError("Cannot load LibreOffice's libraries from " + programme + ": " + MessageOffice(e));
    }
  }
  return *contexte;
}

// The office's context over its pipe; empty when nothing answers there.
Reference<css::uno::XComponentContext> Resout(const OfficeSettings& settings) {
  Reference<css::uno::XComponentContext> local = ContexteLocal(settings.Programme);
  Reference<css::bridge::XUnoUrlResolver> resolveur = css::bridge::UnoUrlResolver::create(local);
  try {
    const OUString url = "uno:pipe,name=" + OuUtf8(settings.Tube) + ";urp;StarOffice.ComponentContext";
    return Reference<css::uno::XComponentContext>(resolveur->resolve(url), UNO_QUERY_THROW);
  } catch (const css::connection::NoConnectException&) {
    return {};
  } catch (const css::uno::RuntimeException&) {
    // A pipe left behind by an office that died, or one closing.
    return {};
  }
}

}  // namespace

TOfficeSession::TOfficeSession(OfficeSettings settings, Reference<css::uno::XComponentContext> contexte,
                               Reference<css::frame::XDesktop2> bureau, std::unique_ptr<TOfficeProcess> processus)
    : settings_(std::move(settings)),
      contexte_(std::move(contexte)),
      bureau_(std::move(bureau)),
      processus_(std::move(processus)) {}

TOfficeSession::~TOfficeSession() = default;

std::shared_ptr<TOfficeSession> TOfficeSession::Connecte(const OfficeSettings& settings) {
  return TOfficeThread::Instance().Execute([&]() -> std::shared_ptr<TOfficeSession> {
    Reference<css::uno::XComponentContext> contexte = Resout(settings);
    if (!contexte.is()) return nullptr;
    Reference<css::frame::XDesktop2> bureau;
    try {
      bureau = css::frame::Desktop::create(contexte);
    } catch (const css::uno::Exception& e) {
      throw AutomationError("LibreOffice on the pipe " + settings.Tube + " does not answer: " + MessageOffice(e));
    }
    return std::shared_ptr<TOfficeSession>(new TOfficeSession(settings, contexte, bureau, nullptr));
  });
}

std::shared_ptr<TOfficeSession> TOfficeSession::Demarre(const OfficeSettings& settings) {
  return TOfficeThread::Instance().Execute([&]() -> std::shared_ptr<TOfficeSession> {
    ContexteLocal(settings.Programme);
    std::unique_ptr<TOfficeProcess> processus = TOfficeProcess::Demarre(settings);
    const auto fin = std::chrono::steady_clock::now() + settings.DelaiDemarrage;
    for (;;) {
      Reference<css::uno::XComponentContext> contexte = Resout(settings);
      if (contexte.is()) {
        Reference<css::frame::XDesktop2> bureau;
        try {
          bureau = css::frame::Desktop::create(contexte);
        } catch (const css::uno::Exception& e) {
          processus->Tue();
          throw AutomationError("LibreOffice started but does not answer: " + MessageOffice(e));
        }
        return std::shared_ptr<TOfficeSession>(new TOfficeSession(settings, contexte, bureau, std::move(processus)));
      }
      std::string statut;
      if (!processus->EnVie(&statut)) {
        throw AutomationError("LibreOffice stopped as it started (" + statut + "); its profile is " +
                              settings.Profil);
      }
      if (std::chrono::steady_clock::now() >= fin) {
        processus->Tue();
        throw AutomationError("LibreOffice did not answer on its pipe " + settings.Tube + " within " +
                              std::to_string(settings.DelaiDemarrage.count()) + " s");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
}

void TOfficeSession::VerifieConnexion() const {
  if (perdue_) throw AutomationError(kOfficePerdue);
}

bool TOfficeSession::Vivante() {
  if (perdue_) return false;
  try {
    bureau_->getFrames();
    return true;
  } catch (const css::uno::Exception&) {
    perdue_ = true;
    if (processus_) processus_->Tue();
    return false;
  }
}

AutomationError TOfficeSession::Traduit(const css::uno::Exception& e, bool execution) {
  // A runtime failure is asked about: the office may have gone away with
  // the call, and later calls must not wait on a dead connection.
  if (execution && !Vivante()) {
    return AutomationError(std::string(kOfficePerdue) + ": " + MessageOffice(e));
  }
  return AutomationError(MessageOffice(e));
}

std::shared_ptr<TWriterDocument> TOfficeSession::NouveauDocument() {
  std::vector<std::shared_ptr<TWriterDocument>> gardes;
  for (const auto& d : documents_) {
    if (d->Ouvert() && !d->EstMontre()) d->Ferme();
    if (d->Ouvert()) gardes.push_back(d);
  }
  documents_ = std::move(gardes);
  auto document = std::make_shared<TWriterDocument>(*this);
  documents_.push_back(document);
  actif_ = document;
  if (visible_) document->Montre();
  return document;
}

TWriterDocument& TOfficeSession::DocumentActif() {
  if (!actif_ || !actif_->Ouvert()) throw AutomationError("This command is not available because no document is open.");
  return *actif_;
}

void TOfficeSession::RendVisible() {
  visible_ = true;
  if (actif_ && actif_->Ouvert()) actif_->Montre();
}

void TOfficeSession::Termine() {
  bool montre = false;
  if (!perdue_) {
    for (const auto& d : documents_) {
      if (!d->Ouvert()) continue;
      if (d->EstMontre() && !settings_.SansFenetre) {
        montre = true;
      } else {
        try {
          d->Ferme();
        } catch (const std::exception&) {
          // The office ends below all the same.
        }
      }
    }
  }
  documents_.clear();
  actif_.reset();
  if (montre) return;
  // The office on our pipe is one that a program of ours started, maybe
  // another one writing a book at the same time: it goes on while a
  // document is open in it, and the last program to finish ends it, whoever
  // started it.
  if (!perdue_) {
    try {
      if (bureau_->getComponents()->createEnumeration()->hasMoreElements()) return;
      bureau_->terminate();
    } catch (const css::uno::Exception&) {
      // It may end before it answers.
    }
  }
  perdue_ = true;
  if (processus_ && !processus_->Attend(std::chrono::seconds(10))) processus_->Tue();
}

}  // namespace quillmap::office
