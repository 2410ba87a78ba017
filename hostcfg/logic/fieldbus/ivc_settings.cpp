// The connected host's interface to an IVC controller (ivc_settings.h).
#include "hostcfg/logic/fieldbus/ivc_settings.h"

#include <algorithm>

#include "devicelink/link/reply_scanner.h"
#include "devicelink/unit/unit_version.h"
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "hostcfg/logic/fieldbus/fieldbus_setup.h"
#include "platform/version_compare.h"

namespace hostcfg {

using devicelink::VersionAtLeast;

// Any line that starts with the word "ivc" is consumed, even with an unknown keyword, so the
// caller passes on only lines from other interfaces. The value is the text after the first '='
// with leading blanks dropped, or empty when there is no '='. The shared id, speed and parity
// keywords are handled first and take precedence over the IVC ones below.
bool IvcReplyReader::Take(const std::string& line) {
  if (!StartsWithWord(line, "ivc")) return false;
  const std::string text = AfterFirstBlank(line);
  const std::size_t eq = text.find('=');
  const std::string value = TrimLeft(eq == std::string::npos ? std::string() : text.substr(eq + 1));
  const long number = LeadingNumber(value);
  auto is = [&](const char* keyword) { return StartsWithNoCase(text, keyword); };
  if (TakeSharedSetting(text, value, number, s_)) return true;
  // A radio host (`radio_` is true) always records 0 whatever the host printed. "RS232m" is tested
  // before "RS232" because the shorter word is a prefix of the longer. Anything else becomes 3,
  // which IvcWriteCommands never sends back.
  if (is("mode")) {
    s_.mode = radio_ || StartsWithNoCase(value, "RS485") ? 0
              : StartsWithNoCase(value, "RS232m")        ? 2
              : StartsWithNoCase(value, "RS232")         ? 1
                                                         : 3;
  } else if (is("io_offset")) {
    // The clamp stops a reply such as 300 from wrapping to 44 in the uint8_t; it becomes 255
    // instead.
    s_.ioOffset = static_cast<uint8_t>(std::clamp<long>(number, 0, 255));
  } else if (is("mapping")) {
    // Only the non-linear bit changes, so the controller bit survives. A radio host always has it
    // set.
    if (radio_ || StartsWithNoCase(value, "on")) s_.flags |= kIvcNonLinear;
    else s_.flags &= ~kIvcNonLinear;
  } else if (is("control")) {
    if (StartsWithNoCase(value, "IVC-PRO")) s_.flags |= kIvcProController;
    else s_.flags &= ~kIvcProController;
  }
  // This is reached for unrecognised "ivc" keywords too, so they are skipped rather than passed
  // on.
  return true;
}

// CompareVersions must be strictly above 0, so "v1.21" itself still gets 60.
uint16_t IvcErrorTimeoutMax(const std::string& version) {
  return platform::CompareVersions(version, "v1.21") > 0 ? 600 : 60;
}

// For example "(0-600 secs)" on a host later than v1.21.
std::string IvcErrorTimeoutLabel(const std::string& version) {
  return "(0-" + std::to_string(IvcErrorTimeoutMax(version)) + " secs)";
}

std::optional<IvcRead> ReadIvcSettings(devicelink::LinkSession& link, const FieldbusHost& host) {
  IvcRead r;
  ReplyLines lines(link);
  // The reader is built as a radio reader exactly when the host is not two-wire.
  IvcReplyReader reader(r.settings, !host.twoWire);
  if (!ReadIdAndSettings(lines, host, "ivc", r.settings.id, [&](const std::string& l) { return reader.Take(l); }))
    return std::nullopt;
  if (!lines.Send("ivc max offset")) return std::nullopt;
  std::string line;
  // This skips the echo and any other line until one carrying '=' arrives. If the reply ends
  // first, the whole read fails.
  do {
    if (!lines.Next(line)) return std::nullopt;
  } while (line.find('=') == std::string::npos);
  // The maximum is capped at 255 because ioOffset is a uint8_t and ValidateIvcFields uses this
  // value as the field's upper bound.
  r.maxOffset = static_cast<uint32_t>(std::min<long>(LeadingNumber(line.substr(line.find('=') + 1)), 255));
  return r;
}

// Fields are checked in the order id, tx delay, io offset, error timeout. The first bad one
// returns false, and fields already parsed stay written into `e`.
bool ValidateIvcFields(const IvcFields& f, const FieldbusHost& host, uint32_t maxOffset, IvcSettings& e) {
  int v = 0;
  if (!ParseField(f.id, 1, 247, v)) return false;
  e.id = static_cast<uint8_t>(v);
  if (!ParseField(f.txDelay, 0, 50, v)) return false;
  e.txDelay = static_cast<uint8_t>(v);
  if (!ParseField(f.ioOffset, 0, maxOffset, v)) return false;
  e.ioOffset = static_cast<uint8_t>(v);
  if (!ParseField(f.errorTimeout, 0, IvcErrorTimeoutMax(host.version), v)) return false;
  e.errorTimeout = static_cast<uint16_t>(v);
  return true;
}

std::vector<std::string> IvcWriteCommands(const IvcSettings& r, const IvcSettings& e, const FieldbusHost& h) {
  static const char* const kModes[3] = {"RS485", "RS232", "RS232m"};
  std::vector<std::string> c = IdSpeedParityCommands("ivc", r, e, h);
  auto n = [](unsigned v) { return std::to_string(v); };
  if (e.ioOffset != r.ioOffset) c.push_back("ivc io_offset=" + n(e.ioOffset));
  if (e.txDelay != r.txDelay) c.push_back("ivc tx_delay=" + n(e.txDelay));
  if (e.errorTimeout != r.errorTimeout) c.push_back("ivc errto=" + n(e.errorTimeout));
  // Mode 3 (not recognised) has no command text, so it is never sent.
  if (e.mode != r.mode && e.mode >= 0 && e.mode < 3) c.push_back(std::string("ivc mode=") + kModes[e.mode]);
  if (e.flags != r.flags) {
    // Any difference in the flags sends both commands, even when only one bit changed. The map
    // command goes only to a two-wire host and always comes before the control command.
    if (h.twoWire) c.push_back(std::string("ivc map ") + ((e.flags & kIvcNonLinear) ? "On" : "Off"));
    c.push_back(std::string("ivc control=") + ((e.flags & kIvcProController) ? "Pro" : "64"));
  }
  return c;
}

IvcSettings IvcDiffering(const IvcSettings& e) {
  IvcSettings r = WithSharedDiffering(e);
  // The increment wraps in uint8_t (255 becomes 0), which still differs from the edited value.
  r.ioOffset = static_cast<uint8_t>(e.ioOffset + 1);
  return r;
}

std::string IvcSetupCaption(int ivcVariant) {
  static const char* const kNames[3] = {"64", "PRO", "MUX"};
  // The clamp maps any variant to a name: 5 gives "MUX" and -1 gives "64".
  return std::string("IVC-") + kNames[std::clamp(ivcVariant, 0, 2)] + " Interface Setup";
}

bool SendSettingCommands(devicelink::LinkSession& link, const std::vector<std::string>& commands,
                         const std::function<void()>& step) {
  for (const std::string& c : commands) {
    // On a failure, `step` is not called for that command, so the steps taken equal the commands
    // acknowledged. An empty list returns true.
    if (link.Send(c) != devicelink::LinkResult::Ok || !AwaitOk(link, 2500)) return false;
    if (step) step();
  }
  return true;
}

}  // namespace hostcfg
