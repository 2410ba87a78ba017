#pragma once
// The radio unit monitor's worker: loads the cards (for a base also the
// allowed units, the route table and the cycle) once, then polls the radio
// about once a second, sending what the dialog queued in the command ring
// between polls. Each command and its whole reply is one LinkSession, so a
// dialog's exchange never lands between the lines of a poll's reply.
#include <atomic>
#include <memory>
#include <string>

#include "monitor/engine/common/monitor_view.h"
#include "monitor/engine/common/monitor_worker.h"
#include "monitor/engine/radio/radio_monitor_data.h"

namespace monitor {

// The event the dialog signals to cut the worker's one-second wait short.
constexpr const char* kOneSecondEvent = "OneSecondEvent";

// Update flags the worker sets before a refresh.
constexpr int kRadioAllowedChanged = 1;
constexpr int kRadioRouteChanged = 2;

struct RadioThreadParams {
  // Owned here; the worker drops it when it ends (the dialog reads it only
  // during a refresh, which the worker waits for).
  std::unique_ptr<RadioMonitorData> data;
  RadioKind kind;
  // Set by the dialog only: a close that comes before the worker got going
  // still ends it.
  std::atomic<int> stop{0};
  std::atomic<int> reconnect{0};
  // Written by the worker before a refresh, read and cleared by the dialog in it.
  int updateFlags = 0;
  std::string remotesText;
  MonitorSink* sink = nullptr;
  MonitorProgress* progress = nullptr;
};

// The card list, up to 3 attempts; false when every attempt failed (the
// slots stay empty).
bool LoadRadioCards(RadioThreadParams& p);
// A base's allowed units, route table and cycle.
void LoadRadioNetwork(RadioThreadParams& p);
// One poll of I/Os and readings; a failure clears the readings. Sends a
// refresh after a good poll.
void PollRadioInfo(RadioThreadParams& p);
// A command ring entry: 0 used up, 1 it must stay (a failed poll first).
int SendRadioUiCommand(RadioThreadParams& p, const std::string& entry);

// The worker. Returns 0.
int RadioMonitorThread(RadioThreadParams& p);

}  // namespace monitor
