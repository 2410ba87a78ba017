// Reads of a unit's memory through the host ("peek a:b") and the wait for
// a command's "ok" or error.
// A unit's image is checked to begin with the unit's ESN.
#include <algorithm>
#include <cctype>

#include "devicelink/link/binary_frame.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_value_lines.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"

namespace monitor {

using devicelink::LinkResult;

namespace {
// kPeekMs bounds the whole wait for the reply, kPeekLineMs bounds each single line read, and
// kPeekLineSize is the line size given to ReadLine.
constexpr uint32_t kPeekMs = 5000;
constexpr uint32_t kPeekLineMs = 3500;
constexpr int kPeekLineSize = 300;
}  // namespace

// The address goes out as its high and low 16-bit halves in decimal, so 0x00012345 is sent as
// "peek 1:9029".
int DcpMonitorEngine::Peek(uint32_t address) {
  devicelink::LinkSession link;
  if (link.Send(Format("peek %u:%u", address >> 16, address & 0xFFFF), devicelink::SendFlag::Echo) != LinkResult::Ok)
    return 1;
  platform::Clock& clock = platform::GetClock();
  const uint32_t start = clock.TickCount();
  std::string line;
  while (clock.TickCount() - start < kPeekMs) {
    // A binary frame that arrives during the wait is handled before any text line is read, then
    // the loop goes on.
    if (devicelink::FrameReceiverOfLink().Ready()) {
      HandleBinaryFrame();
      continue;
    }
    // A failed or timed-out line read ends the peek with -1 at once, even if the 5 s budget is not
    // used up.
    if (link.ReadLine(line, kPeekLineSize, kPeekLineMs) != LinkResult::Ok) return -1;
    // Lines that ReadPeekLine rejects are skipped. On a match the trailing "ok" is awaited for 500
    // ms and its result is ignored.
    if (ReadPeekLine(line, address, peekBuffer)) {
      (void)link.WaitOk(500);
      return 0;
    }
  }
  return -1;
}

int DcpMonitorEngine::PeekUnitMemory(const sysdef::UnitNode& unit, uint32_t offset) {
  const DcpUnitFacts* facts = FindFacts(unit);
  const uint32_t base = facts ? facts->imageBase : 0;
  // The ESN check runs once per unit. peekCached_ is cleared first, so a failed check is repeated
  // on the next call.
  if (peekCached_ != &unit) {
    peekCached_ = nullptr;
    if (const int r = Peek(base); r != 0) return r;
    if (!std::equal(unit.esn.begin(), unit.esn.end(), peekBuffer)) return 3;
    peekCached_ = &unit;
  }
  // The offset is masked to 16 bits, so offset 0x12345 reads at base + 0x2345.
  return Peek(base + (offset & 0xFFFF));
}

int DcpMonitorEngine::WaitOkOrError(uint32_t timeoutMs) {
  devicelink::LinkSession link;
  std::string line;
  for (;;) {
    if (devicelink::FrameReceiverOfLink().Ready()) {
      HandleBinaryFrame();
      continue;
    }
    // Any failed read, timeout included, gives -1. The log text is skipped when the link reports
    // an abort.
    if (link.ReadLine(line, kPeekLineSize, timeoutMs) != LinkResult::Ok) {
      if (!devicelink::Aborted()) devicelink::LogText("[*WOKE]");
      return -1;
    }
    // The line is lowercased so "ERROR" and "OK" match too. "error" is tested first, so a line
    // holding both counts as an error.
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (Has(lower, "error")) {
      devicelink::LogText("[*WOKerror]");
      return 1;
    }
    if (Has(lower, "ok")) {
      devicelink::LogText("[ok]");
      return 0;
    }
  }
}

}  // namespace monitor
