#pragma once
// A data-collection radio on the cable, as its setup dialog talks to it:
// six card slots ("esn %d"), the structure image it keeps from address
// 8704 ("show %u" in word or byte form), "reg erase", "reset" with its
// "Crc=" line, and the downloads: 0x1F 0xD1 chunks reassembled into a
// structure block ("Unbuilt") or a value block ("HBexit"), and the build
// request that makes a downloaded structure the unit's. Firmware from 3.16
// says "arec=" where older says "ui ready"; from 3.21 it builds only with
// the 20-byte check. Tests change the unit and read what it took.
//
//   auto dcp = std::make_shared<testsupport::SimDcpUnit>();
//   testsupport::SimUnit unit(testsupport::SimDialect::Radio().With(dcp->Rules()));
//   dcp->Attach(unit);
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/simunit/sim_unit.h"

namespace testsupport {

class SimDcpUnit {
public:
  static constexpr unsigned kImageAddress = 8704;
  static constexpr std::size_t kMemory = 512;

  SimDcpUnit();

  RuleTable Rules();
  // Takes the unit's binary frames (chunks and build requests).
  void Attach(SimUnit& unit);

  // --- The unit as a test sets it up (any time).
  void SetFirmware(const std::string& version);
  void SetCard(int slot, const std::string& esn);  // "" answers "not present"
  void SetByteDumps(bool bytes);                    // eight bytes a line instead of four words
  // The structure memory: a built image (the rest 0xFF), or blank.
  void SetStructure(const std::vector<uint8_t>& image);
  void SetValueCrc(const std::string& crc);
  // Raw answers to the next dump requests, one each, before the true ones.
  void QueueDumpLines(std::vector<std::string> lines);
  // The first structure byte reads `value` until `rounds` resets or erases
  // have passed (-1: for ever).
  void SetFirstByte(uint8_t value, int rounds);
  // "Bad Argument for Command: esn" to the next `times` card requests.
  void BadArgumentsFor(int times);
  // Build requests are answered as usual but the structure stays as it was.
  void SetBuildsTake(bool take);

  // --- What the unit took.
  std::vector<uint8_t> Structure() const;
  std::string ValueCrc() const;
  std::vector<uint8_t> LastStructureBlock() const;  // as reassembled, without its type byte
  std::vector<uint8_t> LastValueBlock() const;
  std::vector<uint8_t> LastBuildRequest() const;  // the frame's payload
  int Erases() const;
  int Resets() const;
  int Builds() const;
  int StructureBlocks() const;
  int ValueBlocks() const;
  int DumpRequests() const;

private:
  std::string Dump(unsigned address);
  std::string Ready() const;
  std::string OnFrame(const SimFrame& frame);
  std::string OnBlock();
  void PassRound();

  mutable std::mutex mutex_;
  std::string firmware_ = "3.21";
  std::array<std::string, 6> cards_;
  bool byteDumps_ = false;
  std::array<uint8_t, kMemory> memory_{};
  std::string valueCrc_ = "0000";
  std::deque<std::string> dumpLines_;
  int firstByteRounds_ = 0;
  uint8_t firstByte_ = 0;
  int badArguments_ = 0;

  bool buildsTake_ = true;
  bool structureExpected_ = true;  // the next block is a structure
  std::vector<uint8_t> assembling_;
  std::vector<uint8_t> pendingImage_;  // taken, not yet built
  std::vector<uint8_t> lastStructureBlock_, lastValueBlock_, lastBuildRequest_;
  int erases_ = 0, resets_ = 0, builds_ = 0, structureBlocks_ = 0, valueBlocks_ = 0, dumps_ = 0;
};

}  // namespace testsupport
