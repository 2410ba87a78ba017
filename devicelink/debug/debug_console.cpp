// The debug console: echoes the serial traffic live into whatever sink the
// user interface has installed.
#include <atomic>
#include <mutex>

#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"

namespace devicelink {
namespace {

const char* const kConsoleTitle = "Corvane Comms Debug";
constexpr char kBell = '\x07';
constexpr char kBellShownAs = '\xE1';

// One lock for the sink and the state, so a write never reaches a sink that
// is being closed or replaced.
std::mutex g_consoleMutex;
ConsoleSink* g_sink = nullptr;  // guarded by g_consoleMutex
std::atomic<int> g_state{0};
std::atomic<bool> g_enabled{false};

}  // namespace

void SetConsoleSink(ConsoleSink* sink) {
  std::lock_guard lock(g_consoleMutex);
  g_sink = sink;
}

void SetConsoleEnabled(bool enabled) { g_enabled = enabled; }
bool ConsoleEnabled() { return g_enabled.load(); }
int ConsoleState() { return g_state.load(); }
void SetConsoleState(int state) { g_state = state; }

void OpenDebugConsole() {
  if (g_enabled.load()) {
    std::lock_guard lock(g_consoleMutex);
    // An open window is kept rather than opened a second time.
    if (g_state.load() == 0 && g_sink) g_sink->Open(kConsoleTitle);
    g_state = 1;
  }
  LogStamp("Open Console");
}

void CloseDebugConsole() {
  {
    std::lock_guard lock(g_consoleMutex);
    if (g_state.load() != 0) {
      g_state = 0;
      if (g_sink) g_sink->Close();
    }
  }
  LogStamp("Close Console");
}

void ToggleDebugConsole(bool portOpen) {
  if (g_enabled.load() && g_state.load() != 0) CloseDebugConsole();
  g_enabled = !g_enabled.load();
  if (g_enabled.load() && g_state.load() == 0 && portOpen) OpenDebugConsole();
}

void ConsoleWrite(const std::string& text) {
  if (g_state.load(std::memory_order_relaxed) == 0) return;
  std::string shown = text;
  for (char& c : shown)
    if (c == kBell) c = kBellShownAs;
  std::lock_guard lock(g_consoleMutex);
  if (g_state.load() != 0 && g_sink) g_sink->Write(shown);
}

void ConsoleResetForTests() {
  std::lock_guard lock(g_consoleMutex);
  g_sink = nullptr;
  g_state = 0;
  g_enabled = false;
}

}  // namespace devicelink
