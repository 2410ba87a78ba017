#pragma once
// A Tavix Host v3 that keeps a capture: it lists its system archives for
// "show tvz" and answers capture requests (an acknowledged frame 0xB4, the
// block number low byte first, 1) with 0xB4 and the block as it keeps it,
// or with an error text ("Err042" when it holds no capture, "Err041" for a
// block beyond its capture). Faults are set per block.
//
//   testsupport::SimUnit unit(testsupport::SimDialect::Host());
//   testsupport::SimHostV3 host(keptBlocks);   // block n at index n
//   host.SetListing("TVZ 0[12-40] 20240101_130000= Riverside, 20240101_120000\r\n");
//   host.Attach(unit);
//
// The unit's thread calls the host: the host must outlive the unit.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimHostV3 {
public:
  explicit SimHostV3(std::vector<std::vector<uint8_t>> keptBlocks = {});

  // The lines of "show tvz" (each ending CR LF); "Total=" and "ok" follow
  // unless `withEnd` is false (a host that stops half-way).
  void SetListing(const std::string& lines, bool withEnd = true);
  // The block's data check fails for its next `times` answers (-1: always).
  void CorruptBlock(int block, int times);
  // The block is answered with these bytes in place of the kept block.
  void ReplaceBlock(int block, std::vector<uint8_t> bytes);
  // Every request is answered "Err042".
  void SetNoCapture(bool none);
  // Requests from this block on go unanswered.
  void SilentFrom(int block);
  // The block's request is first answered with a frame that is no capture
  // reply (another type), `times` times.
  void StrayReplies(int block, int times);

  // The block numbers asked for, in order.
  std::vector<int> Requests() const;

  // --- The writable store (sim_host_v3_store.cpp). "flash erase j" clears
  // blocks 4j to 4j + 3; a capture packet (type 0xC0) is kept in the host's
  // form and answered "Binary_task C0", unless its block was written since
  // its erase (then "Flash not erased"). Erased blocks answer "Err041".
  // The packet of this block goes unacknowledged `times` times (-1: always).
  void DropAcks(int block, int times);
  // What the host says to a packet it keeps (its acknowledgement line by
  // default), for a host that answers in some other way.
  void SetPacketReply(const std::string& reply);
  // The sectors erased and the blocks written, in order.
  std::vector<int> Erased() const;
  std::vector<int> Written() const;
  // The kept blocks now (an erased block is empty).
  std::vector<std::vector<uint8_t>> Store() const;
  // Answers "show tvz" and the capture requests on the unit's line.
  void Attach(SimUnit& unit);

private:
  std::string Answer(const SimFrame& frame);
  std::string StorePacket(const SimFrame& frame);  // mutex_ held
  std::string Erase(int sector);

  mutable std::mutex mutex_;
  std::vector<std::vector<uint8_t>> blocks_;
  std::map<int, int> corrupt_;
  std::map<int, std::vector<uint8_t>> replaced_;
  std::map<int, int> stray_;
  bool noCapture_ = false;
  int silentFrom_ = -1;
  std::vector<int> requests_;
  std::string listing_ = "Total=0\r\nok\r\n";
  uint8_t sequence_ = 1;
  std::vector<bool> dirty_;  // written since its last erase
  std::string packetReply_ = "Binary_task C0\r\n";
  std::map<int, int> dropAcks_;
  std::vector<int> erased_;
  std::vector<int> written_;
};

}  // namespace testsupport
