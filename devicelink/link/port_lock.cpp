// The port lock, which knows its holder and lets it take the lock again (port_lock.h).
#include "devicelink/link/port_lock.h"

namespace devicelink {

void PortLock::lock() {
  const std::thread::id me = std::this_thread::get_id();
  if (owner_.load(std::memory_order_acquire) == me) {
    ++depth_;
    return;
  }
  std::unique_lock guard(mutex_);
  released_.wait(guard, [this] { return owner_.load(std::memory_order_acquire) == std::thread::id(); });
  owner_.store(me, std::memory_order_release);
  depth_ = 1;
}

bool PortLock::try_lock() {
  const std::thread::id me = std::this_thread::get_id();
  if (owner_.load(std::memory_order_acquire) == me) {
    ++depth_;
    return true;
  }
  std::lock_guard guard(mutex_);
  if (owner_.load(std::memory_order_acquire) != std::thread::id()) return false;
  owner_.store(me, std::memory_order_release);
  depth_ = 1;
  return true;
}

void PortLock::unlock() {
  if (--depth_ > 0) return;
  {
    std::lock_guard guard(mutex_);
    owner_.store(std::thread::id(), std::memory_order_release);
  }
  released_.notify_all();
}

bool PortLock::HeldByThisThread() const {
  return owner_.load(std::memory_order_acquire) == std::this_thread::get_id();
}

bool PortLock::HeldElsewhere() const {
  const std::thread::id owner = owner_.load(std::memory_order_acquire);
  return owner != std::thread::id() && owner != std::this_thread::get_id();
}

namespace {
PortLock g_portLock;
}  // namespace

// The lock exists from program start; initialising is kept so that callers
// written for an explicitly created lock need no change.
void CommsInitLock() {}

PortLock& CommsPortLock() { return g_portLock; }

}  // namespace devicelink
