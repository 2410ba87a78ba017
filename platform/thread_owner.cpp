#include "platform/thread_owner.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace platform {
namespace {
// Set while the program's static objects are made, which happens on the
// thread that runs main.
const std::thread::id g_uiThread = std::this_thread::get_id();
}  // namespace

bool OnUiThread() { return std::this_thread::get_id() == g_uiThread; }

bool ThreadChecksEnabled() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

void AssertUiThread(const char* what) {
  if (!ThreadChecksEnabled() || OnUiThread()) return;
  std::fprintf(stderr, "%s touched from a thread other than the UI thread\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace platform
