/*
 * Reads, checks and writes an IVC host's serial settings over a device link. ReadIvcSettings sends
 * "show cfg" for the id and, on v1.18 and later, "ivc show", feeds the "ivc" lines to
 * IvcReplyReader to fill IvcSettings, then asks "ivc max offset". ValidateIvcFields turns typed
 * fields into edited settings, IvcWriteCommands emits one command for each field that differs from
 * what was read, and SendSettingCommands sends them one at a time, waiting for each ok.
 * IvcDiffering makes a read copy that differs in most fields, so writing against it sends nearly
 * everything.
 */
#include "hostcfg/logic/ivc_settings.h"

#include <algorithm>

#include "devicelink/reply_scanner.h"
#include "devicelink/unit_version.h"
#include "hostcfg/logic/fieldbus_reply.h"
#include "platform/version_compare.h"

namespace hostcfg {

using devicelink::VersionAtLeast;

bool IvcReplyReader::Take(const std::string& line) {
  // A line not starting with "ivc" ends the reply; the caller keeps that line and checks it for
  // ok.
  if (!StartsWithWord(line, "ivc")) return false;
  const std::size_t blank = line.find(' ');
  const std::string text = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  const std::size_t eq = text.find('=');
  // Example: "ivc speed = 19.2" gives text "speed = 19.2", value "19.2" and number 19, so speed
  // becomes 1.
  const std::string value = TrimLeft(eq == std::string::npos ? std::string() : text.substr(eq + 1));
  const long number = LeadingNumber(value);
  auto is = [&](const char* keyword) { return StartsWithNoCase(text, keyword); };
  if (is("speed")) {
    // Only 9, 19 and 38 are known; any other number leaves speed unchanged. The codes 0 to 2 index
    // kSpeeds in IvcWriteCommands.
    if (number == 9) s_.speed = 0;
    else if (number == 19) s_.speed = 1;
    else if (number == 38) s_.speed = 2;
  } else if (is("parity")) {
    if (StartsWithNoCase(value, "none")) s_.parity = 0;
    else if (StartsWithNoCase(value, "odd")) s_.parity = 1;
    else if (StartsWithNoCase(value, "even")) s_.parity = 2;
  } else if (is("mode")) {
    // RS232m is tested before RS232 because RS232 is its prefix; a radio host always reads as mode
    // 0, and unknown text gives 3.
    s_.mode = radio_ || StartsWithNoCase(value, "RS485") ? 0
              : StartsWithNoCase(value, "RS232m")        ? 2
              : StartsWithNoCase(value, "RS232")         ? 1
                                                         : 3;
  } else if (is("io_offset")) {
    s_.ioOffset = static_cast<uint8_t>(std::clamp<long>(number, 0, 255));
  } else if (is("tx_delay")) {
    s_.txDelay = static_cast<uint8_t>(std::clamp<long>(number, 0, 255));
  } else if (is("errto")) {
    s_.errorTimeout = Clamp16(number);
  } else if (is("mapping")) {
    // A radio host always has the non-linear flag set.
    if (radio_ || StartsWithNoCase(value, "on")) s_.flags |= kIvcNonLinear;
    else s_.flags &= ~kIvcNonLinear;
  } else if (is("control")) {
    if (StartsWithNoCase(value, "IVC-PRO")) s_.flags |= kIvcProController;
    else s_.flags &= ~kIvcProController;
  }
  return true;
}

uint16_t IvcErrorTimeoutMax(const std::string& version) {
  // Versions later than v1.21 allow up to 600; v1.21 itself and earlier allow 60.
  return platform::CompareVersions(version, "v1.21") > 0 ? 600 : 60;
}

std::string IvcErrorTimeoutLabel(const std::string& version) {
  return "(0-" + std::to_string(IvcErrorTimeoutMax(version)) + " secs)";
}

std::optional<IvcRead> ReadIvcSettings(devicelink::LinkSession& link, const FieldbusHost& host) {
  IvcRead r;
  ReplyLines lines(link);
  if (!lines.Send("show cfg")) return std::nullopt;
  std::string line;
  std::optional<int> id;
  // Lines are read until one yields an id; running out of lines fails the whole read.
  while (!id) {
    if (!lines.Next(line)) return std::nullopt;
    id = IdFromShowCfg(line);
  }
  r.settings.id = static_cast<uint8_t>(std::clamp(*id, 0, 255));
  // Before v1.18 no "ivc show" is sent, and the loop below looks for "ivc" lines in the rest of
  // the "show cfg" reply.
  if (VersionAtLeast(host.version, "v1.18") && (!lines.UntilOk() || !lines.Send("ivc show"))) return std::nullopt;
  do {
    if (!lines.Next(line)) return std::nullopt;
  } while (!StartsWithWord(line, "ivc"));
  // The reader gets radio = true for any host that is not two-wire, which fixes mode and mapping
  // as above.
  IvcReplyReader reader(r.settings, !host.twoWire);
  while (reader.Take(line))
    if (!lines.Next(line)) return std::nullopt;
  // If the line that stopped the reader was not the ok line, lines are read until one is.
  if (!IsOkLine(line) && !lines.UntilOk()) return std::nullopt;
  if (!lines.Send("ivc max offset")) return std::nullopt;
  do {
    if (!lines.Next(line)) return std::nullopt;
  } while (line.find('=') == std::string::npos);
  // The number after the first "=" is capped at 255.
  r.maxOffset = static_cast<uint32_t>(std::min<long>(LeadingNumber(line.substr(line.find('=') + 1)), 255));
  return r;
}

// Fields are checked in this order; the first failure returns false and leaves the later fields of
// e as they were. Every upper bound is capped at 65535.
bool ValidateIvcFields(const IvcFields& f, const FieldbusHost& host, uint32_t maxOffset, IvcSettings& e) {
  int v = 0;
  auto parse = [&](const std::string& text, int lo, long hi) {
    return devicelink::ParseIntInRange(v, lo, static_cast<int>(std::min<long>(hi, 65535)), text.c_str()) == 0;
  };
  if (!parse(f.id, 1, 247)) return false;
  e.id = static_cast<uint8_t>(v);
  if (!parse(f.txDelay, 0, 50)) return false;
  e.txDelay = static_cast<uint8_t>(v);
  if (!parse(f.ioOffset, 0, maxOffset)) return false;
  e.ioOffset = static_cast<uint8_t>(v);
  if (!parse(f.errorTimeout, 0, IvcErrorTimeoutMax(host.version))) return false;
  e.errorTimeout = static_cast<uint16_t>(v);
  return true;
}

std::vector<std::string> IvcWriteCommands(const IvcSettings& r, const IvcSettings& e, const FieldbusHost& h) {
  static const char* const kSpeeds[3] = {"9.6", "19.2", "38.4"};
  static const char* const kParities[3] = {"None", "Odd", "Even"};
  static const char* const kModes[3] = {"RS485", "RS232", "RS232m"};
  std::vector<std::string> c;
  auto n = [](unsigned v) { return std::to_string(v); };
  // The id command starts with "w2s" on two-wire hosts and "host" otherwise.
  if (e.id != r.id) c.push_back(std::string(h.twoWire ? "w2s" : "host") + " Id = " + n(e.id));
  // A speed, parity or mode outside 0 to 2 is never written, even when it differs.
  if (e.speed != r.speed && e.speed >= 0 && e.speed < 3) c.push_back(std::string("ivc speed=") + kSpeeds[e.speed]);
  if (e.parity != r.parity && e.parity >= 0 && e.parity < 3) c.push_back(std::string("ivc parity=") + kParities[e.parity]);
  if (e.ioOffset != r.ioOffset) c.push_back("ivc io_offset=" + n(e.ioOffset));
  if (e.txDelay != r.txDelay) c.push_back("ivc tx_delay=" + n(e.txDelay));
  if (e.errorTimeout != r.errorTimeout) c.push_back("ivc errto=" + n(e.errorTimeout));
  if (e.mode != r.mode && e.mode >= 0 && e.mode < 3) c.push_back(std::string("ivc mode=") + kModes[e.mode]);
  // Any change in flags resends the control line; the map line is sent only to two-wire hosts.
  if (e.flags != r.flags) {
    if (h.twoWire) c.push_back(std::string("ivc map ") + ((e.flags & kIvcNonLinear) ? "On" : "Off"));
    c.push_back(std::string("ivc control=") + ((e.flags & kIvcProController) ? "Pro" : "64"));
  }
  return c;
}

// Each compared field except flags is raised by one, wrapping for the narrow types (id 255 becomes
// 0), so all of them differ from e.
IvcSettings IvcDiffering(const IvcSettings& e) {
  IvcSettings r = e;
  r.id = static_cast<uint8_t>(e.id + 1);
  r.txDelay = static_cast<uint8_t>(e.txDelay + 1);
  r.speed = e.speed + 1;
  r.parity = e.parity + 1;
  r.errorTimeout = static_cast<uint16_t>(e.errorTimeout + 1);
  r.ioOffset = static_cast<uint8_t>(e.ioOffset + 1);
  r.mode = e.mode + 1;
  return r;
}

std::string IvcSetupCaption(int ivcVariant) {
  static const char* const kNames[3] = {"64", "PRO", "MUX"};
  // Out-of-range variants are clamped to the nearest name.
  return std::string("IVC-") + kNames[std::clamp(ivcVariant, 0, 2)] + " Interface Setup";
}

bool SendSettingCommands(devicelink::LinkSession& link, const std::vector<std::string>& commands,
                         const std::function<void()>& step) {
  for (const std::string& c : commands) {
    // The first send error or missing ok stops the loop, so later commands are not sent; step runs
    // after each acknowledged command.
    if (link.Send(c) != devicelink::LinkResult::Ok || !AwaitOk(link, 2500)) return false;
    if (step) step();
  }
  return true;
}

}  // namespace hostcfg
