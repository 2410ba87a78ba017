// The MODBUS slave interface of the connected host (modbus_settings.h).
#include "hostcfg/logic/fieldbus/modbus_settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "devicelink/link/reply_scanner.h"
#include "devicelink/unit/unit_version.h"
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include "hostcfg/logic/fieldbus/fieldbus_setup.h"

namespace hostcfg {
namespace {

using devicelink::VersionAtLeast;

// These bound the second coil and input offsets to 10..2550. The value 256 is what a non-v3 host
// shows in place of an out-of-range second offset.
constexpr int kSecondOffsetMin = 10, kSecondOffsetMax = 2550, kSecondOffsetShown = 256;

// This one test gates the reading checks, the field validation, the write commands and the choice
// of "second=" over "phantom=".
bool SecondOffsetsWritable(const FieldbusHost& h) { return !h.twoWire && VersionAtLeast(h.version, "v1.49"); }

}  // namespace

const char* const kBitOrderRestartQuestion =
    "You must restart the radio system if you want to change the Bit Order.\n\nAre you ready to make the change and "
    "restart the Tavix system now?";
const char* const kBitOrderUnchangedText = "The Bit Order has not been changed.";
const char* const kBitOrderLaterQuestion =
    "The change of Bit Order will not take effect until the radio system is restarted.\n\nAre you ready to restart "
    "the Tavix system now?";
const char* const kBitOrderLaterText = "The new Bit Order setting will change whenever the radio system is restarted.";

// Unlike the IVC reader, '=' is searched in the whole line and the value keeps its leading blanks.
// Those blanks are trimmed only for the mode.
bool ModbusReplyReader::Take(const std::string& line) {
  if (!StartsWithWord(line, "mbs")) return false;
  const std::string text = AfterFirstBlank(line);
  const std::size_t eq = line.find('=');
  const std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
  const long number = LeadingNumber(value);
  auto is = [&](const char* keyword) { return StartsWithNoCase(text, keyword); };
  if (TakeSharedSetting(text, value, number, s_)) return true;
  if (is("mode")) {
    const std::string v = TrimLeft(value);
    // "RS232m" is tested before its prefix "RS232". An unrecognised mode becomes 4, which has no
    // entry in ModbusWriteCommands' mode texts.
    s_.mode = StartsWithNoCase(v, "RS232m") ? 2 : StartsWithNoCase(v, "RS232") ? 1 : StartsWithNoCase(v, "RS485") ? 0 : 4;
  } else if (is("coil_offset")) {
    s_.coilOffset = Clamp16(number);
  } else if (is("inp_offset")) {
    s_.inputOffset = Clamp16(number);
  } else if (is("second_coil_offset")) {
    s_.secondCoilOffset = Clamp16(number);
  } else if (is("second_inp_offset")) {
    s_.secondInputOffset = Clamp16(number);
  } else if (is("error_report")) {
    s_.errorReport = Clamp16(number);
  } else if (is("variant")) {
    s_.variant = static_cast<int>(std::clamp<long>(number, 0, 255));
  } else if (is("second=") || is("phantom")) {
    // Both keywords fill secondId. Because of the '=', "second=" cannot match the second offset
    // keywords, and those are tested earlier anyway.
    s_.secondId = static_cast<uint8_t>(std::clamp<long>(number, 0, 255));
  } else if (is("mapping")) {
    // The mapping is set when "on" appears anywhere in the text after the first blank; the bool
    // contributes the value 1. The reversed bit is kept. `pending_` follows the mapping until a
    // later "pending" line overrides it.
    s_.mapping = static_cast<uint8_t>((s_.mapping & ~kNonLinearMapping) | (text.find("on") != std::string::npos));
    pending_ = s_.mapping;
  } else if (is("order")) {
    // This replaces only the reversed bit and keeps the non-linear bit.
    s_.mapping = static_cast<uint8_t>((s_.mapping & ~kReversedBitOrder) |
                                      (text.find("on") != std::string::npos ? kReversedBitOrder : 0));
    pending_ = s_.mapping;
  } else if (is("pending ")) {
    // A later "mapping" or "order" line overwrites this again, so the order of the reply lines
    // decides what PendingBitOrder returns.
    pending_ = PendingFlags(text.substr(std::strlen("pending ")));
  }
  return true;
}

// Only lines containing " Id=" match. The number is taken after the line's first '=', so an
// earlier '=' in the line would be read instead.
std::optional<int> IdFromShowCfg(const std::string& line) {
  if (line.find(" Id=") == std::string::npos) return std::nullopt;
  return static_cast<int>(LeadingNumber(line.substr(line.find('=') + 1)));
}

// The line needs two '=' signs and a number after the second. Each value is clamped to 0..65535;
// for example "coil=512 x=1024" gives (512, 1024).
std::optional<std::pair<uint32_t, uint32_t>> ParseMaxOffsets(const std::string& line) {
  const std::size_t first = line.find('=');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t second = line.find('=', first + 1);
  if (second == std::string::npos || !HasNumber(line.substr(second + 1))) return std::nullopt;
  auto u = [](long v) { return static_cast<uint32_t>(std::clamp<long>(v, 0, 65535)); };
  return std::make_pair(u(LeadingNumber(line.substr(first + 1))), u(LeadingNumber(line.substr(second + 1))));
}

std::optional<ModbusRead> ReadModbusSettings(devicelink::LinkSession& link, const FieldbusHost& host) {
  ModbusRead r;
  ReplyLines lines(link);
  ModbusReplyReader reader(r.settings);
  if (!ReadIdAndSettings(lines, host, "mbs", r.settings.id, [&](const std::string& l) { return reader.Take(l); }))
    return std::nullopt;
  r.pendingBitOrder = reader.PendingBitOrder();

  if (!lines.Send("mbs max offsets")) return std::nullopt;
  std::string line;
  for (;;) {
    if (!lines.Next(line)) {
      // A playback host whose reply ends without a "coil=" line reads on with both maxima at 0;
      // any other host fails.
      if (!host.playback) return std::nullopt;
      r.maxCoilOffset = r.maxInputOffset = 0;
      break;
    }
    if (line.find("coil=") == std::string::npos) continue;
    const auto maxima = ParseMaxOffsets(line);
    // A "coil=" line that lacks the second value fails the whole read.
    if (!maxima) return std::nullopt;
    r.maxCoilOffset = maxima->first;
    r.maxInputOffset = maxima->second;
    break;
  }

  ModbusSettings& s = r.settings;
  if (host.v3) {
    // A v3 host keeps the minimum of a range for a value past it.
    auto clamp = [](auto& v, long lo, long hi) {
      // An out-of-range value is replaced by the low bound, not the nearer one. For example, id
      // 250 becomes 1 and txDelay 60 becomes 0. The auto& parameter lets one lambda handle the
      // uint8_t and uint16_t fields.
      if (v < lo || v > hi) v = static_cast<std::remove_reference_t<decltype(v)>>(lo);
    };
    clamp(s.id, 1, 247);
    clamp(s.secondId, 0, 247);
    clamp(s.txDelay, 0, 50);
    clamp(s.errorTimeout, 0, 600);
    clamp(s.errorReport, 0, ModbusErrorReportMax(host));
    // After the playback fallback, the maximum is 0, so any nonzero offset becomes 0.
    clamp(s.coilOffset, 0, r.maxCoilOffset);
    clamp(s.inputOffset, 0, r.maxInputOffset);
    // The second offsets are checked on every host that takes them.
    if (SecondOffsetsWritable(host)) {
      clamp(s.secondCoilOffset, kSecondOffsetMin, kSecondOffsetMax);
      clamp(s.secondInputOffset, kSecondOffsetMin, kSecondOffsetMax);
    }
  } else {
    // For example, a second offset of 0 is shown as 256. A v3 host that does not take second
    // offsets keeps them as read.
    for (uint16_t* v : {&s.secondCoilOffset, &s.secondInputOffset})
      if (*v < kSecondOffsetMin || *v > kSecondOffsetMax) *v = kSecondOffsetShown;
  }
  return r;
}

ModbusRows ModbusRowsFor(const FieldbusHost& h, bool connected) {
  ModbusRows rows;
  // A host counts as older than v1.49 only while connected, so without a connection the second id,
  // second offsets and bit order rows stay shown.
  const bool old149 = connected && !VersionAtLeast(h.version, "v1.49");
  rows.errorReportEnabled = VersionAtLeast(h.version, "v1.34");
  if (h.twoWire) {
    rows.secondIdLabel = "Phantom Id:";
    rows.secondIdEnabled = VersionAtLeast(h.version, "v1.28");
    rows.variantShown = VersionAtLeast(h.version, "1.56");
    rows.errorTimeoutEnabled = VersionAtLeast(h.version, "v1.28");
    rows.mappingShown = VersionAtLeast(h.version, "1.50");
  } else if (h.v3) {
    rows.secondIdLabel = "Second Id";
    rows.networkEnabled = false;
    rows.addressingShown = false;
    rows.mappingShown = false;
    rows.bitOrderShown = rows.bitOrderEnabled = true;
  } else {
    rows.secondIdLabel = "Second Id";
    rows.secondIdShown = !old149;
    rows.networkEnabled = false;
    rows.secondOffsetsShown = !old149;
    rows.bitOrderShown = !old149;
    rows.bitOrderEnabled = VersionAtLeast(h.version, "v1.76");
  }
  return rows;
}

// The same maximum bounds the v3 reading fix and the field validation.
uint16_t ModbusErrorReportMax(const FieldbusHost& host) { return host.twoWire ? 256 : 7680; }

// The first bad field returns false and leaves earlier fields written. When second offsets are not
// writable, `e` keeps its own second offset values.
bool ValidateModbusFields(const ModbusFields& f, const FieldbusHost& host, uint32_t maxCoil, uint32_t maxInput,
                          ModbusSettings& e) {
  int v = 0;
  auto parse = [&v](const std::string& text, int lo, long hi) { return ParseField(text, lo, hi, v); };
  if (!parse(f.id, 1, 247)) return false;
  e.id = static_cast<uint8_t>(v);
  if (!parse(f.secondId, 0, 247)) return false;
  e.secondId = static_cast<uint8_t>(v);
  if (!parse(f.txDelay, 0, 50)) return false;
  e.txDelay = static_cast<uint8_t>(v);
  if (!parse(f.errorTimeout, 0, 600)) return false;
  e.errorTimeout = static_cast<uint16_t>(v);
  if (!parse(f.errorReport, 0, ModbusErrorReportMax(host))) return false;
  e.errorReport = static_cast<uint16_t>(v);
  if (!parse(f.coilOffset, 0, maxCoil)) return false;
  e.coilOffset = static_cast<uint16_t>(v);
  if (!parse(f.inputOffset, 0, maxInput)) return false;
  e.inputOffset = static_cast<uint16_t>(v);
  if (SecondOffsetsWritable(host)) {
    if (!parse(f.secondCoilOffset, kSecondOffsetMin, kSecondOffsetMax)) return false;
    e.secondCoilOffset = static_cast<uint16_t>(v);
    if (!parse(f.secondInputOffset, kSecondOffsetMin, kSecondOffsetMax)) return false;
    e.secondInputOffset = static_cast<uint16_t>(v);
  }
  return true;
}

std::vector<std::string> ModbusWriteCommands(const ModbusSettings& r, const ModbusSettings& e0,
                                             const FieldbusHost& h) {
  static const char* const kModes[4] = {"RS485", "RS232", "RS232m", "RS485/232"};
  ModbusSettings e = e0;
  // On a non-two-wire host the mode is forced to 0. A read mode of 4 therefore still differs and
  // sends "mbs mode=RS485".
  if (!h.twoWire) e.mode = 0;
  std::vector<std::string> c = IdSpeedParityCommands("mbs", r, e, h);
  auto n = [](unsigned v) { return std::to_string(v); };
  if (e.coilOffset != r.coilOffset) c.push_back("mbs coil_offset=" + n(e.coilOffset));
  if (e.inputOffset != r.inputOffset) c.push_back("mbs inp_offset=" + n(e.inputOffset));
  if (SecondOffsetsWritable(h)) {
    if (e.secondCoilOffset != r.secondCoilOffset) c.push_back("mbs second_coil_offset=" + n(e.secondCoilOffset));
    if (e.secondInputOffset != r.secondInputOffset) c.push_back("mbs second_inp_offset=" + n(e.secondInputOffset));
  }
  if (e.txDelay != r.txDelay) c.push_back("mbs tx_delay=" + n(e.txDelay));
  if (e.mode != r.mode && e.mode >= 0 && e.mode < 4) c.push_back(std::string("mbs mode=") + kModes[e.mode]);
  // The variant travels as a mode command, for example "mbs mode=v 3", and only to a two-wire host
  // from "1.56".
  if (h.twoWire && VersionAtLeast(h.version, "1.56") && e.variant != r.variant)
    c.push_back("mbs mode=v " + n(static_cast<unsigned>(e.variant)));
  // The second id and the error timeout are written only from v1.28. The keyword is "second="
  // where second offsets are writable and "phantom=" otherwise.
  if (VersionAtLeast(h.version, "v1.28")) {
    if (e.secondId != r.secondId)
      c.push_back((SecondOffsetsWritable(h) ? "mbs second=" : "mbs phantom=") + n(e.secondId));
    if (e.errorTimeout != r.errorTimeout) c.push_back("mbs errto=" + n(e.errorTimeout));
  }
  if (VersionAtLeast(h.version, "v1.34") && e.errorReport != r.errorReport)
    c.push_back("mbs error_report=" + n(e.errorReport));
  return c;
}

BitOrderStep ModbusBitOrderStep(const ModbusSettings& r, const ModbusSettings& e, uint8_t pending,
                                const FieldbusHost& h, bool autoState9) {
  BitOrderStep step;
  // The gate compares the host's pending flags, not the read mapping, with the edit. A pending
  // change that already matches the edit gives no step unless `autoState9` is set.
  step.gate = (!h.twoWire || VersionAtLeast(h.version, "1.50")) && (pending != e.mapping || autoState9);
  if (!step.gate) return step;
  // A question is asked only for a non-two-wire host from "3.00" whose read mapping changed
  // outside the automatic mode. "3.04" and later can restart later; earlier ones must restart to
  // change.
  if (r.mapping != e.mapping && !autoState9 && !h.twoWire && VersionAtLeast(h.version, "3.00"))
    step.ask = VersionAtLeast(h.version, "3.04") ? BitOrderStep::Ask::RestartLater : BitOrderStep::Ask::RestartToChange;
  // A two-wire host gets "mbs map on"; other hosts get "mbs mapping=off" and the like.
  step.commands.push_back(std::string("mbs map") + (h.twoWire ? " " : "ping=") +
                          ((e.mapping & kNonLinearMapping) ? "on" : "off"));
  if (VersionAtLeast(h.version, "v1.76"))
    step.commands.push_back("mbs order=" + std::to_string((e.mapping & kReversedBitOrder) ? 1 : 0));
  return step;
}

// Every field is bumped by one, wrapping 255 to 0 where needed, so each compares unequal. The
// mapping is inverted in all eight bits, so both bit-order flags differ from the edit.
ModbusSettings Differing(const ModbusSettings& e) {
  ModbusSettings r = WithSharedDiffering(e);
  r.secondId = static_cast<uint8_t>(e.secondId + 1);
  r.errorReport = static_cast<uint16_t>(e.errorReport + 1);
  r.coilOffset = static_cast<uint16_t>(e.coilOffset + 1);
  r.inputOffset = static_cast<uint16_t>(e.inputOffset + 1);
  r.secondCoilOffset = static_cast<uint16_t>(e.secondCoilOffset + 1);
  r.secondInputOffset = static_cast<uint16_t>(e.secondInputOffset + 1);
  r.variant = e.variant + 1;
  r.mapping = static_cast<uint8_t>(e.mapping ^ 0xFF);
  return r;
}

}  // namespace hostcfg
