#pragma once
// The records of the host's irrigation sequences and of the valves they
// open. A host keeps up to 16 sequences, numbered 0..15; the numbers in use
// form one mask shared by every SequenceRecord of the program, so a new
// sequence takes the lowest free number. UI thread only.
#include <array>
#include <cstdint>
#include <string>

namespace hostcfg {

constexpr int kMaxSequences = 16;
constexpr int kValveSlots = 16;
constexpr int kStartTimes = 3;
constexpr int kNoValve = -1;
constexpr std::size_t kValveNameMax = 15;

enum DayMethod : uint8_t { kEveryNDays = 0, kSelectedWeekdays = 1 };
enum TimeMethod : uint8_t { kStartTimesMethod = 0, kCyclicMethod = 1 };

struct HourMinute {
  uint8_t hour = 0;
  uint8_t minute = 0;
  bool operator==(const HourMinute&) const = default;
};

// One sequence block; the member values are those of a new sequence.
struct SequenceBlock {
  uint8_t number = 0;
  uint8_t modified = 0;  // 1: to be written at the next update
  uint8_t startDay = 1, startMonth = 1;
  uint8_t endDay = 31, endMonth = 12;
  uint8_t dayMethod = kSelectedWeekdays;
  std::array<uint8_t, 7> weekdays{};  // Monday .. Sunday
  uint8_t interval = 1;               // every n days, 1..14
  uint8_t timeMethod = kCyclicMethod;
  HourMinute cycleStart{0, 0};
  HourMinute period{1, 0};
  uint8_t repeats = 5;  // runs after the first one
  std::array<uint8_t, kStartTimes> startSet{};
  std::array<HourMinute, kStartTimes> startTimes{};
  std::array<int32_t, kValveSlots> slots;  // valve list indexes; slot 0 holds the master
  int32_t masterSlot = 0;

  SequenceBlock() { slots.fill(kNoValve); }
  // A block about to be read from a host: every field 0, every slot empty.
  static SequenceBlock Cleared(int number);
  bool operator==(const SequenceBlock&) const = default;
};

// A sequence of the editor's list. Records own their number: making one
// takes it in the shared mask, destroying one frees it, so records are not
// copied.
class SequenceRecord {
public:
  // A new sequence with the lowest free number (16 when none is free: the
  // editor refuses a 17th sequence before it gets here).
  SequenceRecord();
  // A sequence read from the host; its number is marked in use.
  explicit SequenceRecord(const SequenceBlock& block);
  ~SequenceRecord();
  SequenceRecord(const SequenceRecord&) = delete;
  SequenceRecord& operator=(const SequenceRecord&) = delete;

  const SequenceBlock& Block() const { return block_; }
  // The record keeps its own number whatever the block says.
  void SetBlock(const SequenceBlock& block) {
    const uint8_t number = block_.number;
    block_ = block;
    block_.number = number;
  }
  int Number() const { return block_.number; }

private:
  SequenceBlock block_;
};

// The numbers of the records that exist now (bit n: sequence n).
uint16_t SequenceNumbersInUse();

// The valve block: everything of a valve but its use count. Two valves are
// the same valve when net, unit and output are equal; the name does not
// count.
struct ValveBlock {
  std::string name;  // up to 15 characters, no blanks
  uint8_t net = 0;
  uint8_t unit = 0;
  uint8_t output = 0;  // 0..7, shown as 1..8
  uint16_t water = 0;  // minutes
  uint16_t fertiliser = 0;
  bool SameValve(const ValveBlock& other) const {
    return net == other.net && unit == other.unit && output == other.output;
  }
  bool operator==(const ValveBlock&) const = default;
};

class IrrigationValve {
public:
  IrrigationValve() = default;
  explicit IrrigationValve(const ValveBlock& block) { SetBlock(block); }

  const ValveBlock& Block() const { return block_; }
  // Copies the block in; a longer name keeps its first 15 characters.
  void SetBlock(const ValveBlock& block);
  const std::string& Name() const { return block_.name; }
  bool SameValve(const ValveBlock& other) const { return block_.SameValve(other); }

  // "net,unit,output,0,water,fertiliser,name", as the host takes it.
  std::string CommandForm() const;
  // "name (N:net, U:unit, O:output+1, Water:w, Fert:f)", as the list shows it.
  std::string ListForm() const;

  uint8_t useCount = 0;  // slots of the loaded sequences that hold the valve

private:
  ValveBlock block_;
};

}  // namespace hostcfg
