// The DCP engine's poll and keep-alive, and the unit commands dialogs queue.
// A silent host is polled again, its port reopened every 32 silent polls,
// and given up after 70 in a row.
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/exchange.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "monitor/engine/v1/capture_program.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;

namespace {
// Compared with >, so the warning comes on the 71st silent read in a row, and the count then
// starts again from zero.
constexpr int kSilenceLimit = 70;
// While still under the limit, a silence count that is a multiple of 32 (32 or 64) asks for a port
// reopen instead of another poll.
constexpr int kReopenEvery = 32;
// A Mem= value at or above this only sets freeMemoryRefresh; a smaller non-negative value replaces
// freeMemory.
constexpr int kLowMemory = 4096;

// A blank line, or the echo of a command the monitor sends without waiting
// for its echo: no sign of life from the host.
bool OwnEcho(const std::string& line) {
  const std::size_t first = line.find_first_not_of(" \r\n");
  if (first == std::string::npos) return true;
  const std::string_view text = std::string_view(line).substr(first);
  // Only prefixes are matched, and a line carrying Pending= is never taken as an echo, because
  // Poll reads its status mask from that line.
  for (std::string_view own : {"poll", "base poll 3", "host monitor = ", "host ctrl=test"})
    if (text.substr(0, own.size()) == own && !Has(text, "Pending=")) return true;
  return false;
}
}  // namespace

void DcpMonitorEngine::KeepAlive() {
  // Sends at most once per 3000 ticks; the clock restarts whether or not the send went through.
  if (!keepAliveEnable || platform::TicksSince(keepAliveClock) < 3000) return;
  LinkSession link;
  (void)link.Send("host ctrl=test", SendFlag::None);
  keepAliveClock = platform::GetClock().TickCount();
}

// Returns the host's Pending bit mask, or 0 in these cases: no connection, the poll cannot be
// sent, the host is silent, or no status line comes within 256 lines.
uint16_t DcpMonitorEngine::Poll() {
  failed = 0;
  if (devicelink::CommsCheckConnected() != 0) {
    failed = 1;
    return 0;
  }
  KeepAlive();
  LinkSession link;
  // A poll is written only in pass-through direction 2; in other directions the host's own output
  // is read.
  if (link.State().passThroughDirection == 2 && link.Send("poll", SendFlag::None) != LinkResult::Ok) {
    reopenPort = 1;
    devicelink::ConsoleWrite("[*reO]");
    return 0;
  }
  std::string line;
  // A host that talks without end is as lost as a silent one.
  for (int lines = 0; lines < 256; ++lines) {
    if (link.ReadLine(line, 1024, 250) != LinkResult::Ok) {
      // While busy, a timeout does not count as silence.
      if (busy) return 0;
      linkAnswered = 1;
      if (++silenceCount > kSilenceLimit) {
        silenceCount = 0;
        devicelink::CommsAbortFlag() = 1;
        stop->store(1);
        devicelink::ConsoleWrite("[*noC]");
        platform::ShowMessageBox(kHostSilentText, "Warning", platform::kMbOk | platform::kMbIconWarning);
      } else if (silenceCount % kReopenEvery != 0) {
        (void)link.Send("poll", SendFlag::None);
      } else {
        reopenPort = 1;
        devicelink::ConsoleWrite("[*reO]");
      }
      return 0;
    }
    // Blank lines and own echoes neither reset the silence count nor end the read.
    if (link.LastFrameLength() == 0 && OwnEcho(line)) continue;
    silenceCount = 0;
    if (link.LastFrameLength() > 0) {
      HandleBinaryFrame();
      continue;
    }
    if (Has(line, "p2h")) (void)devicelink::PassThroughP1h();
    const std::size_t at = Find(line, "Pending=0x");
    if (at != kNoPos) {
      // Reads the four hex digits after Pending=0x: Pending=0x0012 gives the mask 0x12, and
      // unreadable digits give 0.
      const unsigned mask = HexAt(line, at + 10, 4).value_or(0);
      if (const std::optional<long> mem = NumberAfter(line, "Mem=")) {
        if (*mem >= kLowMemory) freeMemoryRefresh = 1;
        else if (*mem >= 0) freeMemory = static_cast<int>(*mem);
      }
      linkAnswered = 1;
      return static_cast<uint16_t>(mask);
    }
    if (link.State().passThroughDirection != 2) break;
  }
  linkAnswered = 1;
  return 0;
}

int DcpMonitorEngine::SendUiCommand(const std::string& text) {
  // Returns 1 only when the engine has already failed; a failed connection check or send sets
  // failed but still returns 0.
  if (failed) return 1;
  if (devicelink::CommsCheckConnected() != 0) {
    failed = 1;
    return 0;
  }
  {
    LinkSession link;
    if (link.Send(text, SendFlag::Echo) != LinkResult::Ok) failed = 1;
  }
  // Poll sets this back to 1 when it next reads a line or times out.
  linkAnswered = 0;
  return 0;
}

int DcpMonitorEngine::ProgramCapture() {
  MonitorContext context;
  context.unitVersion = versionText_;
  // ownsTree_ was set from the constructor's !systemIsV3, so this gives back that argument.
  context.systemIsV3 = !ownsTree_;
  context.hostV3 = true;
  CaptureWalk walk{stop, true, &playback, nullptr, &context, &unitsChanged};
  return ProgramCaptureWalk(tree_, CaptureFlavour::Dcp, walk);
}

}  // namespace monitor
