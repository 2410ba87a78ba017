#include "unitsetup/capture/capture_write.h"

#include "configdb/connections/db_connections.h"
#include "configdb/connections/main_services.h"
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/unit/host_restart.h"
#include "devicelink/link/link_session.h"
#include "monitor/engine/v1/capture_program.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/clock.h"
#include "sysdef/image/unit_frames.h"

#include <cstdio>

namespace capture {

const char* const kWriteProblemText = "Problem storing capture into host!\nPlease try again.";
const char* const kProgrammingFailedText = "Programming Failed!\nPlease try again.";
const char* const kWrittenText = "Capture written successfully.";
const char* const kWrittenRouteQuestion = "Capture written successfully.\n\nDo you want to update the system Routing?";

namespace {

using devicelink::LinkResult;
using devicelink::LinkSession;

// The restart's count-down goes on the same Saving dialog, without its own
// caption: the write owns the dialog's texts.
class RestartOnSaving final : public devicelink::RestartProgress {
public:
  void Start(const std::string&, const std::string&, int) override {}
  void Step() override {}
};

enum class AckWait { Acknowledged, NotThisTime, LineGone };

// One attempt's wait: lines until one acknowledges, a line's wait runs out
// or the attempt's deadline passes.
AckWait WaitForAck(LinkSession& link, uint32_t sentAt) {
  std::string line;
  for (;;) {
    const LinkResult rc = link.ReadLine(line, kAckLineSize, kAckLineWaitMs);
    if (rc == LinkResult::Lost || rc == LinkResult::Aborted) return AckWait::LineGone;
    if (rc != LinkResult::Ok) return AckWait::NotThisTime;
    if (line.find(kAckText) != std::string::npos) {
      devicelink::LogText("Acked " + std::to_string(platform::TicksSince(sentAt)) + " ");
      return AckWait::Acknowledged;
    }
    if (platform::TicksSince(sentAt) > kAckDeadlineMs) return AckWait::NotThisTime;
  }
}

// Three attempts for one packet. An attempt that timed out may still be
// acknowledged late: what the host said before a retry is dropped, so that
// a late line is never taken for the next packet's acknowledgement.
bool SendPacket(LinkSession& link, const sysdef::HostPacket& packet, int k) {
  std::vector<uint8_t> frame = {sysdef::kFrameStart, sysdef::kAcknowledgedFrame, 0};
  frame.insert(frame.end(), packet.frame.begin(), packet.frame.end());
  for (int attempt = 0; attempt < kPacketAttempts; ++attempt) {
    if (attempt > 0 && link.Flush() != LinkResult::Ok) return false;
    char trace[64];
    const auto& f = packet.frame;
    std::snprintf(trace, sizeof trace, "\r\nProg Cap %d=%X.%x(%zu) ", k, f.size() > 5 ? f[5] : 0,
                  f.size() > 8 ? f[8] : 0, f.size());
    devicelink::LogText(trace);
    const uint32_t sentAt = platform::GetClock().TickCount();
    const LinkResult sent = sysdef::SendAcknowledgedFrame(link, frame);
    if (sent == LinkResult::Lost || sent == LinkResult::Aborted) return false;
    const AckWait wait = sent == LinkResult::Ok ? WaitForAck(link, sentAt) : AckWait::NotThisTime;
    if (wait == AckWait::Acknowledged) return true;
    if (wait == AckWait::LineGone) return false;
    devicelink::LogText("#####t-o!");
  }
  return false;
}

// Erase, packets and restart: the part of the write that holds the port.
bool WriteAndRestart(const CaptureWriteJob& job, CaptureWriteHost& host, CaptureWriteProgress& progress,
                     CaptureWriteResult& result) {
  const sysdef::HostPacketList& packets = *job.packets;
  const int n = static_cast<int>(packets.size());
  LinkSession link;
  host.ShowHostSystem("", "");
  const int last = LastEraseSector(n);
  progress.Text("Erasing\nPlease wait");
  progress.Range(last + 1);
  for (int j = 0; j <= last; ++j) {
    if (link.Send("flash erase " + std::to_string(j), devicelink::SendFlag::Echo) != LinkResult::Ok) return false;
    link.Pause(kErasePauseMs);
    progress.Step();
  }

  progress.Text("Writing Host Capture");
  progress.Range(n + 2);
  host.ShowHostSystem(job.systemName, job.systemVersion);
  for (int k = 0; k < n; ++k) {
    if (!SendPacket(link, packets[static_cast<std::size_t>(k)], k)) {
      result.failedPacket = k;
      return false;
    }
    progress.Step();
  }

  RestartOnSaving restart;
  // Whether the banner came back in time matters less than whether the
  // connection that follows succeeds: that is what decides.
  static_cast<void>(devicelink::RestartHost(link, job.hostVersion, job.health,
                                            job.restartFlags | devicelink::kRestartNoReconnect, restart));
  progress.Step();
  return true;
}

}  // namespace

CaptureWriteResult WriteHostCapture(const CaptureWriteJob& job, CaptureWriteHost& host,
                                    CaptureWriteProgress& progress) {
  CaptureWriteResult result;
  if (!job.packets || job.packets->empty()) return result;

  if (!WriteAndRestart(job, host, progress, result)) {
    // The store is erased now: naming the system being written would tell
    // the user the host holds it.
    host.ShowHostSystem("", "");
    devicelink::CommsRelease(true);
    result.outcome = WriteOutcome::NotAcknowledged;
    return result;
  }

  if (!host.ReconnectAndIdentify()) {
    host.ShowHostSystem("", "");
    devicelink::CommsRelease(true);
    result.outcome = WriteOutcome::ReconnectFailed;
    return result;
  }
  progress.Step();
  result.hostV3 = host.ConnectedHostV3();

  if (!result.hostV3 && job.tree) {
    // The model's map is one value per slot; the tree stays the model's.
    std::array<monitor::PlaybackSlot, monitor::kPlaybackSlots> slots{};
    for (int s = 0; s < monitor::kPlaybackSlots; ++s)
      slots[static_cast<std::size_t>(s)].value = job.playbackSlots[static_cast<std::size_t>(s + 1)];
    monitor::MonitorContext context;
    context.systemIsV3 = true;
    context.hostV3 = false;
    monitor::CaptureWalk walk;
    walk.playback = &slots;
    walk.context = &context;
    result.playbackResult = monitor::ProgramPsDiMapWalk(job.tree, false, walk);
  }

  if (!job.programFolder.empty()) {
    configdb::DbConnectionSet set;
    set.programFolder = job.programFolder;
    result.recordResult = configdb::RecordLastProgrammed(set, host.ConnectedEsn(), job.systemName, job.systemVersion);
  }
  result.outcome = WriteOutcome::Written;
  return result;
}

}  // namespace capture
