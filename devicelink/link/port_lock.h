#pragma once
// The one lock that every thread talking to the unit holds for a whole
// exchange, from the command to its last reply line. A LinkSession takes it
// for its lifetime; the thread that holds it may take it again. It knows its
// holder, so the link state can refuse a thread that reaches past it.
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace devicelink {

class PortLock {
public:
  void lock();
  void unlock();
  bool try_lock();
  bool HeldByThisThread() const;
  // Another thread holds it now.
  bool HeldElsewhere() const;

private:
  std::mutex mutex_;
  std::condition_variable released_;
  std::atomic<std::thread::id> owner_{};
  int depth_ = 0;  // touched only by the holder
};

void CommsInitLock();
PortLock& CommsPortLock();

// The port taken only when no other thread holds it, for a window's timer
// that follows the link: a worker that closes and reopens the port (the
// monitors do now and then) shows it closed for a moment, and a reader that
// took that for a loss would act on a link that is still up. When Free(),
// Link() and the open flag are settled until the guard ends and a worker that
// wants the port waits; when not, the reader skips and asks again later.
class FreePortGuard {
public:
  FreePortGuard() : lock_(CommsPortLock(), std::try_to_lock) {}
  bool Free() const { return lock_.owns_lock(); }

private:
  std::unique_lock<PortLock> lock_;
};

}  // namespace devicelink
