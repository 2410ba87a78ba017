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

}  // namespace devicelink
