// The base's start-up step, frequency, firmware word and live-change flag
// beside their lock (dcp_globals.h); the base's cycle is
// devicelink::NetworkCycle.
#include "monitor/engine/dcp/dcp_globals.h"

namespace monitor {

namespace {
// The shared facts: every getter and setter below touches them only while holding DcpGlobalsLock.
struct DcpGlobals {
  int baseStartupStep = 0;
  unsigned long networkFrequency = 0;
  int baseFirmwareWord = 0;
  bool unitLiveChanged = false;
};
// A function-local static is built on first call, so the state exists before any caller uses it,
// whatever the order in which files are initialised.
DcpGlobals& State() {
  static DcpGlobals globals;
  return globals;
}
}  // namespace

std::mutex& DcpGlobalsLock() {
  static std::mutex lock;
  return lock;
}

int BaseStartupStep() {
  std::lock_guard lock(DcpGlobalsLock());
  return State().baseStartupStep;
}
void SetBaseStartupStep(int step) {
  std::lock_guard lock(DcpGlobalsLock());
  State().baseStartupStep = step;
}
// Compare and set under one hold of the lock. With the step at 3, AdvanceBaseStartupStep(3, 4)
// sets 4 and returns true. A second caller's AdvanceBaseStartupStep(3, 4) then finds 4 and returns
// false, so only one thread takes the transition.
bool AdvanceBaseStartupStep(int from, int to) {
  std::lock_guard lock(DcpGlobalsLock());
  if (State().baseStartupStep != from) return false;
  State().baseStartupStep = to;
  return true;
}

unsigned long NetworkFrequency() {
  std::lock_guard lock(DcpGlobalsLock());
  return State().networkFrequency;
}
void SetNetworkFrequency(unsigned long frequency) {
  std::lock_guard lock(DcpGlobalsLock());
  State().networkFrequency = frequency;
}

int BaseFirmwareWord() {
  std::lock_guard lock(DcpGlobalsLock());
  return State().baseFirmwareWord;
}
void SetBaseFirmwareWord(int word) {
  std::lock_guard lock(DcpGlobalsLock());
  State().baseFirmwareWord = word;
}

void SetUnitLiveChanged(bool changed) {
  std::lock_guard lock(DcpGlobalsLock());
  State().unitLiveChanged = changed;
}
// Reading and clearing under one lock hold means a change set between the two steps is not lost.
// UnitLiveChanged only reads, without clearing.
bool TakeUnitLiveChanged() {
  std::lock_guard lock(DcpGlobalsLock());
  const bool was = State().unitLiveChanged;
  State().unitLiveChanged = false;
  return was;
}
bool UnitLiveChanged() {
  std::lock_guard lock(DcpGlobalsLock());
  return State().unitLiveChanged;
}

// An atomic kept outside DcpGlobals, so it is read and written without taking the lock.
std::atomic<bool>& LinkMonitorMode() {
  static std::atomic<bool> on{false};
  return on;
}

}  // namespace monitor
