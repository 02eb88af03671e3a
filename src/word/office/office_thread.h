#pragma once
// The thread the office's calls run on. A call to the office blocks until
// the office answers, seconds for a long document; the user interface would
// freeze if its thread made the call. So each call is handed to this thread,
// and the calling thread waits for the answer while it lets the interface
// process its messages about every 50 ms. The calls still run one after the
// other, in the order they were made: the word processor sees one client.

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <type_traits>

#include "platform/hooks.h"
#include "word/office/program_services.h"

namespace quillmap::office {

class TOfficeThread {
 public:
  // The thread of the program: started at its first use, never ended (it
  // waits for work for as long as the program runs).
  static TOfficeThread& Instance();

  // Runs travail on the office thread and returns what it returns or throws
  // what it throws. Called on the office thread itself (a call made from
  // within a call), it runs at once.
  template <class F>
  std::invoke_result_t<F> Execute(F&& travail) {
    using R = std::invoke_result_t<F>;
    if (std::this_thread::get_id() == thread_.get_id()) return travail();
    std::packaged_task<R()> tache(std::forward<F>(travail));
    std::future<R> resultat = tache.get_future();
    Poste([&tache] { tache(); });
    while (resultat.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      Programme().HooksEnVigueur().ProcessMessages();
    }
    return resultat.get();
  }

 private:
  TOfficeThread();
  void Poste(std::function<void()> travail);
  void Boucle();

  std::mutex mutex_;
  std::condition_variable attente_;
  std::deque<std::function<void()>> travaux_;
  std::thread thread_;
};

}  // namespace quillmap::office
