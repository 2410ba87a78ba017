#include "ui/ui_calls.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "ui/interaction.h"

// Qt hands a queued call over through its own locks, which ThreadSanitizer
// does not see (Qt is not built with it): without a word from us every value
// a call carries, and everything the worker wrote before a Send, would look
// raced against the UI thread that reads it. The hand-over is stated here,
// the one place calls cross threads; other builds compile it away.
#if defined(__SANITIZE_THREAD__)
#define CORVANE_TSAN_HANDOVER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CORVANE_TSAN_HANDOVER 1
#endif
#endif
#ifdef CORVANE_TSAN_HANDOVER
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace ui {
namespace {

// What one thread did before it gave `token` away happens before what the
// thread that takes it does next.
inline void GiveAway([[maybe_unused]] void* token) {
#ifdef CORVANE_TSAN_HANDOVER
  __tsan_release(token);
#endif
}
inline void TakeOver([[maybe_unused]] void* token) {
#ifdef CORVANE_TSAN_HANDOVER
  __tsan_acquire(token);
#endif
}

// Calls are queued on the application object, which lives on the UI thread
// for the whole run; each checks on arrival that its dialog still exists.
void Queue(std::function<void()> call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    call();
    return;
  }
  auto held = std::make_shared<std::function<void()>>(std::move(call));
  GiveAway(held.get());
  QMetaObject::invokeMethod(
      app,
      [held] {
        TakeOver(held.get());
        (*held)();
      },
      Qt::QueuedConnection);
}

void RunAndWait(const std::function<void()>& call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || IsUiThread()) {
    call();
    return;
  }
  // The call runs after what the worker did so far, and the worker goes on
  // after what the call did.
  char token = 0;
  GiveAway(&token);
  QMetaObject::invokeMethod(
      app,
      [&call, &token] {
        TakeOver(&token);
        call();
        GiveAway(&token);
      },
      Qt::BlockingQueuedConnection);
  TakeOver(&token);
}

}  // namespace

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
