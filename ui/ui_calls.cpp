#include "ui/ui_calls.h"

#include <QCoreApplication>
#include <QEvent>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "ui/handover_annotation.h"
#include "ui/interaction.h"
#include "ui/queued_calls.h"

namespace ui {
namespace {

// A call waiting for the UI thread, and whether it has run or been dropped
// (a Send waits for that).
struct Completion {
  std::mutex mutex;
  std::condition_variable changed;
  bool finished = false;
  void Finish() {
    {
      std::lock_guard lock(mutex);
      finished = true;
    }
    changed.notify_all();
  }
};

struct QueuedCall {
  std::function<void()> call;
  std::shared_ptr<Completion> completion;  // null for a Post
};

std::mutex g_queueMutex;
std::deque<QueuedCall> g_queue;
// Set while the application object goes: a call queued then could never run.
bool g_queueClosed = false;

const int g_queuedCallEventType = QEvent::registerEventType();

// Calls go to the application object, which lives on the UI thread for the
// whole run; each checks on arrival that its dialog still exists.
void Queue(std::function<void()> call, std::shared_ptr<Completion> completion = nullptr) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    call();
    if (completion) completion->Finish();
    return;
  }
  // The event is made before the call is queued, so that its making comes
  // before the UI thread takes the call off the queue, under the same lock.
  auto* waiting = new QEvent(static_cast<QEvent::Type>(g_queuedCallEventType));
  {
    std::lock_guard lock(g_queueMutex);
    if (g_queueClosed) {
      delete waiting;
      if (completion) completion->Finish();
      return;
    }
    g_queue.push_back({std::move(call), std::move(completion)});
  }
  // The application object reads the event's type before it takes the call.
  GiveAway(waiting);
  QCoreApplication::postEvent(app, waiting);
}

void RunAndWait(const std::function<void()>& call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || IsUiThread()) {
    call();
    return;
  }
  auto completion = std::make_shared<Completion>();
  Queue([&call] { call(); }, completion);
  std::unique_lock lock(completion->mutex);
  completion->changed.wait(lock, [&] { return completion->finished; });
}

}  // namespace

int QueuedCallEventType() { return g_queuedCallEventType; }

void RunOneQueuedCall() {
  QueuedCall next;
  {
    std::lock_guard lock(g_queueMutex);
    if (g_queue.empty()) return;
    next = std::move(g_queue.front());
    g_queue.pop_front();
  }
  next.call();
  if (next.completion) next.completion->Finish();
}

void OpenQueuedCalls() {
  std::lock_guard lock(g_queueMutex);
  g_queueClosed = false;
}

void DropQueuedCalls() {
  std::deque<QueuedCall> dropped;
  {
    std::lock_guard lock(g_queueMutex);
    g_queueClosed = true;
    dropped.swap(g_queue);
  }
  for (QueuedCall& call : dropped)
    if (call.completion) call.completion->Finish();
}

bool UiChannel::Alive() const { return state_ && state_->alive.load(); }

bool UiChannel::Post(std::function<void()> call) const {
  if (!Alive() || !call) return false;
  Queue([state = state_, call = std::move(call)] {
    if (state->alive.load()) call();
  });
  return true;
}

bool UiChannel::Send(std::function<void()> call) const {
  if (!Alive() || !call) return false;
  bool ran = false;
  RunAndWait([&] {
    if (!state_->alive.load()) return;
    call();
    ran = true;
  });
  return ran;
}

void PostToUiThread(std::function<void()> call) {
  if (call) Queue(std::move(call));
}

void SendToUiThread(std::function<void()> call) {
  if (call) RunAndWait(call);
}

bool WorkerThread::Start(std::function<void()> work) {
  if (Running()) return false;
  if (thread_.joinable()) thread_.join();
  done_ = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([done = done_, work = std::move(work)] {
    if (work) work();
    done->store(true);
  });
  return true;
}

void WorkerThread::Join() {
  if (!thread_.joinable()) return;
  if (IsUiThread()) {
    const auto done = done_;
    while (!PumpUntil([&] { return done->load(); }, 60 * 60 * 1000)) {
    }
  }
  // A call handled while waiting may have joined it already.
  if (thread_.joinable()) thread_.join();
}

}  // namespace ui
