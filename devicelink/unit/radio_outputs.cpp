// A DCP radio's "douts" list and its output mask (radio_outputs.h).
#include "devicelink/unit/radio_outputs.h"

#include <algorithm>

namespace devicelink {

namespace {

constexpr const char* kOutputTag = "Dout ";
constexpr std::size_t kOutputNameLength = 8;
// The character that numbers the output.
constexpr std::size_t kOutputNumberAt = 5;

}  // namespace

bool AddRadioOutputLine(RadioOutputList& list, const std::string& line) {
  if (list.complete) return false;
  if (const std::size_t at = line.find(kOutputTag); at != std::string::npos) {
    // The output's number is a character from the radio: whatever it sends,
    // the two bits it clears lie inside the mask.
    const unsigned code = line.size() > kOutputNumberAt ? static_cast<unsigned char>(line[kOutputNumberAt]) : 0u;
    const unsigned first = (2u * code - 4u) & 31u;
    list.mask &= ~(1u << first);
    if (first < 31) list.mask &= ~(1u << (first + 1));
    list.names += line.substr(at, kOutputNameLength) + "|";
  } else if (line.find("Total Douts") != std::string::npos) {
    list.names += "|";
    std::replace(list.names.begin(), list.names.end(), '|', '\0');
    list.complete = true;
    return false;
  }
  return true;
}

RadioOutputList ReadRadioOutputs(LinkSession& link) {
  RadioOutputList list;
  static_cast<void>(link.Flush());
  static_cast<void>(link.WriteChar('\r'));
  if (link.Send("douts", SendFlag::Echo) != LinkResult::Ok) return list;
  std::string line;
  while (link.ReadLine(line, 128, 3500) == LinkResult::Ok)
    if (!AddRadioOutputLine(list, line)) break;
  return list;
}

}  // namespace devicelink
