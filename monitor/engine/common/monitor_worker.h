#pragma once
// The worker of the v1 system monitor and the routines every monitor worker
// shares: draining the command ring and the Ctrl-C stop sequence.
//
// The dialog owns MonitorThreadParams and writes only its atomics while the
// worker runs (stop, capture request, tab, keep-alive); the worker fills the
// engine and reaches the dialog only through MonitorSink.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "monitor/engine/v1/system_monitor_engine.h"

namespace monitor {

// The worker's messages to its dialog.
class MonitorSink {
public:
  virtual ~MonitorSink() = default;
  // Refresh the views (the worker waits until the dialog has).
  virtual void RefreshViews() = 0;
  // The worker has ended (posted; the worker does not wait).
  virtual void WorkerEnded() = 0;
};

// The view refresh mask of each tab (Networks, Units, Dig Ins, Dig Outs,
// Routing, System).
uint16_t TabRefreshMask(int tab);

struct MonitorThreadParams {
  // Filled by the worker: the engine lives from start-up to the stop sequence.
  std::atomic<SystemMonitorEngine*> engine{nullptr};
  // Held by the worker while it changes the engine's tree and records, and
  // while it deletes the engine; by the dialog while it reads or changes
  // them. The worker's view calls wait for the dialog while it holds this,
  // so the dialog takes it with ui::LockPumpingEvents; the worker never holds
  // it across a refresh, which the dialog answers by reading the engine.
  std::mutex engineData;
  MonitorTreeView* capturedView = nullptr;
  MonitorTreeView* liveView = nullptr;
  // Set by the dialog only: a close that comes before the worker got going
  // still ends it.
  std::atomic<int> stop{0};
  std::atomic<int> keepAlive{0};
  uint8_t ignoreUnused = 0;
  std::atomic<uint8_t> captureRequest{0};
  int unitFilterMask = 0;
  int unitFilterValue = 0;
  uint16_t carried = 0;
  std::atomic<int> tab{1};
  MonitorSink* sink = nullptr;
  MonitorProgress* progress = nullptr;  // the loading and capture box
  // What the worker needs of the UI thread's state, copied at start.
  MonitorContext context;
};

// The worker: loads the host's capture and picture, then polls until the
// stop word is set; ends with WorkerEnded. Returns 0.
int SystemMonitorThread(MonitorThreadParams& params);

// Sends what dialogs queued in the command ring, one entry at a time, while
// `send` answers 0 and the stop word is clear; an entry `send` refuses (1)
// stays for the next turn. Holds the port for the whole drain.
void DrainCommandRing(const std::function<int(const std::string& entry)>& send, const std::atomic<int>& stop);

// Brings a host out of its monitor output: up to four Ctrl-C, each followed
// by up to 100 characters read until the Ctrl-C comes back. Only when the
// stop word is set.
void CtrlCStopSequence(bool stopSet);

// One capture the dialog asked for: the figure first, a box when it is too
// big for the host's version, else the tree pruned to what is live and
// programmed. 0 success, 1 failure, 2 refused as too big.
int RunCaptureRequest(SystemMonitorEngine& engine);

}  // namespace monitor
