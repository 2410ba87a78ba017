// The readers of "St=", "StO:" and "StI:", the scaling of the raw voltages,
// the output state and fault texts, the RTUx8 output bits of the status
// words and of "\rout", and the wanted outputs of both kinds
// (rtu_status_lines.h).
#include "monitor/engine/rtu/rtu_status_lines.h"

#include <cstdio>
#include <cstring>

#include "devicelink/link/reply_scanner.h"
#include "platform/version_compare.h"

namespace monitor {

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Two hex digits at `text`, or -1.
int HexPair(const char* text) {
  // -1 for any non-hex character, so callers can reject the line.
  if (!IsHex(text[0]) || !IsHex(text[1])) return -1;
  return devicelink::HexToInt(text, 2);
}

// The text after `marker`, or nullptr when the line has none.
const char* After(const std::string& line, const char* marker) {
  const std::size_t at = line.find(marker);
  // Points into the line's own buffer and is valid only while the line is unchanged.
  return at == std::string::npos ? nullptr : line.c_str() + at + std::strlen(marker);
}

// A number ended by one separator; false when the line ended before it.
bool Next(const char*& cursor, int radix, int& value) {
  // Fails only at the end of the text; ParseIntRadix does the reading.
  if (*cursor == '\0') return false;
  value = devicelink::ParseIntRadix(cursor, radix);
  return true;
}

}  // namespace

// Scaled by 52224/52550 in 64 bits with truncation; for example, raw 1000 gives 52224000/52550,
// which is 993 tenths.
int RtuRawToTenths(int raw) { return static_cast<int>(static_cast<long long>(raw) * 52224 / 52550); }

const char* RtuOutputStateText(int index) {
  static const char* const kTexts[] = {" ", "O/C", "LoC", "S/C", "to 1", "to 1", "to 0", "to 0"};
  // Any index outside 0 to 7 gives the blank text of index 0.
  return index >= 0 && index < 8 ? kTexts[index] : " ";
}

bool RtuFirmwareAtLeast(const std::string& unitVersion, const std::string& version) {
  // Equal versions count as at least.
  return platform::CompareVersions(unitVersion, version) >= 0;
}

std::optional<RtuStatus> ReadRtuStatusLine(const std::string& line) {
  const char* cursor = After(line, "St=");
  if (!cursor) return std::nullopt;
  RtuStatus s;
  // Three decimal raw values in order: the line, charge 1 and charge 2.
  int raw[3] = {};
  for (int& value : raw)
    if (!Next(cursor, 10, value)) return std::nullopt;
  // The input counts: exactly four hex digits, then the end or a separator.
  const char* counts = cursor;
  std::size_t length = 0;
  while (counts[length] != '\0' && counts[length] != ',') ++length;
  // For example, "0A1F" gives input1 0x0A = 10 and input2 0x1F = 31.
  if (length != 4) return std::nullopt;
  s.input1 = HexPair(counts);
  s.input2 = HexPair(counts + 2);
  if (s.input1 < 0 || s.input2 < 0) return std::nullopt;
  cursor = counts + 4;
  // A comma and two hex flag digits are required after the counts.
  if (*cursor != ',') return std::nullopt;
  ++cursor;
  const int flags = HexPair(cursor);
  if (flags < 0) return std::nullopt;
  cursor += 2;
  s.lineTenths = RtuRawToTenths(raw[0]);
  s.charge1Tenths = RtuRawToTenths(raw[1]);
  s.charge2Tenths = RtuRawToTenths(raw[2]);
  // Flags 0x50 turn both outputs on, 0x10 only output 1.
  s.output1 = (flags & 0x10) != 0;
  s.output2 = (flags & 0x40) != 0;
  // Optional states byte; for example, 0x2A gives state1 (0x2A>>1)&7 = 5 and state2 (0x2A>>5)&7 =
  // 1. A bad byte leaves hasStates false without failing the line.
  if (*cursor == ',') {
    const int states = HexPair(cursor + 1);
    if (states >= 0) {
      s.hasStates = true;
      s.state1 = (states >> 1) & 7;
      s.state2 = (states >> 5) & 7;
    }
  }
  return s;
}

std::string RtuOutputCommand(int wanted1, int wanted2) {
  // Bit 0 is output 1 and bit 1 is output 2, and any value of 0 or below counts as off; wants 1
  // and 1 give "\rout 3".
  return "\rout " + std::to_string((wanted1 > 0 ? 1 : 0) + 2 * (wanted2 > 0 ? 1 : 0));
}

std::optional<RtuX8OutputWords> ReadRtuX8OutputLine(const std::string& line) {
  const char* cursor = After(line, "StO:");
  if (!cursor) return std::nullopt;
  RtuX8OutputWords w;
  for (int& tenths : w.capacitorTenths)
    if (!Next(cursor, 10, tenths) || tenths < 0) return std::nullopt;
  int ignored = 0;
  if (!Next(cursor, 10, ignored)) return std::nullopt;
  unsigned* words[] = {&w.states, &w.unused, &w.faultA, &w.faultB};
  for (unsigned* word : words) {
    int value = 0;
    if (!Next(cursor, 16, value)) return std::nullopt;
    *word = static_cast<unsigned>(value) & 0xFFFFu;
  }
  return w;
}

std::optional<std::array<int, 16>> ReadRtuX8InputLine(const std::string& line) {
  const char* cursor = After(line, "StI:");
  if (!cursor) return std::nullopt;
  std::array<int, 16> counts{};
  for (int word = 0; word < 8; ++word) {
    int value = 0;
    if (!Next(cursor, 16, value)) return std::nullopt;
    // The high byte comes first; for example, word 0x0102 gives counts 1 then 2.
    counts[static_cast<std::size_t>(2 * word)] = (value >> 8) & 0xFF;
    counts[static_cast<std::size_t>(2 * word + 1)] = value & 0xFF;
  }
  return counts;
}

unsigned RtuX8StateBit(int output) {
  if (output < 1 || output > 16) return 0;
  // Odd outputs are in the high byte and even ones in the low byte: output 1 gives 0x100, 2 gives
  // 0x1, 3 gives 0x200, and 16 gives 0x80.
  return output % 2 == 1 ? 0x100u << ((output - 1) / 2) : 1u << ((output - 2) / 2);
}

unsigned RtuX8CommandBit(int output) {
  if (output < 1 || output > 16) return 0;
  // The mirror of the state bit: output 1 gives 0x1 and output 2 gives 0x100.
  return output % 2 == 1 ? 1u << ((output - 1) / 2) : 0x100u << ((output - 2) / 2);
}

std::string RtuX8OutputText(const RtuX8OutputWords& words, int output, bool faultsReported) {
  const unsigned bit = RtuX8StateBit(output);
  if (faultsReported) {
    // A cleared faultA bit adds 1 and a cleared faultB bit adds 2, so A alone shows "O/C", B alone
    // "LoC" and both "S/C".
    const int fault = ((words.faultA & bit) == 0 ? 1 : 0) + ((words.faultB & bit) == 0 ? 2 : 0);
    if (fault != 0) return RtuOutputStateText(fault);
  }
  return (words.states & bit) != 0 ? "1" : "0";
}

std::string RtuX8CapacitorText(int tenths) {
  char text[24];
  // For example, 125 tenths gives "12.5".
  std::snprintf(text, sizeof text, "%u.%u", static_cast<unsigned>(tenths) / 10, static_cast<unsigned>(tenths) % 10);
  return text;
}

std::string RtuX8OutputRequests::Request(int output, bool on) {
  const unsigned bit = RtuX8CommandBit(output);
  // changed_ collects every output ever requested, while wanted_ holds the ones set on; requesting
  // 1 on then 2 off sends "\rout 1 101".
  changed_ |= bit;
  if (on) wanted_ |= bit;
  else wanted_ &= ~bit;
  char text[32];
  std::snprintf(text, sizeof text, "\rout %X %X", wanted_, changed_);
  return text;
}

}  // namespace monitor

namespace monitor {

void RtuOutputWants::Seen(const RtuStatus& status, bool commandPending) {
  // Wants are taken from the status only while out1_ is below 0 and no command is pending, so a
  // reading from before a command cannot overwrite it.
  if (commandPending || out1_ >= 0) return;
  out1_ = status.output1 ? 1 : 0;
  out2_ = status.output2 ? 1 : 0;
}

std::string RtuOutputWants::Request(int output, bool on) {
  (output == 1 ? out1_ : out2_) = on ? 1 : 0;
  return RtuOutputCommand(out1_, out2_);
}

}  // namespace monitor
