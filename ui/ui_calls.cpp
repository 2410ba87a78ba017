#include "ui/ui_calls.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "ui/interaction.h"

namespace ui {
namespace {

// Calls are queued on the application object, which lives on the UI thread
// for the whole run; each checks on arrival that its dialog still exists.
void Queue(std::function<void()> call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    call();
    return;
  }
  QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

void RunAndWait(const std::function<void()>& call) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || IsUiThread()) {
    call();
    return;
  }
  QMetaObject::invokeMethod(app, call, Qt::BlockingQueuedConnection);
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
  thread_.join();
}

}  // namespace ui
