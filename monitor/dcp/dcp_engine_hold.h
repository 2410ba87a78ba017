#pragma once
// The UI thread's hold on the DCP monitor's engine. The worker creates the
// engine at its start and deletes it at its end, while the dialog may still
// run a menu command or write a snapshot; a hold keeps the worker from
// deleting the engine while the hold lives, and yields no engine once the
// stop word is set (the trees are being cleared then) or before the worker
// has made one. Never keep a hold across a modal dialog: the worker's end
// would wait for the person. The worker also holds the engine while it reads
// a listing into the trees, and its tree calls wait for the window then: the
// hold is taken handling events meanwhile.
#include <mutex>

#include "monitor/engine/dcp/dcp_worker.h"
#include "ui/interaction.h"

namespace monitor {

class DcpEngineHold {
public:
  explicit DcpEngineHold(DcpThreadParams& params) : lock_(ui::LockPumpingEvents(params.engineLife)) {
    if (params.stop.load() == 0) engine_ = params.engine.load();
  }
  DcpEngineHold(const DcpEngineHold&) = delete;
  DcpEngineHold& operator=(const DcpEngineHold&) = delete;

  // Null when the monitor is stopping or has no engine.
  DcpMonitorEngine* Engine() const { return engine_; }
  explicit operator bool() const { return engine_ != nullptr; }
  DcpMonitorEngine* operator->() const { return engine_; }

private:
  std::unique_lock<std::mutex> lock_;
  DcpMonitorEngine* engine_ = nullptr;
};

}  // namespace monitor
