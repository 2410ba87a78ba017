// Reading a host's capture block by block (capture_reader.h): the request
// frames, the checks of each reply and the join of the blocks.
#include "sysdef/host/capture_reader.h"

#include <algorithm>

#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "sysdef/capture/host_capture.h"
#include "sysdef/host/host_capture_info.h"
#include "sysdef/capture/host_packet.h"
#include "sysdef/image/unit_frames.h"

namespace sysdef {

namespace {

// Kinds kSectionSystem through kSectionLogWords count as capture sections. kSectionEnd and any
// other kind do not.
bool IsCaptureSection(int kind) { return kind >= kSectionSystem && kind <= kSectionLogWords; }

// The code in the three characters after "Err"; -1 when they hold none.
int ErrorCode(std::span<const uint8_t> bytes) {
  // Reads only positions 3..5 and stops at the first non-digit. "Err42x" gives 42, and "Err" alone
  // or "ErrX" gives -1.
  int code = -1;
  for (std::size_t i = 3; i < 6 && i < bytes.size(); ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') break;
    code = (code < 0 ? 0 : code * 10) + (bytes[i] - '0');
  }
  return code;
}

bool IsErrorReply(std::span<const uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 'E' && bytes[1] == 'r' && bytes[2] == 'r';
}

}  // namespace

CaptureBlockCollector::CaptureBlockCollector(int wantedKind, int mode, int firstBlock, int maxAnswered)
    : wanted_(wantedKind),
      mode_(mode),
      block_(std::max(firstBlock, 0)),
      remaining_(maxAnswered),
      collecting_(mode == kReadEverything) {
  // A start at or past 4096 is finished before any request is sent. In read-everything mode
  // collecting_ starts true, so every answered block is kept from the first one.
  done_ = block_ >= kCaptureBlockNumbers;
}

std::vector<uint8_t> CaptureBlockCollector::Request() const {
  // For block 300 (0x12C) the payload is 0xB4, 0x2C, 0x01, 1.
  const uint8_t payload[] = {kCaptureRequestType, static_cast<uint8_t>(block_ & 0xFF),
                             static_cast<uint8_t>((block_ >> 8) & 0xFF), 1};
  return BuildUnitFrame(payload, true);
}

void CaptureBlockCollector::Failed() {
  // The count is of failures in a row. Every accepted reply resets it to 0.
  if (++failures_ >= kCaptureReadFailures) done_ = true;
}

void CaptureBlockCollector::NoReply() { Failed(); }

bool CaptureBlockCollector::Reply(std::span<const uint8_t> payload) {
  if (done_) return false;
  if (payload.empty() || payload[0] != kCaptureRequestType) {
    // Not an answer: the same block is asked for again. A host that keeps
    // sending other frames is as good as silent.
    if (++strayReplies_ >= kCaptureReadFailures) done_ = true;
    return false;
  }
  strayReplies_ = 0;
  const std::span<const uint8_t> bytes = payload.subspan(1);
  // Only replies starting with 'C' are capture blocks. An error text still counts as an answer and
  // moves the read on.
  const bool isBlock = !bytes.empty() && bytes[0] == 'C';
  KeptBlockHead head;
  // A refused block leaves block_ unchanged, so the next Request asks for the same block again.
  if (isBlock && CheckKeptCaptureBlock(bytes, static_cast<uint16_t>(block_), &head) != 0) {
    ++refused_;
    Failed();
    return false;
  }
  // Any accepted answer to block 0 first clears the flag. An error 42 in that same answer sets it
  // true again below.
  if (block_ == 0) captureMissing_ = false;

  bool keep = mode_ == kReadEverything;
  bool end = false;
  if (isBlock) {
    if (IsCaptureSection(head.kind)) {
      lastCaptureBlock_ = block_;
      if (wanted_ == 0) {
        // Every section is wanted: the collecting starts with the first.
        collecting_ = true;
        keep = true;
        ++counted_;
      } else if (head.kind == wanted_) {
        // Index 0 marks the first block of a section. A second index-0 block of the wanted kind
        // ends the read and is not kept.
        if (collecting_ && head.index == 0) {
          // A second section of the wanted kind begins.
          keep = false;
          end = true;
        } else {
          collecting_ = true;
          keep = true;
          ++counted_;
        }
      } else if (collecting_) {
        // The wanted section has ended.
        keep = false;
        end = true;
      }
    } else if (head.kind == kSectionEnd) {
      // Setting block_ to 4096 lets Advance's increment end the read.
      block_ = kCaptureBlockNumbers;  // nothing follows the end of the capture
    }
  } else if (IsErrorReply(bytes) && ErrorCode(bytes) == kHostHoldsNoCapture) {
    captureMissing_ = true;
  }

  if (collecting_ && keep) {
    blocks_.emplace_back(bytes.begin(), bytes.end());
    if (mode_ == kReadFirst) end = true;
  }
  failures_ = 0;
  if (end) {
    done_ = true;
    return true;
  }
  // A limit of 0 means none. With 3, the third answered block ends the read. A reply that ends the
  // read returns above and never reaches this countdown.
  if (remaining_ > 0 && --remaining_ == 0) done_ = true;
  Advance();
  return true;
}

void CaptureBlockCollector::Advance() {
  // The check runs before the increment. With no section block seen, lastCaptureBlock_ is -1, so
  // at block 70 the gap is 71 and the read stops after blocks 0..70. Starting at block 200 stops
  // after one block unless that block is a section block.
  if (block_ - lastCaptureBlock_ > kBlocksAfterLastCapture) done_ = true;
  if (++block_ >= kCaptureBlockNumbers) done_ = true;
}

int ReadHostCapture(devicelink::LinkSession& link, int wantedKind, int mode, int firstBlock, int maxAnswered,
                    CaptureBlockList& out, CaptureReadProgress* progress) {
  out.clear();
  if (devicelink::LinkLinkType() != devicelink::DeviceType::HostV1) return -1;
  CaptureBlockCollector collector(wantedKind, mode, firstBlock, maxAnswered);
  // The progress box shows only when one is given and the mode is 2 or 3.
  const bool showProgress = progress && (mode == kReadWithProgress || mode == kReadEverything);
  if (showProgress) progress->Start("Reading Tavix Host Capture", "Reading\nPlease wait...", 10);

  std::vector<uint8_t> reply(kCaptureReplyLimit + 1);
  while (!collector.Done()) {
    devicelink::LinkResult rc = SendAcknowledgedFrame(link, collector.Request());
    int length = 0;
    if (rc == devicelink::LinkResult::Ok)
      rc = link.ReadFrame(reply.data(), kCaptureReplyLimit, kCaptureReplyWaitMs, length);
    // A lost or aborted link ends the read at once, without counting a failure.
    if (rc == devicelink::LinkResult::Lost || rc == devicelink::LinkResult::Aborted) break;
    // Timeouts and other read errors count as failures through NoReply, and the same block is
    // asked for again.
    if (rc != devicelink::LinkResult::Ok || length <= 0) {
      collector.NoReply();
      continue;
    }
    // The reply is acknowledged before it is judged. A failed acknowledgement ends the read.
    if (link.Ack() != devicelink::LinkResult::Ok) break;
    link.Pause(kCaptureReadPauseMs);
    if (collector.Reply({reply.data(), static_cast<std::size_t>(length)}) && showProgress) progress->Step();
  }

  // The host capture state is reported only when the host answered block 0 or sent error 42.
  if (const auto missing = collector.CaptureMissing()) SetHostCaptureMissing(*missing);
  if (showProgress) progress->Finish();
  // The blocks are moved out, so the collector's list is empty afterwards.
  out = std::move(collector.Blocks());
  return collector.Result();
}

std::size_t JoinCaptureBlocks(const CaptureBlockList& blocks, std::vector<uint8_t>* out) {
  auto dataLength = [](const std::vector<uint8_t>& block) -> std::size_t {
    if (block.size() < kKeptBlockHeader) return 0;
    // The length comes from bytes 2 and 3, high byte first, keeping the low 10 bits. Bytes 0x04
    // 0x10 give 0x410 & 0x3FF = 16, capped at what the block actually holds.
    const std::size_t stated = static_cast<std::size_t>((block[2] << 8 | block[3]) & 0x3FF);
    return std::min(stated, block.size() - kKeptBlockHeader);
  };
  std::size_t total = 0;
  for (const auto& block : blocks) total += dataLength(block);
  // A null `out` turns the call into a size query. A total of 0 leaves `out` untouched.
  if (total == 0 || !out) return total;
  out->clear();
  out->reserve(total);
  for (const auto& block : blocks) {
    // A block shorter than its head (kept in the read-everything mode) gives
    // nothing, and no iterator is formed past its end.
    const std::size_t length = dataLength(block);
    if (length == 0) continue;
    const auto from = block.begin() + static_cast<std::ptrdiff_t>(kKeptBlockHeader);
    out->insert(out->end(), from, from + static_cast<std::ptrdiff_t>(length));
  }
  return total;
}

}  // namespace sysdef
