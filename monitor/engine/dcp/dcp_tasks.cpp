// Tasks: a short command for one unit wrapped in a host packet, written at
// once or queued for the worker, and the host's line that gives the outcome.
#include "devicelink/link/binary_frame.h"
#include "devicelink/link/link_session.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"
#include "sysdef/capture/host_packet.h"

namespace monitor {

namespace {
// The payload: network, unit, 2, target, then the lengths and the bytes.
constexpr uint8_t kBinaryMark = 0xBC;
// Byte 4 states a binary block's length.
constexpr std::size_t kBlockRoom = 255;
}  // namespace

int TaskOutcome(const std::string& line) {
  // When one line holds several texts the last of this order wins.
  int outcome = -1;
  if (Has(line, "Binary_task ")) outcome = kTaskSent;
  if (Has(line, "Unable to send task")) outcome = kTaskUnableToSend;
  if (Has(line, "Couldn't find unit")) outcome = kTaskNoUnit;
  if (Has(line, "Base is Missing")) outcome = kTaskNoBase;
  return outcome;
}

// Writes one task packet and waits for the host's outcome line.
int SendBinaryTask(uint8_t type, const std::vector<uint8_t>& payload) {
  const sysdef::HostPacket packet = sysdef::BuildHostPacket(type, payload);
  if (packet.frame.empty()) return kTaskNoPacket;
  devicelink::LinkSession link;
  const uint8_t head[3] = {0x1F, 0xD8, devicelink::CommsNextSeq()};
  if (link.WriteBytes(head, sizeof head) != devicelink::LinkResult::Ok ||
      link.WriteBytes(packet.frame.data(), packet.frame.size()) != devicelink::LinkResult::Ok)
    return kTaskNoAnswer;
  std::string line;
  // A host that talks without end is as good as silent.
  for (int lines = 0; lines < 256; ++lines) {
    if (link.ReadLine(line, 200, 3500) != devicelink::LinkResult::Ok) break;
    if (link.LastFrameLength() > 0) continue;
    const int outcome = TaskOutcome(line);
    if (outcome >= 0) return outcome;
  }
  return kTaskNoAnswer;
}

int DcpMonitorEngine::QueueTask(uint8_t type, const uint8_t* data, std::size_t length, int value) {
  DcpTask task;
  task.type = type;
  task.value = value;
  if (data && length > 0) task.payload.assign(data, data + length);
  std::lock_guard lock(taskLock_);
  const int before = static_cast<int>(tasks_.size());
  tasks_.push_back(std::move(task));
  return before;
}

int DcpMonitorEngine::QueuedTasks() const {
  std::lock_guard lock(taskLock_);
  return static_cast<int>(tasks_.size());
}

void DcpMonitorEngine::ClearTasks() {
  std::lock_guard lock(taskLock_);
  tasks_.clear();
}

int DcpMonitorEngine::SendQueuedTask() {
  DcpTask task;
  {
    std::lock_guard lock(taskLock_);
    if (tasks_.empty()) return 0;
    // Only this thread unlinks, so a copy of the head is the head.
    task = tasks_.front();
  }
  const int result = SendBinaryTask(task.type, task.payload);
  std::lock_guard lock(taskLock_);
  // "Unable to send task" keeps it for the next round.
  if (result != kTaskUnableToSend && !tasks_.empty()) tasks_.pop_front();
  return static_cast<int>(tasks_.size());
}

uint8_t DcpMonitorEngine::TaskTarget(int network, int unit, uint8_t code, bool text) const {
  if (!text) return code;
  if (network == 1) return BaseTargetCode;
  if (!tree_) return code;
  const sysdef::NetNode* net = tree_->FindNetwork(network);
  const sysdef::UnitNode* node = net ? net->FindUnitById(unit) : nullptr;
  const DcpUnitFacts* facts = node ? FindFacts(*node) : nullptr;
  if (!facts || facts->firmware == 0) return code;
  if (facts->platform & kPlatformDcp) return DcpTargetCode;
  if (facts->platform & kPlatformSensor) return kSensorTargetCode;
  return kRemoteTargetCode;
}

int DcpMonitorEngine::BuildTask(int network, int unit, uint8_t code, const std::string& command,
                                const std::string& parameter, bool text, uint32_t sleepMs, bool queue) {
  std::vector<uint8_t> payload = {static_cast<uint8_t>(network), static_cast<uint8_t>(unit), 2,
                                  TaskTarget(network, unit, code, text)};
  if (text) {
    if (parameter.size() > 255 || command.size() > 255) return 0;
    payload.push_back(static_cast<uint8_t>(parameter.size()));
    payload.push_back(static_cast<uint8_t>(command.size()));
    payload.insert(payload.end(), parameter.begin(), parameter.end());
    payload.insert(payload.end(), command.begin(), command.end());
  } else {
    // The block's length is an unsigned byte and never reaches past the
    // block given.
    if (command.empty()) return 0;
    const std::size_t n = static_cast<uint8_t>(command[0]);
    if (n > parameter.size() || n > kBlockRoom) return 0;
    payload.push_back(static_cast<uint8_t>(n));
    payload.push_back(kBinaryMark);
    payload.insert(payload.end(), parameter.begin(), parameter.begin() + static_cast<std::ptrdiff_t>(n));
  }
  if (queue) QueueTask(kTaskPacketType, payload.data(), payload.size(), 0);
  else (void)SendBinaryTask(kTaskPacketType, payload);
  if (sleepMs != 0) platform::GetClock().Sleep(sleepMs);
  return 1;
}

int DcpMonitorEngine::SendTextTask(uint8_t code, const std::string& command, const std::string& parameter,
                                   uint32_t sleepMs) {
  return BuildTask(1, baseUnitId, code, command, parameter, code == BaseTargetCode, sleepMs, false);
}

int DcpMonitorEngine::QueueTextTask(int network, int unit, uint8_t code, const std::string& command,
                                    const std::string& parameter, bool text, uint32_t sleepMs) {
  return BuildTask(network, unit, code, command, parameter, text, sleepMs, true);
}

}  // namespace monitor
