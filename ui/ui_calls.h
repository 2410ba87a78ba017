#pragma once
// Typed calls from worker threads to the UI thread. A worker passes no
// pointer through a message parameter: it posts or sends a callable that
// carries its own values (texts by value, results through what it
// captures). A UiChannel reaches one dialog and may outlive it: once the
// dialog is gone, calls through the channel are dropped and say so.
//
// Send waits until the UI thread has run the call, so the UI thread must not
// block on that worker meanwhile: wait for workers with WorkerThread::Join
// or ui::PumpUntil, which go on handling the calls.
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace ui {

class UiChannel {
public:
  // A channel that reaches nothing: every call is refused.
  UiChannel() = default;

  // Queues the call for the UI thread, in order with the channel's other
  // posts. False when the dialog has gone already; a call still queued when
  // it goes is dropped.
  bool Post(std::function<void()> call) const;
  // Runs the call on the UI thread and returns once it has run (at once when
  // called on the UI thread). False when it did not run: the dialog has gone.
  bool Send(std::function<void()> call) const;
  bool Alive() const;

  struct State {
    std::atomic<bool> alive{true};
  };
  explicit UiChannel(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
  std::shared_ptr<State> state_;
};

// The same for calls that belong to no dialog.
void PostToUiThread(std::function<void()> call);
void SendToUiThread(std::function<void()> call);

// A worker thread that a dialog owns. Join (and the destructor) wait for it
// while the UI thread goes on handling events, so the worker's Sends are
// answered instead of waiting for ever.
class WorkerThread {
public:
  WorkerThread() = default;
  ~WorkerThread() { Join(); }
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // False (and nothing started) while an earlier worker is still running.
  bool Start(std::function<void()> work);
  bool Running() const { return thread_.joinable() && !done_->load(); }
  void Join();

private:
  std::thread thread_;
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(true);
};

}  // namespace ui
