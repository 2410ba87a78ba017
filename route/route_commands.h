#pragma once
// How route commands reach the base through a Host v3: each is one text
// task for the base (command word, argument text, pause after it). The
// dialog fills this with the DCP engine it owns; route/ never sees the
// monitor.
#include <cstdint>
#include <string>

namespace route {

class RouteCommandSink {
public:
  virtual ~RouteCommandSink() = default;
  virtual void SendText(const std::string& word, const std::string& argument, uint32_t pauseMs) = 0;
};

// What a run shows while it works (the Saving dialog); every call may come
// from the worker thread.
class RouteProgress {
public:
  virtual ~RouteProgress() = default;
  virtual void Status(const std::string& text) = 0;
  virtual void Range(int steps) = 0;
  virtual void Step() = 0;
};

}  // namespace route
