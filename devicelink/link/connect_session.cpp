// One run of the connect worker and the boxes its waiting thread answers (connect_session.h).
#include "devicelink/link/connect_session.h"

#include "devicelink/link/link_state.h"

namespace devicelink {

// The callback runs with the lock released, on a copy so a concurrent SetWake cannot change it
// mid-call. wakesRunning_ counts the calls in progress, so SetWake can wait until no earlier
// callback is still running.
void ConnectSession::Wake(std::unique_lock<std::mutex>& lock) {
  changed_.notify_all();
  if (!wake_) return;
  const std::function<void()> wake = wake_;
  ++wakesRunning_;
  lock.unlock();
  wake();
  lock.lock();
  --wakesRunning_;
  changed_.notify_all();
}

void ConnectSession::SetWake(std::function<void()> wake) {
  std::unique_lock lock(mutex_);
  wake_ = std::move(wake);
  // Returning only once no wake is running means the caller may then release whatever the old
  // callback used.
  changed_.wait(lock, [this] { return wakesRunning_ == 0; });
}

void ConnectSession::WindowShown() {
  std::lock_guard lock(mutex_);
  shown_ = true;
  changed_.notify_all();
}

void ConnectSession::Cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  // Setting the shared abort flag makes the link's waits give up, so the worker ends promptly.
  CommsAbortFlag().store(1);
  changed_.notify_all();
}

// The box is shown with the lock released so the worker can still be cancelled. Meanwhile
// answering_ keeps a nested call from showing the same question twice.
void ConnectSession::AnswerQuestions() {
  std::unique_lock lock(mutex_);
  // A wake that arrives while this thread shows the box (its event loop
  // runs) finds the question taken and leaves it alone.
  while (asking_ && !answered_ && !answering_) {
    const platform::MessageBoxRequest question = question_;
    answering_ = true;
    lock.unlock();
    const int answer = platform::ShowMessageBox(question.text, question.caption, question.style);
    lock.lock();
    answering_ = false;
    answer_ = answer;
    answered_ = true;
    changed_.notify_all();
  }
}

// Loops answering questions as they arrive until Finish sets finished_, waking on each change.
void ConnectSession::ServeUntilFinished() {
  for (;;) {
    AnswerQuestions();
    std::unique_lock lock(mutex_);
    if (finished_) return;
    changed_.wait(lock, [this] { return finished_ || (asking_ && !answered_ && !answering_); });
  }
}

bool ConnectSession::Finished() {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool ConnectSession::WaitUntilShown() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return shown_ || cancelled_; });
  return !cancelled_;
}

bool ConnectSession::Cancelled() {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

// Run by the worker: it publishes the question, wakes the waiting thread and blocks until
// AnswerQuestions stores the answer.
int ConnectSession::Show(const platform::MessageBoxRequest& request) {
  std::unique_lock lock(mutex_);
  question_ = request;
  asking_ = true;
  answered_ = false;
  Wake(lock);
  changed_.wait(lock, [this] { return answered_; });
  asking_ = false;
  return answer_;
}

void ConnectSession::Finish() {
  std::unique_lock lock(mutex_);
  finished_ = true;
  Wake(lock);
}

}  // namespace devicelink
