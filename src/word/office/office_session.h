#pragma once
// The connection to one running office, shared by every automation object
// the servers hand out while it lasts: the office's component context and
// desktop, the documents built in it, the document that is active (the one
// the word processor's selection and window stand for), and whether the
// office was started by the program (which then ends it).
//
// Every call into the office goes through Appel: it runs on the office
// thread and turns the office's exceptions into AutomationError. When the
// office has gone away (killed, crashed), the first call that meets it
// fails with a message saying so and the session is marked lost; later calls
// fail at once, and the servers start or find another office for the next
// object they are asked for.

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/Exception.hpp>
#include <com/sun/star/uno/RuntimeException.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <memory>
#include <string>
#include <vector>

#include "word/automation.h"
#include "word/office/office_process.h"
#include "word/office/office_thread.h"
#include "word/office/uno_util.h"

namespace quillmap::office {

class TWriterDocument;

class TOfficeSession : public std::enable_shared_from_this<TOfficeSession> {
 public:
  // An office that already listens on settings.Tube, or nullptr when none
  // answers there.
  static std::shared_ptr<TOfficeSession> Connecte(const OfficeSettings& settings);
  // Starts an office, waits until its pipe answers, and connects. Throws
  // AutomationError when the office cannot be started, stops at its start
  // or does not answer in time (it is then ended).
  static std::shared_ptr<TOfficeSession> Demarre(const OfficeSettings& settings);
  ~TOfficeSession();
  TOfficeSession(const TOfficeSession&) = delete;
  TOfficeSession& operator=(const TOfficeSession&) = delete;

  // Runs travail on the office thread; an exception of the office comes out
  // as AutomationError.
  template <class F>
  std::invoke_result_t<F> Appel(F&& travail) {
    return TOfficeThread::Instance().Execute([&]() -> std::invoke_result_t<F> {
      VerifieConnexion();
      try {
        return travail();
      } catch (const css::uno::RuntimeException& e) {
        throw Traduit(e, true);
      } catch (const css::uno::Exception& e) {
        throw Traduit(e, false);
      }
    });
  }

  // True while the office answers; an office that does not is marked lost.
  // On the office thread.
  bool Vivante();
  bool Perdue() const { return perdue_; }
  bool SansFenetre() const { return settings_.SansFenetre; }
  const OfficeSettings& Reglages() const { return settings_; }
  // The process of an office the program started; null for one it found.
  TOfficeProcess* Processus() const { return processus_.get(); }

  const Reference<css::uno::XComponentContext>& Contexte() const { return contexte_; }
  Reference<css::frame::XDesktop2> Bureau() const { return bureau_; }

  // A new, empty Writer document, which becomes the active one. Earlier
  // documents that are not shown in a window are closed: nobody can see
  // them, and the word processor is never asked for them again. On the
  // office thread.
  std::shared_ptr<TWriterDocument> NouveauDocument();
  // The active document; throws "no document is open" when there is none.
  TWriterDocument& DocumentActif();
  std::shared_ptr<TWriterDocument> DocumentActifPartage() const { return actif_; }
  void Active(const std::shared_ptr<TWriterDocument>& document) { actif_ = document; }
  // The application's window is to be shown: documents are shown as they
  // are made, and the active one at once.
  void RendVisible();
  bool Visible() const { return visible_; }

  // The end of the program's use of the office: closes every document that
  // is not shown in a window, then ends the office when the program started
  // it and no document is left shown. On the office thread.
  void Termine();

 private:
  TOfficeSession(OfficeSettings settings, Reference<css::uno::XComponentContext> contexte,
                 Reference<css::frame::XDesktop2> bureau, std::unique_ptr<TOfficeProcess> processus);
  void VerifieConnexion() const;
  AutomationError Traduit(const css::uno::Exception& e, bool execution);

  OfficeSettings settings_;
  Reference<css::uno::XComponentContext> contexte_;
  Reference<css::frame::XDesktop2> bureau_;
  std::unique_ptr<TOfficeProcess> processus_;
  std::vector<std::shared_ptr<TWriterDocument>> documents_;
  std::shared_ptr<TWriterDocument> actif_;
  bool visible_ = false;
  bool perdue_ = false;
};

// The message of calls made after the office went away.
inline constexpr const char* kOfficePerdue = "The connection to LibreOffice was lost (the office has stopped)";

}  // namespace quillmap::office
