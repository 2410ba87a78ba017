#pragma once
// Hand-overs between threads that pass through Qt's posted-event queue,
// stated for ThreadSanitizer. Qt is not built with it and guards that queue
// with locks it cannot see, so without a word from us an event one thread
// made would look raced against the thread that reads it. Other builds
// compile these away.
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

// What this thread did before it gave `token` away happens before what the
// thread that takes it over does next.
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

}  // namespace ui
