#pragma once
// Writing the current system's capture into a connected host, once the
// dialog has stopped the host's monitor output and checked the model: the
// store is erased sector by sector, every packet goes out as an acknowledged
// frame and waits for the host's "Binary_task C0" line, then the host is
// restarted, connected to and identified again, a v1 host gets its DI
// playback map, and the database records which system the host now holds.
//
// The erase, the packets and the restart run in one LinkSession, so nothing
// else reaches the host while its store is half written. The session ends
// before the reconnect: connecting shows windows, which belong to the UI
// thread, and that thread must be able to take the port.
#include <array>
#include <cstdint>
#include <string>

#include "devicelink/unit/unit_identity.h"
#include "sysdef/capture/host_packet.h"

namespace sysdef {
class SystemTree;
}

namespace capture {

constexpr int kPacketAttempts = 3;
constexpr int kAckLineSize = 800;
constexpr uint32_t kAckLineWaitMs = 3500;
// A host that keeps talking without ever acknowledging still ends the attempt.
constexpr uint32_t kAckDeadlineMs = 18000;
constexpr uint32_t kErasePauseMs = 200;
constexpr const char* kAckText = "Binary_task C0";

// The last erase sector for n packets: four packets a sector, and two
// sectors more so the host's own trailer blocks are cleared too.
constexpr int LastEraseSector(int packets) { return (packets + 3) / 4 + 2; }

extern const char* const kWriteProblemText;    // a packet was never acknowledged
extern const char* const kProgrammingFailedText;  // no connection after the restart
extern const char* const kWrittenText;
extern const char* const kWrittenRouteQuestion;

// The Saving dialog, as the write sees it.
class CaptureWriteProgress {
public:
  virtual ~CaptureWriteProgress() = default;
  virtual void Text(const std::string& text) = 0;
  virtual void Range(int steps) = 0;
  virtual void Step() = 0;
};

// What the write needs of the main dialog.
class CaptureWriteHost {
public:
  virtual ~CaptureWriteHost() = default;
  // The host's system as the main dialog shows it; empty texts show that
  // the host holds no system.
  virtual void ShowHostSystem(const std::string& name, const std::string& version) = 0;
  // Connects again and identifies the unit; false when either failed.
  virtual bool ReconnectAndIdentify() = 0;
  // After the identification: a v3 host, and the host's ESN text.
  virtual bool ConnectedHostV3() = 0;
  virtual std::string ConnectedEsn() = 0;
};

struct CaptureWriteJob {
  const sysdef::HostPacketList* packets = nullptr;
  std::string systemName;
  std::string systemVersion;  // the 16-character version stamp
  // The identified host, for its restart.
  std::string hostVersion;
  devicelink::HostHealth health;
  // kRestartKeepSettings when the control mode was changed for this write;
  // kRestartNoReconnect is always added.
  unsigned restartFlags = 0;
  // The v1 host's DI playback map: the model's tree and its slots 1..48.
  sysdef::SystemTree* tree = nullptr;
  std::array<uint16_t, 49> playbackSlots{};
  // Where the user database lives, for the record of the programmed system;
  // empty: nothing recorded.
  std::string programFolder;
};

enum class WriteOutcome {
  Written,
  NotAcknowledged,   // a packet failed its three attempts, or the line went
  ReconnectFailed,   // the host did not come back after the restart
};

struct CaptureWriteResult {
  WriteOutcome outcome = WriteOutcome::NotAcknowledged;
  int failedPacket = -1;
  bool hostV3 = false;
  int playbackResult = 0;  // 1 when the v1 host refused its playback map
  int recordResult = -1;   // RecordLastProgrammed's answer; -1 not recorded
  std::string stamp;       // "%Y%m%d_%H%M%S" of the record
};

// Runs the write on the calling thread. A failure leaves the host's store
// erased, so the host is shown without a system and the link is released.
CaptureWriteResult WriteHostCapture(const CaptureWriteJob& job, CaptureWriteHost& host,
                                    CaptureWriteProgress& progress);

}  // namespace capture
