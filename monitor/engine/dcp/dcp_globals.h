#pragma once
// The program-wide facts of a v3 radio system that its monitor learns from
// the base, beside the lock that guards them: how far the base's start-up
// reads have come, its frequency, its firmware word and the flag that a
// unit's live mark changed. Readers on any thread take a copy; writers go
// through the setters, which hold the lock, so a step change and its test
// are one operation.
#include <atomic>
#include <cstdint>
#include <mutex>

namespace monitor {

std::mutex& DcpGlobalsLock();

// 0 none, 1 the monitor started, 2..5 the base's cycle, frequency, power
// and route table are still to be read, 6 and 7 host configuration.
int BaseStartupStep();
void SetBaseStartupStep(int step);
// Moves the step from `from` to `to`; false when it was elsewhere.
bool AdvanceBaseStartupStep(int from, int to);

unsigned long NetworkFrequency();
void SetNetworkFrequency(unsigned long frequency);

// major << 8 | minor of the base.
int BaseFirmwareWord();
void SetBaseFirmwareWord(int word);

// Set when a unit's live mark changed; TakeUnitLiveChanged reads and clears.
void SetUnitLiveChanged(bool changed);
bool TakeUnitLiveChanged();
bool UnitLiveChanged();

// Set while a DCP monitor worker runs: frames from the host are then
// dispatched, not only acknowledged.
std::atomic<bool>& LinkMonitorMode();

}  // namespace monitor
