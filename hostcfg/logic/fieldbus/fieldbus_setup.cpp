// What the MODBUS and IVC setups share in their settings (fieldbus_setup.h).
#include "hostcfg/logic/fieldbus/fieldbus_setup.h"

#include <algorithm>
#include <optional>

#include "devicelink/link/reply_scanner.h"
#include "devicelink/unit/unit_version.h"

namespace hostcfg {

// For "mbs speed=19" this gives "speed=19". A line without a blank gives an empty string.
std::string AfterFirstBlank(const std::string& line) {
  const std::size_t blank = line.find(' ');
  return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

// The index stored here is the one IdSpeedParityCommands looks up in kSpeeds: 9 becomes 0, 19
// becomes 1 and 38 becomes 2.
void TakeSpeed(long number, int& speed) {
  if (number == 9) speed = 0;
  else if (number == 19) speed = 1;
  else if (number == 38) speed = 2;
}

void TakeParity(const std::string& value, int& parity) {
  const std::string v = TrimLeft(value);
  if (StartsWithNoCase(v, "none")) parity = 0;
  else if (StartsWithNoCase(v, "odd")) parity = 1;
  else if (StartsWithNoCase(v, "even")) parity = 2;
}

bool ReadIdAndSettings(ReplyLines& lines, const FieldbusHost& host, const std::string& bus, uint8_t& id,
                       const std::function<bool(const std::string&)>& take) {
  if (!lines.Send("show cfg")) return false;
  std::string line;
  std::optional<int> shown;
  // Lines are read until IdFromShowCfg yields a value, so lines before the id are dropped.
  while (!shown) {
    if (!lines.Next(line)) return false;
    shown = IdFromShowCfg(line);
  }
  // An id outside a byte is pinned to the range, for example 300 becomes 255.
  id = static_cast<uint8_t>(std::clamp(*shown, 0, 255));
  // From v1.18 the "show cfg" reply is read to its "ok" before "<bus> show" is sent. Older hosts
  // get no second command, and the bus lines are looked for further on in the same reply.
  if (devicelink::VersionAtLeast(host.version, "v1.18") && (!lines.UntilOk() || !lines.Send(bus + " show")))
    return false;
  do {
    if (!lines.Next(line)) return false;
  } while (!StartsWithWord(line, bus));
  // The first line that take refuses ends the list; it may itself be the "ok", which is why
  // IsOkLine is tried before waiting further.
  while (take(line))
    if (!lines.Next(line)) return false;
  return IsOkLine(line) || lines.UntilOk();
}

// The result is true when ParseIntInRange returns 0. hi is first capped at 65535, so a hi of
// 100000 checks against 65535.
bool ParseField(const std::string& text, int lo, long hi, int& value) {
  return devicelink::ParseIntInRange(value, lo, static_cast<int>(std::min<long>(hi, 65535)), text.c_str()) == 0;
}

std::vector<std::string> IdSpeedParityCommands(const std::string& bus, const FieldbusHost& h, unsigned readId,
                                               unsigned id, int readSpeed, int speed, int readParity, int parity) {
  static const char* const kSpeeds[3] = {"9.6", "19.2", "38.4"};
  static const char* const kParities[3] = {"None", "Odd", "Even"};
  std::vector<std::string> c;
  // The id command names "w2s" for a two-wire host and "host" otherwise, never the bus, so id 5 on
  // a two-wire host gives "w2s Id = 5".
  if (id != readId) c.push_back(std::string(h.twoWire ? "w2s" : "host") + " Id = " + std::to_string(id));
  // An index outside 0 to 2, such as one TakeSpeed never set, writes nothing. Speed 1 on bus "mbs"
  // gives "mbs speed=19.2".
  if (speed != readSpeed && speed >= 0 && speed < 3) c.push_back(bus + " speed=" + kSpeeds[speed]);
  if (parity != readParity && parity >= 0 && parity < 3) c.push_back(bus + " parity=" + kParities[parity]);
  return c;
}

}  // namespace hostcfg
