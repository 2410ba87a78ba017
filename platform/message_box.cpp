/*
 * Routes message boxes: the calling thread's ThreadMessageBoxRoute comes first, then the
 * process-wide hook. With neither, the text goes to stderr and the style's default button is the
 * answer. Routes nest per thread, and each destructor restores the route that was active before
 * it, so routes must end in reverse order of creation.
 */
#include "platform/message_box.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {
std::atomic<MessageBoxHook*> g_hook{nullptr};
thread_local MessageBoxHook* t_route = nullptr;
}  // namespace

ThreadMessageBoxRoute::ThreadMessageBoxRoute(MessageBoxHook& hook) : previous_(t_route) { t_route = &hook; }

ThreadMessageBoxRoute::~ThreadMessageBoxRoute() { t_route = previous_; }

void SetMessageBoxHook(MessageBoxHook* hook) { g_hook.store(hook); }

MessageBoxHook* GetMessageBoxHook() { return g_hook.load(); }

int DefaultAnswer(unsigned style) {
  const unsigned buttons = style & kMbButtonMask;
  // The default-button flags pick the answer: kMbYesNoCancel with kMbDefButton2 gives kIdNo.
  const int second = (style & kMbDefButton2) != 0;
  const int third = (style & kMbDefButton3) != 0;
  switch (buttons) {
    case kMbOkCancel: return second ? kIdCancel : kIdOk;
    case kMbAbortRetryIgnore: return third ? kIdIgnore : second ? kIdRetry : kIdAbort;
    case kMbYesNoCancel: return third ? kIdCancel : second ? kIdNo : kIdYes;
    case kMbYesNo: return second ? kIdNo : kIdYes;
    case kMbRetryCancel: return second ? kIdCancel : kIdRetry;
    default: return kIdOk;
  }
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (t_route) return t_route->Show(MessageBoxRequest{text, caption, style});
  if (MessageBoxHook* hook = g_hook.load()) return hook->Show(MessageBoxRequest{text, caption, style});
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  return DefaultAnswer(style);
}

}  // namespace platform
