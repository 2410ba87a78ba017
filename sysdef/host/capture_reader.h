#pragma once
// Reading the capture a host keeps, block by block: each block is asked
// for with a request frame (type 0xB4 and the block number) and comes back
// in the host's form (host_packet.h) or as an error text ("Err" and a
// code). The blocks of one section, or of all, are collected in order.
//
// A block whose head or data check fails is refused and asked for again;
// it counts as a failed request, so a block the host keeps damaged ends
// the read after ten tries like a host that stopped answering. Joining
// damaged data would only hand the caller an archive or system block that
// is wrong in a way nothing later could tell.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace devicelink {
class LinkSession;
}

namespace sysdef {

// Answered blocks in request order, each without its reply code: a capture
// block in the host's form, or an error text.
using CaptureBlockList = std::vector<std::vector<uint8_t>>;

enum CaptureReadMode : int {
  kReadCollect = 0,      // collect, no progress box
  kReadFirst = 1,        // stop after the first kept block
  kReadWithProgress = 2, // collect behind the progress box
  kReadEverything = 3,   // the progress box, and every answered block kept
};

constexpr uint8_t kCaptureRequestType = 0xB4;
constexpr uint32_t kCaptureReplyWaitMs = 3500;
constexpr int kCaptureReplyLimit = 550;    // bytes of one reply
constexpr int kCaptureReadFailures = 10;   // failed requests in a row end a read
constexpr int kBlocksAfterLastCapture = 70;
constexpr int kCaptureBlockNumbers = 4096;
constexpr int kHostHoldsNoCapture = 42;    // the error code of a host without a capture
constexpr uint32_t kCaptureReadPauseMs = 50;

// The progress box a read shows in modes 2 and 3; the dialog layer
// implements it over its modeless progress box.
class CaptureReadProgress {
public:
  virtual ~CaptureReadProgress() = default;
  virtual void Start(const std::string& caption, const std::string& text, int steps) = 0;
  virtual void Step() = 0;
  virtual void Finish() = 0;
};

// What a read decides, reply by reply, apart from the link.
class CaptureBlockCollector {
public:
  // Wanted section kind (0: every kind), mode, first block (below 0 taken
  // as 0) and the most blocks to be answered (0: no limit).
  CaptureBlockCollector(int wantedKind, int mode, int firstBlock, int maxAnswered);

  bool Done() const { return done_; }
  int Block() const { return block_; }
  // The request for Block(): 0x1F 0xD8, a sequence byte 0, then length 4,
  // 0xB4, the block number (low byte first), 1 and the CRC.
  std::vector<uint8_t> Request() const;
  // No reply came, or one too long to take.
  void NoReply();
  // A reply's payload. True when it answered the block (the progress box
  // steps); false when it was no answer to it.
  bool Reply(std::span<const uint8_t> payload);

  // The number of the last block that held a capture section when at least
  // one capture block was collected; -1 otherwise.
  int Result() const { return counted_ > 0 ? lastCaptureBlock_ : -1; }
  CaptureBlockList& Blocks() { return blocks_; }
  // Set when the host answered block 0 (false) or said it holds no
  // capture (true).
  std::optional<bool> CaptureMissing() const { return captureMissing_; }
  int RefusedBlocks() const { return refused_; }

private:
  void Failed();
  void Advance();

  int wanted_;
  int mode_;
  int block_;
  int remaining_;
  bool done_ = false;
  bool collecting_;
  int counted_ = 0;
  int lastCaptureBlock_ = -1;
  int failures_ = 0;
  int strayReplies_ = 0;
  int refused_ = 0;
  std::optional<bool> captureMissing_;
  CaptureBlockList blocks_;
};

// Reads the host's capture over the caller's session; the progress box
// shows in modes 2 and 3 when one is given. `out` receives the kept blocks.
// Returns CaptureBlockCollector::Result(); -1 at once when the link is not
// to a host. The host's answer about its capture goes to HostCapture().
int ReadHostCapture(devicelink::LinkSession& link, int wantedKind, int mode, int firstBlock, int maxAnswered,
                    CaptureBlockList& out, CaptureReadProgress* progress = nullptr);

// The data of every capture block of the list, in order (the length from
// each block's head, never more than the block holds). Returns the total
// length; `out`, when given and the total is not 0, receives the bytes.
std::size_t JoinCaptureBlocks(const CaptureBlockList& blocks, std::vector<uint8_t>* out);

}  // namespace sysdef
