// The outgoing frame queue and the dispatcher of the frames the host sends.
#include <cstring>

#include "devicelink/link/binary_frame.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "monitor/engine/dcp/dcp_globals.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"
#include "sysdef/image/unit_frames.h"

namespace monitor {

namespace {
// The first payload byte chooses the frame's kind.
constexpr uint8_t kFrameAck = 0xAC;
constexpr uint8_t kFrameValues = 0xB0;
constexpr uint8_t kFrameNext = 0xB3;
constexpr uint8_t kFrameNotice = 0xB4;
// Byte 2 holds the frame's 7-bit sequence; kWritten in its top bit marks a frame already sent
// once.
constexpr std::size_t kSequenceByte = 2;
constexpr uint8_t kWritten = 0x80;
// A values frame: its kind, 8 ESN bytes, then the packed values.
constexpr int kValuesHead = 9;
}  // namespace

// A null frame is refused with 0; any other frame is appended under the lock, and 1 is returned.
int DcpMonitorEngine::QueueFrame(std::unique_ptr<DcpFrame> frame) {
  if (!frame) return 0;
  std::lock_guard lock(frameLock_);
  frames_.push_back(std::move(frame));
  return 1;
}

std::size_t DcpMonitorEngine::QueuedFrames() const {
  std::lock_guard lock(frameLock_);
  return frames_.size();
}

std::vector<uint8_t> DcpMonitorEngine::HeadFrame() const {
  std::lock_guard lock(frameLock_);
  // Returns a copy of the head frame's bytes, or an empty vector when the queue is empty.
  return frames_.empty() ? std::vector<uint8_t>{} : frames_.front()->bytes;
}

bool DcpMonitorEngine::WriteFrame(const std::vector<uint8_t>& bytes) {
  devicelink::LinkSession link;
  return link.WriteBytes(bytes.data(), bytes.size()) == devicelink::LinkResult::Ok;
}

// After each write, the next 11 calls return at once, and sending then waits until more than 4
// seconds have passed since that write; an ack clears both so the next frame goes at once. Returns
// -1 when disabled or nothing is queued.
int DcpMonitorEngine::SendNextQueuedFrame(bool enabled, int sequence) {
  if (frameCountdown >= 0) {
    --frameCountdown;
    return 0;
  }
  if (lastFrameSend != 0) {
    if (platform::GetClock().Now() - lastFrameSend > 4) lastFrameSend = 0;
    return 0;
  }
  DcpFrame* head = nullptr;
  {
    std::lock_guard lock(frameLock_);
    if (frames_.empty() || !enabled) return -1;
    // A frame too short to carry its sequence is nothing to send.
    if (frames_.front()->bytes.size() <= kSequenceByte) {
      frames_.pop_front();
      return 0;
    }
    // Only this thread unlinks, so the head stays while the lock is off.
    head = frames_.front().get();
  }
  uint8_t& seqByte = head->bytes[kSequenceByte];
  // A frame's first write stamps its sequence. Without one given, the sequence steps by 3 modulo
  // 128: 126 gives 1. A 0 becomes 1. A rewrite keeps its stamped sequence.
  if (!(seqByte & kWritten)) {
    if (sequence < 0) {
      lastFrameSequence = (lastFrameSequence + 3) & 0x7F;
      sequence = lastFrameSequence;
    }
    if (sequence == 0) sequence = 1;
    seqByte = static_cast<uint8_t>(sequence & 0x7F);
  } else if (head->writes >= kFrameWriteLimit) {
    // A frame the host never takes would block every frame behind it.
    devicelink::LogText(Format("\r\nFrame %d dropped after %d unanswered writes\r\n", seqByte & 0x7F, head->writes));
    std::lock_guard lock(frameLock_);
    frames_.pop_front();
    return 0;
  }
  // On a failed write a nonzero sequence is returned, and HandleFrame then sends its ack; a sent
  // frame returns 0, so no ack follows it.
  if (!WriteFrame(head->bytes)) return sequence < 0 ? (seqByte & 0x7F) : sequence;
  // The mark makes later sends repeat this sequence, and an ack removes the head only when it
  // carries the mark.
  seqByte |= kWritten;
  ++head->writes;
  frameCountdown = 10;
  lastFrameSend = platform::GetClock().Now();
  return 0;
}

void DcpMonitorEngine::HandleBinaryFrame() {
  devicelink::FrameReceiver& rx = devicelink::FrameReceiverOfLink();
  if (!rx.Ready()) return;
  // Ready is cleared before handling, so each received frame is handled once.
  rx.ClearReady();
  HandleFrame(rx.Payload(), rx.FrameLength(), rx.LastSequence());
}

int DcpMonitorEngine::HandleFrame(const uint8_t* payload, int length, uint8_t sequence) {
  ++framesHandled;
  int ack = 1;
  // Frame kinds are acted on only in link monitor mode with a nonempty payload; otherwise the
  // frame is still acked.
  if (LinkMonitorMode().load() && length > 0) {
    switch (payload[0]) {
      case kFrameNext:
        linkAnswered = 0;
        ack = SendNextQueuedFrame(true, sequence & 0x7F);
        break;
      case kFrameAck: {
        ack = 0;
        linkAnswered = 0;
        std::lock_guard lock(frameLock_);
        if (frames_.empty()) break;
        const std::vector<uint8_t>& head = frames_.front()->bytes;
        const bool noBytes = head.size() <= kSequenceByte;
        // The head is removed only if it was written and its 7-bit sequence matches the ack's, or
        // if it is too short to carry one.
        if (noBytes || ((head[kSequenceByte] & kWritten) && (head[kSequenceByte] & 0x7F) == (sequence & 0x7F))) {
          frameCountdown = -1;
          lastFrameSend = 0;
          frames_.pop_front();
        }
        break;
      }
      case kFrameValues: {
        // A frame too short for its ESN is ignored.
        if (length < kValuesHead || !model_) break;
        sysdef::EsnBytes esn{};
        std::memcpy(esn.data(), payload + 1, esn.size());
        sysdef::UnitRecord* record = model_->FindUnitByEsn(esn);
        if (!record) break;
        const std::string esnText = sysdef::EsnText(esn);
        std::string line = Format("BR for %s ", esnText.c_str());
        if (sysdef::UnitRecordIsDcp(record)) {
          // A unit command writes the same image from the window's thread.
          std::lock_guard<std::mutex> model(modelLock);
          const int r = sysdef::UnpackUnitValues(
              std::span<uint8_t>(record->valueImage),
              std::span<const uint8_t>(payload + kValuesHead, static_cast<std::size_t>(length - kValuesHead)), 0,
              record->valueImage.size());
          // A nonzero unpack result asks for the views to be redrawn; the result is also printed
          // and logged.
          if (r != 0) refreshViews = 1;
          else linkAnswered = 0;
          line += Format("%u! ", static_cast<unsigned>(r));
        } else {
          line += "nonDCP! ";
        }
        devicelink::ConsoleWrite(line);
        devicelink::LogText(line);
        break;
      }
      case kFrameNotice:
        linkAnswered = 0;
        break;
      default:
        ack = 0;
        linkAnswered = 0;
        break;
    }
  }
  // Frames answered with ack 0 get no reply here.
  if (ack == 0) return 0;
  const bool passThrough = devicelink::Link().passThroughDirection != 0;
  (void)devicelink::BinaryAck(8);
  static constexpr uint8_t kTail[] = {'\r', 'p', 'o', 'l', 'l', '\r'};
  (void)devicelink::CommsWriteBinary(kTail, passThrough ? 1 : sizeof kTail);
  return passThrough ? 9 : 14;
}

}  // namespace monitor
