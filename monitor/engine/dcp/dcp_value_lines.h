#pragma once
// The value fields of a v3 host's unit lines ("show rssi", "show temp",
// "show vbatt", "show diag", "show arecs", "show di", "show do"), read
// without touching the model. Every reader returns nothing for a line it
// cannot read; "unknown" and '?' come back as the field's "none" value.
#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace monitor {

// dBm; 127 none.
struct RssiPair {
  int8_t rssi = 127;
  int8_t remote = 127;
};
std::optional<RssiPair> ReadRssi(std::string_view line);
// (degrees + 50) x 2, rounded away from zero by one for a fraction; 0 none.
std::optional<uint8_t> ReadTemperature(std::string_view line);
struct Battery {
  uint16_t voltage = 0;  // the digits without the point; 12 reads as 120
  uint8_t state = 0;     // 0 none, 1 fail, 2 low, 3 warn, 4 ok
};
std::optional<Battery> ReadBattery(std::string_view line);
struct Diagnostics {
  uint16_t transmitLevel = 255;
  uint8_t receiveLevel = 255;
  uint16_t latency = 0;
};
std::optional<Diagnostics> ReadDiagnostics(std::string_view line);
std::optional<uint8_t> ReadArecCount(std::string_view line);

// The age of a reading: none when the line says nothing of it, `invalid`
// when it says the reading is invalid or gives no age.
struct Age {
  bool invalid = false;
  long seconds = 0;
};
std::optional<Age> ReadAge(std::string_view line);

// A digital input's line. Numbers are as written (card, I/O 1-based).
struct DigitalInput {
  int card = 0;
  int io = 0;
  uint8_t flags = 7;      // kDi...Unknown bits still set
  int32_t value = 0;      // the input's state
  bool haveCount = false;
  int32_t count = 0;      // transitions x 2 or cycles x 4
  bool countUnknown = true;
  bool haveRate = false;
  int64_t rate = 0;       // millionths of a transition per second
  bool periodGiven = false;  // "(n)" gave the period itself
  int32_t period = 0;
};
std::optional<DigitalInput> ReadDigitalInput(std::string_view line);
// The period a rate in millionths stands for; 0 for no rate or no count.
int32_t PeriodOfRate(int64_t rate, int32_t value);

struct DigitalOutput {
  int card = 0;
  int io = 0;
  bool haveWord = false;
  uint16_t word = 0;
};
std::optional<DigitalOutput> ReadDigitalOutput(std::string_view line);

// A "peek" reply line for `address`: "<address in hex>:" then ": " and
// sixteen 2-digit hex groups, 3 characters each. False for a line of
// another address or one too short for all sixteen.
bool ReadPeekLine(std::string_view line, uint32_t address, uint8_t (&bytes)[16]);

}  // namespace monitor
