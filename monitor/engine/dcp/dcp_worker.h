#pragma once
// The worker of the DCP monitor: builds the trees, puts the host into
// monitor mode, reads every category once, then polls in rounds (timed
// refresh, the pass-through window, pending categories, the unit frames and
// tasks, the dialogs' commands) until stopped, and always takes the host
// out of monitor mode again. The dialog runs it on a ui::WorkerThread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "monitor/engine/dcp/dcp_monitor_engine.h"

namespace sysdef {
class SystemCompiler;
}

namespace monitor {

// The category bits of the pending mask, in the order a round reads them.
struct DcpScheduleRow {
  uint32_t bit;
  int category;
};
constexpr int kDcpScheduleRows = 18;
extern const DcpScheduleRow kDcpSchedule[kDcpScheduleRows];
// The refresh mask of each tab kind (0..12); 0 outside.
uint32_t DcpTabMask(int tab);

constexpr uint32_t kDcpStartMask = 0x4700;
constexpr uint32_t kDcpLoadedMask = 0x47C7;

// The value of "host monitor = %u" for a host's firmware.
unsigned HostMonitorValue(uint32_t versionNumber, int versionWord);

// A list of a network's allowed units the worker fills when the request
// word's bit 15 is set; called on the worker's thread.
class DcpAllowedUnitsView {
public:
  virtual ~DcpAllowedUnitsView() = default;
  virtual int Network() const = 0;
  // A negative position appends.
  virtual void InsertUnit(int position, const std::string& esn) = 0;
};
constexpr uint16_t kRequestAllowedUnits = 0x8000;

struct DcpThreadParams {
  // The loaded system: its tree (used when the system is a v3 one) and its
  // model (the worker builds its own tree from it otherwise); its unit
  // count paces the timed refresh.
  sysdef::SystemTree* loadedTree = nullptr;
  sysdef::SystemCompiler* model = nullptr;
  int loadedUnits = 0;
  // Filled by the worker: the engine lives from start-up to the stop.
  std::atomic<DcpMonitorEngine*> engine{nullptr};
  // Held by the UI thread while it uses the engine (DcpEngineHold), and by
  // the worker while it reads a listing into the engine and while it takes
  // the engine away, so no command or snapshot outlives it or reads it half
  // changed.
  std::mutex engineLife;
  MonitorTreeView* capturedView = nullptr;
  MonitorTreeView* liveView = nullptr;
  // Set by the dialog only: a close that comes before the worker got going
  // still ends it.
  std::atomic<int> stop{0};
  std::atomic<int> keepAlive{0};
  uint8_t hideUncaptured = 0;
  std::atomic<uint8_t> captureRequest{0};
  // Carried between rounds; the dialog may OR bits into it.
  std::atomic<uint32_t> pending{0};
  std::atomic<uint16_t> request{0};  // kRequestAllowedUnits
  std::atomic<DcpAllowedUnitsView*> allowedUnits{nullptr};
  std::atomic<int> ownsTree{0};
  std::atomic<int> tab{0};
  DcpReport* report = nullptr;
  MonitorProgress* progress = nullptr;
  // The UI thread's state, copied when the dialog starts the worker.
  std::string unitVersionText;  // "v3.29"
  int unitVersionWord = 0;      // major << 8 | minor
  uint32_t unitVersionNumber = 0;
  bool systemIsV3 = false;      // the dialog's tree choice
  bool consoleOpen = false;
  std::string systemName;     // the activated system's name and version
  std::string systemVersion;
  bool hostStatistics = false;  // the host reports controller statistics
  int controlMode = -1;
  // Set by the worker when it built its own tree: the dialog clears its
  // SystemIsV3 and restores it when the worker has ended.
  std::atomic<bool> builtOwnTree{false};
};

// The worker body; always ends with WorkerEnded. Returns 0.
int DcpMonitorThread(DcpThreadParams& params);

}  // namespace monitor
