/*
 * Routes misuse reports to a replaceable handler, and to standard error while none is set.
 */
#include "ui/misuse.h"

#include <cstdio>
#include <mutex>

namespace ui {
namespace {
std::mutex g_mutex;
std::function<void(const std::string&)> g_handler;
}  // namespace

void ReportMisuse(const std::string& what) {
  std::function<void(const std::string&)> handler;
  {
    std::lock_guard lock(g_mutex);
    handler = g_handler;
  }
  // The handler is copied under the lock and called outside it, so a handler may report again or
  // call SetMisuseHandler without deadlocking.
  if (handler) handler(what);
  else std::fprintf(stderr, "Corvane UI: refused: %s\n", what.c_str());
}

void SetMisuseHandler(std::function<void(const std::string&)> handler) {
  std::lock_guard lock(g_mutex);
  g_handler = std::move(handler);
}

}  // namespace ui
