#pragma once
// One run of the connect worker: what the worker and the thread that waits
// for it share. The waiting thread answers the worker's boxes itself, so a
// worker never waits for a box that only its own waiter could show: the
// waiter's wait and the answering are one loop.
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/message_box.h"

namespace devicelink {

class ConnectSession final : public platform::MessageBoxHook {
public:
  // --- The waiting thread (the "Connecting" window) ---

  // Called whenever the worker has a question or has finished, from the
  // worker's thread; the window then calls AnswerQuestions() and closes once
  // Finished(). Null stops the calls; it returns after any call under way.
  void SetWake(std::function<void()> wake);
  // The window exists and is enabled: the worker may start.
  void WindowShown();
  // The Cancel button: the cancelled flag and CommsAbortFlag.
  void Cancel();
  // Shows, on the calling thread, every box the worker is waiting for.
  void AnswerQuestions();
  // Answers the worker's boxes until it has finished.
  void ServeUntilFinished();
  bool Finished();

  // --- The worker ---

  // Waits for the window; false when the attempt was cancelled first.
  bool WaitUntilShown();
  bool Cancelled();
  // Boxes the worker raises (through platform::ThreadMessageBoxRoute): wait
  // until the waiting thread has answered.
  int Show(const platform::MessageBoxRequest& request) override;
  // The worker's last act.
  void Finish();

private:
  void Wake(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> wake_;
  int wakesRunning_ = 0;
  bool shown_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  bool asking_ = false;     // a question waits for its answer
  bool answering_ = false;  // the waiting thread shows it now
  bool answered_ = false;
  platform::MessageBoxRequest question_;
  int answer_ = 0;
};

}  // namespace devicelink
