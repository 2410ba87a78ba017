#pragma once
// In-process auto-reset events found by name: the monitor worker makes
// "HurryUpEvent" and the dialog that opened it finds the same one by name to
// cut the worker's wait short. A signal wakes one wait and is then used up;
// a signal with nobody waiting stays until the next wait.
#include <cstdint>
#include <memory>
#include <string>

namespace monitor {

class NamedEvent {
public:
  // Creates the event or opens the one of that name (never signalled when made).
  static std::shared_ptr<NamedEvent> Open(const std::string& name);
  void Signal();
  // True when signalled within `ms` of the program's clock (platform/clock.h).
  bool Wait(uint32_t ms);
  // Drops a signal nobody used (tests).
  void Reset();

  struct State;
  explicit NamedEvent(std::shared_ptr<State> state) : state_(std::move(state)) {}

private:
  std::shared_ptr<State> state_;
};

// The event that hurries the v1 and DCP monitor workers.
constexpr const char* kHurryUpEvent = "HurryUpEvent";
// The DCP monitor's: its dialog's commands wake the worker by it.
constexpr const char* kHurryUpEventDcp = "HurryUpEventDCP";

}  // namespace monitor
