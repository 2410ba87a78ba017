// The in-process auto-reset events found by name, "HurryUpEvent" among them
// (named_event.h).
#include "monitor/engine/common/named_event.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/clock.h"

namespace monitor {

struct NamedEvent::State {
  std::mutex mutex;
  std::condition_variable signalled;
  bool set = false;
};

namespace {

std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::weak_ptr<NamedEvent::State>>& Table() {
  static std::map<std::string, std::weak_ptr<NamedEvent::State>> t;
  return t;
}

}  // namespace

std::shared_ptr<NamedEvent> NamedEvent::Open(const std::string& name) {
  std::lock_guard<std::mutex> lock(TableMutex());
  std::shared_ptr<State> state = Table()[name].lock();
  if (!state) {
    state = std::make_shared<State>();
    Table()[name] = state;
  }
  return std::make_shared<NamedEvent>(state);
}

void NamedEvent::Signal() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->set = true;
  }
  state_->signalled.notify_one();
}

void NamedEvent::Reset() {
  std::lock_guard<std::mutex> lock(state_->mutex);
  state_->set = false;
}

bool NamedEvent::Wait(uint32_t ms) {
  // The wait runs on the program's clock so that tests on a driven clock do
  // not spend a real second per quiet cycle; the real wait is in short slices
  // between which the clock is asked to sleep its share.
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.TickCount();
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(state_->mutex);
      state_->signalled.wait_for(lock, std::chrono::milliseconds(2), [this] { return state_->set; });
      if (state_->set) {
        state_->set = false;
        return true;
      }
    }
    const uint32_t spent = clock.TickCount() - start;
    if (spent >= ms) return false;
    clock.Sleep(std::min<uint32_t>(10, ms - spent));
  }
}

}  // namespace monitor
