// The engine's record, its poll and keep-alive, and the unit commands the
// dialogs queue.
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;

const char* const kCommsErrorText =
    "WARNING !\n\nCommunications error detected.\nWindow closed to ensure data integrity.\n\nPlease reopen Monitor "
    "window";
const char* const kCaptureFailedText = "WARNING !\n\nCapture failed!\nPlease try again.";
const char* const kCaptureUnusableText =
    "WARNING !\n\nProblems with system saved in capture.\n\nIt is not usable.\n\nPlease erase capture in 769 Host";
const char* const kConflictText =
    "WARNING !\n\nConflicting data received from 769 Host.\n\nPlease erase capture in 769 Host";
const char* const kMappingProblemText =
    "WARNING !\n\nProblems with mapping reported by 769 host.\n\nPlease retry or clear capture.";
const char* const kLoadProblemText = "WARNING !\n\nProblems loading system from 769 host.\n\nPlease retry or clear capture.";
const char* const kRestartQuestion =
    "It is often advisable to reset the system after programming a new capture.\n\nWould you like to restart the "
    "host and radio system now?";
const char* const kMappingAdviceText = "WARNING !\n\nPlease check and adjust your I/O mapping to have full access to your I/Os";
const char* const kCaptureTooBigText = "System capture file is too big to be stored in this version of Tavix Host !";

// The table follows the order of MonitorCategory, so kCatRssi (2) gives "show rssi"; any index
// outside 0..10, such as 11 or -1, gives an empty string instead of reading past the table.
const char* CategoryCommand(int category) {
  static constexpr const char* kCommands[kCategoryCount] = {
      "show nets", "show units", "show rssi", "show temp", "show vbatt", "show asserts",
      "show cards", "show di", "show do", "show ai", "show ao"};
  return category >= 0 && category < kCategoryCount ? kCommands[category] : "";
}

// The counter is a function-local static, so it is created on first use and every caller shares
// the same atomic, whichever thread calls first.
std::atomic<uint32_t>& PollCycleCounter() {
  static std::atomic<uint32_t> counter{0};
  return counter;
}

// The stop pointer starts at the engine's own failed flag, so Stopped() follows failed until an
// owner repoints it. ownsTree_ reads the context parameter, not context_, and is initialised
// before context_ takes the moved value, so the v3 test still sees the caller's flag.
SystemMonitorEngine::SystemMonitorEngine(sysdef::SystemTree* root, MonitorContext context)
    : stop(&failed), tree_(root), ownsTree_(!context.systemIsV3), context_(std::move(context)) {
  // The first keep-alive is due at once.
  keepAliveClock = platform::GetClock().TickCount() - 12345;
}

// The item records hold pointers into the tree's nodes, so they are released before the tree is
// deleted; a tree the engine does not own is left alone.
SystemMonitorEngine::~SystemMonitorEngine() {
  records_[0].clear();
  records_[1].clear();
  if (ownsTree_) delete tree_;
}

// The message box is shown before the stop word is set. When stop still points at failed, the
// store only repeats the 1 already written; with an owner's word, it also stops the owner.
void SystemMonitorEngine::CommsFailure() {
  failed = 1;
  platform::ShowMessageBox(kCommsErrorText, "Warning", platform::kMbOk | platform::kMbIconWarning);
  stop->store(1);
}

void SystemMonitorEngine::KeepAlive() {
  // Nothing is sent unless keep-alive is enabled and at least 3000 ticks have passed; the reply is
  // ignored, and the clock restarts even when the send fails.
  if (!keepAliveEnable || platform::TicksSince(keepAliveClock) < 3000) return;
  LinkSession link;
  (void)link.Send("host ctrl=test", SendFlag::Echo);
  keepAliveClock = platform::GetClock().TickCount();
}

uint16_t SystemMonitorEngine::Poll() {
  // Each poll starts by clearing failed, so one failed exchange does not block later polls or
  // SendUiCommand.
  failed = 0;
  if (devicelink::CommsCheckConnected() != 0) {
    failed = 1;
    return 0;
  }
  KeepAlive();
  std::optional<unsigned> mask;
  {
    LinkSession link;
    if (link.Send("poll", SendFlag::Echo | SendFlag::Playback) == LinkResult::Ok) {
      std::string line;
      // A host that talks without end is as lost as a silent one.
      for (int lines = 0; lines < 256 && !mask; ++lines) {
        if (link.ReadLine(line, 128, 3500) != LinkResult::Ok) break;
        // The value starts right after the 10 characters of "Pending=0x": a line holding
        // "Pending=0x0811" gives 0x0811, which is kPendUnits, kPendNets and kPendDi.
        const std::size_t at = Find(line, "Pending=0x");
        if (at == kNoPos) continue;
        const std::optional<unsigned> value = HexAt(line, at + 10, 4);
        if (!value) break;
        // The mask counts only after the host confirms it with OK. Once a Pending line is found,
        // the loop ends whether or not the confirmation arrives.
        if (link.WaitOk(2500) == LinkResult::Ok) mask = value;
        break;
      }
    }
  }
  if (mask) {
    pollAnswered = 1;
    return static_cast<uint16_t>(*mask);
  }
  // If an earlier poll was answered, the failure only asks for the port to be reopened. If no poll
  // has been answered since the last UI command, the operator gets the comms box and the engine
  // stops.
  if (stop->load() == 0) {
    failed = 1;
    if (pollAnswered)
      reopenPort = 1;
    else
      CommsFailure();
  }
  return 0;
}

// Returns 1, keeping the ring entry for later, only when the engine has already failed. A lost
// connection or a failed send still returns 0, so that command is dropped.
int SystemMonitorEngine::SendUiCommand(const std::string& text) {
  if (failed) return 1;
  if (devicelink::CommsCheckConnected() != 0) {
    failed = 1;
    return 0;
  }
  {
    LinkSession link;
    devicelink::ConsoleWrite(text + "\r\n");
    if (link.Send(text, SendFlag::Echo) != LinkResult::Ok) failed = 1;
  }
  // After a command, pollAnswered is cleared, so a poll that fails next goes through CommsFailure
  // rather than a quiet port reopen.
  pollAnswered = 0;
  return 0;
}

}  // namespace monitor
