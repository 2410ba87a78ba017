// The base's allowed units ("show allowed"), read one line per call so the
// worker can show each unit as it comes.
// The worker reads them while the dialog's request word asks for them.
#include "devicelink/link/connection.h"
#include "devicelink/link/link_session.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::SendFlag;

namespace {
constexpr int kAllowedLineSize = 60;
constexpr uint32_t kAllowedLineMs = 3500;
constexpr uint32_t kSelectOkMs = 2500;
}  // namespace

int ReadAllowedLine(const std::string& line, int& cursor, std::string& esn) {
  if (Has(line, "Net ") && Has(line, "ESN ")) {
    if (const std::size_t at = Find(line, ") = "); at != kNoPos) {
      const std::optional<std::string> text = TextAt(line, at + 4, 16);
      const std::optional<long> index = NumberAfter(line, "ESN ");
      if (text && index && *index >= 0 && *index < 256) {
        esn = *text;
        cursor = *index < cursor ? 0 : static_cast<int>(*index) + 1;
        return kAllowedUnit;
      }
    }
  }
  if (Has(line, "Total=")) return kAllowedEnd;
  return kAllowedOther;
}

int DcpMonitorEngine::ReadAllowedUnits(int network, std::string& esn) {
  if (Stopped()) return kAllowedEnd;
  if (failed) return kAllowedFailed;
  linkAnswered = 0;
  devicelink::LinkSession link;
  if (network != allowedNetwork_) {
    allowedCursor = 0;
    if (link.Send(Format("net %d", network), SendFlag::Echo) != LinkResult::Ok || link.WaitOk(kSelectOkMs) != LinkResult::Ok ||
        link.Send("show allowed", SendFlag::Echo) != LinkResult::Ok)
      return kAllowedFailed;
    allowedNetwork_ = network;
  }
  // The blank between a reply's CR and LF is no line of the listing.
  std::string line;
  int r = kAllowedFailed;
  while (link.ReadLine(line, kAllowedLineSize, kAllowedLineMs) == LinkResult::Ok) {
    if (line.empty()) continue;
    r = ReadAllowedLine(line, allowedCursor, esn);
    break;
  }
  // The next request asks the base again.
  if (r == kAllowedEnd || r == kAllowedFailed) allowedNetwork_ = -1;
  return r;
}

}  // namespace monitor
