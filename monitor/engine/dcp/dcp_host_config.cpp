// The host configuration lines of "show cfg" and the controller's answer
// to "ivc show": pending changes, the control mode, the controller's check
// counters and the end of the start-up steps.
#include "devicelink/unit/host_queries.h"
#include "devicelink/link/link_session.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"

namespace monitor {

namespace {
// The start-up step of the controller's answer to "ivc show".
constexpr int kStepControllerConfig = 7;
}  // namespace

void DcpMonitorEngine::ReadConfigLine(const std::string& line, ListingSource& source, bool& idle) {
  idle = false;
  if (BaseStartupStep() == kStepControllerConfig) {
    if (Has(line, "control") && Has(line, "PRO")) controlMode = 1;
    if (Has(line, "pending ")) configPending |= 2;
    if (muxCapable && Has(line, "mux") && Has(line, "on")) controlMode = 0;
    if (Has(line, "ok")) SetBaseStartupStep(0);
    return;
  }
  if (Has(line, "host")) idle = true;
  std::string work = line;
  if (const std::size_t pending = Find(work, "pending "); pending != kNoPos) {
    configPending |= 1;
    // The words after "pending " are read as the control mode: "ctrl" goes
    // over the four characters three on, where the line has them.
    if (work.size() >= pending + 3 + 4) {
      work.replace(pending + 3, 4, "ctrl");
      if (const std::size_t open = work.find('(', pending + 7); open != std::string::npos) work.resize(open);
    }
  }
  if (Has(work, "ctrl")) {
    devicelink::LinkSession session;  // the listing's own: the port lock is taken again
    devicelink::HostQuery query(session);
    uint8_t mode = 255;
    devicelink::ReadHostControlMode(query, &work, mode);
    controlMode = mode;
    idle = true;
    return;
  }
  if (const std::size_t check = Find(work, "check"); check != kNoPos) {
    const std::size_t dot = Find(work, ".", check);
    if (dot != kNoPos && HexAt(work, dot + 1, 4) && At(work, " ", dot + 5)) {
      const std::optional<long> n = NumberAt(work, dot + 6);
      const std::size_t comma = Find(work, ",", dot + 6);
      const std::optional<long> m = comma == kNoPos ? std::nullopt : NumberAt(work, comma + 1);
      if (n && m && *n >= 0 && *n < 0x7FFFFFFF && *m >= 0) {
        checkCounters[0] = static_cast<int>(*n + (*m > 10 ? 1 : 0));
        checkCounters[1] = static_cast<int>(*m);
      }
    }
    return;
  }
  if (Has(work, "ok")) {
    SetBaseStartupStep(0);
    if (controlMode == 2) {
      if (source.Send("ivc show") != devicelink::LinkResult::Ok) failed = 1;
      SetBaseStartupStep(kStepControllerConfig);
    }
  }
}

}  // namespace monitor
