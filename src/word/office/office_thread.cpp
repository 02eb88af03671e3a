#include "word/office/office_thread.h"

namespace quillmap::office {

TOfficeThread& TOfficeThread::Instance() {
  // Never destroyed: the thread may still wait for work when the program
  // ends, and a thread object destroyed while it runs would end the program.
  static TOfficeThread* instance = new TOfficeThread();
  return *instance;
}

TOfficeThread::TOfficeThread() : thread_([this] { Boucle(); }) {}

void TOfficeThread::Poste(std::function<void()> travail) {
  {
    std::lock_guard<std::mutex> verrou(mutex_);
    travaux_.push_back(std::move(travail));
  }
  attente_.notify_one();
}

void TOfficeThread::Boucle() {
  for (;;) {
    std::function<void()> travail;
    {
      std::unique_lock<std::mutex> verrou(mutex_);
      attente_.wait(verrou, [this] { return !travaux_.empty(); });
      travail = std::move(travaux_.front());
      travaux_.pop_front();
    }
    travail();  // a packaged task: what it throws goes to its caller
  }
}

}  // namespace quillmap::office
