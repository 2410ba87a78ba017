// The records of the host's irrigation sequences and of the valves they open
// (sequence_record.h).
#include "hostcfg/logic/irrigation/sequence_record.h"

namespace hostcfg {
namespace {

// The one mask of sequence numbers in use (UI thread only).
uint16_t g_numbersInUse = 0;

void Take(int number) {
  // Numbers outside 0..15 are ignored, so a record numbered 16 never takes or frees a bit.
  if (number >= 0 && number < kMaxSequences) g_numbersInUse = static_cast<uint16_t>(g_numbersInUse | (1u << number));
}

void Free(int number) {
  if (number >= 0 && number < kMaxSequences) g_numbersInUse = static_cast<uint16_t>(g_numbersInUse & ~(1u << number));
}

}  // namespace

// The constructor already leaves weekdays, start flags and times, cycle start and modified at zero
// and every slot empty, so only fields with nonzero defaults are zeroed here.
SequenceBlock SequenceBlock::Cleared(int number) {
  SequenceBlock b;
  b.number = static_cast<uint8_t>(number);
  b.startDay = b.startMonth = b.endDay = b.endMonth = 0;
  b.dayMethod = 0;
  b.interval = 0;
  b.timeMethod = 0;
  b.period = HourMinute{};
  b.repeats = 0;
  return b;
}

SequenceRecord::SequenceRecord() {
  int number = 0;
  while (number < kMaxSequences && (g_numbersInUse & (1u << number)) != 0) ++number;
  block_.number = static_cast<uint8_t>(number);
  Take(number);
}

SequenceRecord::SequenceRecord(const SequenceBlock& block) : block_(block) { Take(block_.number); }

SequenceRecord::~SequenceRecord() { Free(block_.number); }

uint16_t SequenceNumbersInUse() { return g_numbersInUse; }

void IrrigationValve::SetBlock(const ValveBlock& block) {
  block_ = block;
  // The name is cut by bytes, keeping its first 15.
  if (block_.name.size() > kValveNameMax) block_.name.resize(kValveNameMax);
}

std::string IrrigationValve::CommandForm() const {
  return std::to_string(block_.net) + "," + std::to_string(block_.unit) + "," + std::to_string(block_.output) + ",0," +
         std::to_string(block_.water) + "," + std::to_string(block_.fertiliser) + "," + block_.name;
}

std::string IrrigationValve::ListForm() const {
  // The output is stored 0..7 and shown 1..8.
  return block_.name + " (N:" + std::to_string(block_.net) + ", U:" + std::to_string(block_.unit) +
         ", O:" + std::to_string(block_.output + 1) + ", Water:" + std::to_string(block_.water) +
         ", Fert:" + std::to_string(block_.fertiliser) + ")";
}

}  // namespace hostcfg
