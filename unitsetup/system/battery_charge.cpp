// The lines of a Kestrum unit's battery report (battery_charge.h).
#include "unitsetup/system/battery_charge.h"

#include "devicelink/link/reply_scanner.h"

namespace unitsetup {

namespace {

constexpr int kLineSize = 128;
constexpr uint32_t kLineTimeoutMs = 3500;

// Reads a decimal number at offset at and keeps its low byte, so "300" gives 44.
int ByteAfter(const std::string& line, std::size_t at) {
  const char* cursor = line.c_str() + at;
  return devicelink::ParseIntRadix(cursor, 10) & 0xFF;
}

bool IsOkLine(const std::string& line) {
  // A ScanReply result of 0 against the one-keyword table is taken as the closing "ok".
  static const devicelink::ReplyKeywordTable kOk{"ok"};
  return devicelink::ScanReply(line, "k", &kOk, {0}) == 0;
}

}  // namespace

std::optional<std::string> BatteryChargeText(const std::string& line) {
  const std::size_t charge = line.find(" C=");
  if (charge == std::string::npos) return std::nullopt;
  const int percent = ByteAfter(line, charge + 3);
  const std::size_t equals = line.find('=');
  const std::size_t colon = line.find(':');
  // The unit number is the value after the first '=', but only when that '=' comes before a ':'.
  // So "R=3: C=55" gives "Remote #3 - 55%", while " C=87" with no colon gives "Local 87%". A unit
  // of 0 is also shown as local.
  const int unit = colon != std::string::npos && equals < colon ? ByteAfter(line, equals + 1) : 0;
  if (unit == 0) return "Local " + std::to_string(percent) + "%";
  return "Remote #" + std::to_string(unit) + " - " + std::to_string(percent) + "%";
}

devicelink::LinkResult ReadBatteryCharges(devicelink::LinkSession& link, std::vector<std::string>& charges) {
  // A failed send returns at once, before any line is read.
  if (const auto sent = link.Send("batt"); sent != devicelink::LinkResult::Ok) return sent;
  std::string line;
  for (;;) {
    // A failed read, a timeout included, ends the gathering with that result; texts already
    // collected stay in charges.
    if (const auto read = link.ReadLine(line, kLineSize, kLineTimeoutMs); read != devicelink::LinkResult::Ok)
      return read;
    if (IsOkLine(line)) return devicelink::LinkResult::Ok;
    // Lines without " C=" are skipped, so only the "ok" line ends the loop.
    if (auto text = BatteryChargeText(line)) charges.push_back(std::move(*text));
  }
}

}  // namespace unitsetup
