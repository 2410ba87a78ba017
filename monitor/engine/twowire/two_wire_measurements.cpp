// The host's cable measurements: "show adc", "show adcstats", "show trip"
// and "show errors", each a line of "name=value" fields.
// An output state outside 0..3, or a "show trip" line without its ',',
// gives kOutputUnknown.
#include <climits>
#include <cstdlib>

#include "devicelink/link/connection.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/twowire/two_wire_poller.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;

namespace {

// This is the size limit passed to each line read; the two time-outs bound a single line and the
// closing "ok".
constexpr int kLineSize = 128;
constexpr uint32_t kLineTimeoutMs = 3500;
constexpr uint32_t kOkTimeoutMs = 2500;
// Bounds how many lines are read while looking for a reply's line, so a host that keeps talking
// fails the exchange.
constexpr int kMaxSkippedLines = 400;

// The decimal number at `at` (leading blanks and a sign allowed; none is 0),
// held inside an int.
int NumberAt(const std::string& line, std::size_t at) {
  // With `at` equal to the size the parse sees an empty string and gives 0; any position past that
  // would point beyond the text, so 0 is returned instead.
  if (at > line.size()) return 0;
  const long long v = std::strtoll(line.c_str() + at, nullptr, 10);
  // Out-of-range values are clamped, so "99999999999" gives INT_MAX instead of a truncated number.
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// The number after `key` at or after `from`; `next` moves past the key.
bool After(const std::string& line, const char* key, std::size_t from, int& value, std::size_t* next = nullptr) {
  // For "v_out=12 v_sns:Avg=5" with key "v_out=", the key is found at 0, the number is read from 6
  // and gives 12, and `next` becomes 6: just past the key, not past the number.
  const std::size_t at = line.find(key, from);
  if (at == std::string::npos) return false;
  const std::size_t end = at + std::char_traits<char>::length(key);
  value = NumberAt(line, end);
  if (next) *next = end;
  return true;
}

// Reads lines until one holds `key` (or `otherKey`).
bool LineWith(ListingSource& src, const char* key, const char* otherKey, std::string& line) {
  // The first read that is not Ok ends the search; otherwise up to 400 lines are read, each
  // allowed 3500 ms.
  for (int n = 0; n < kMaxSkippedLines; ++n) {
    if (src.ReadLine(line, kLineSize, kLineTimeoutMs) != LinkResult::Ok) return false;
    if (line.find(key) != std::string::npos) return true;
    if (otherKey && line.find(otherKey) != std::string::npos) return true;
  }
  return false;
}

// Each key is searched from just after the previous one, so the fields must come in this order. A
// missing field returns 1, but values already taken stay in `p`.
int TakeAdc(const std::string& line, TwoWirePollerParams& p) {
  std::size_t at = 0;
  int v = 0;
  if (!After(line, "v_out=", 0, v, &at)) return 1;
  p.vOut.Take(v);
  if (!After(line, "v_sns:Avg=", at, v, &at)) return 1;
  p.vSnsAvg.Take(v);
  if (!After(line, "vin_sns=", at, v, &at)) return 1;
  p.vinSns.Take(v);
  return 0;
}

int TakeAdcStats(const std::string& line, TwoWirePollerParams& p) {
  std::size_t at = 0;
  int v = 0;
  if (!After(line, "v_sns:filtered=", 0, v, &at)) return 1;
  p.vSnsFiltered.Take(v);
  if (!After(line, "v_sns:peak=", at, v, &at)) return 1;
  p.vSnsPeak.Take(v);
  return 0;
}

int TakeTrip(const std::string& line, TwoWirePollerParams& p) {
  std::size_t at = 0;
  // "Tripped" may appear anywhere on the line.
  p.tripped = line.find("Tripped") != std::string::npos ? 1 : 0;
  if (!After(line, "ave current=", 0, p.averageCurrent, &at)) return 1;
  const std::size_t open = line.find('(', at);
  if (open == std::string::npos) return 1;
  p.parenFirst = NumberAt(line, open + 1);
  // A state the texts do not know (or none) must never index them.
  const std::size_t comma = line.find(',', open + 1);
  // For "(7,5)", parenFirst is 7 and state 5 falls outside the known range, giving kOutputUnknown.
  // The comma is searched from the '(' onward, not only inside the parentheses.
  const int state = comma == std::string::npos ? kOutputUnknown : NumberAt(line, comma + 1);
  p.outputState = state >= kOutputNormal && state <= kOutputNeg ? state : kOutputUnknown;
  // "trip=" is searched from the '(' onward and "period=" only after "trip=".
  if (!After(line, "trip=", open, p.tripCurrent, &at)) return 1;
  if (!After(line, "period=", at, p.tripPeriod)) return 1;
  return 0;
}

}  // namespace

void MeasuredTriple::Clear() {
  minimum = kEmptyMinimum;
  maximum = 0;
}

bool TwoWireTripSupported(const std::string& version) { return devicelink::VersionAtLeast(version, "v1.47"); }

// The reply's line is found and parsed first. The host's "ok" is awaited only when parsing
// succeeded, so a parse failure returns without reading it.
int ReadMeasureReply(ListingSource& src, MeasureReply which, TwoWirePollerParams& p) {
  std::string line;
  int r = 1;
  switch (which) {
    case MeasureReply::Adc:
      if (!LineWith(src, "v_out=", nullptr, line)) return 1;
      r = TakeAdc(line, p);
      break;
    case MeasureReply::AdcStats:
      if (!LineWith(src, "v_sns:filtered=", nullptr, line)) return 1;
      r = TakeAdcStats(line, p);
      break;
    case MeasureReply::Trip:
      if (!LineWith(src, "ave current=", nullptr, line)) return 1;
      r = TakeTrip(line, p);
      break;
    case MeasureReply::Errors: {
      if (!LineWith(src, "ShortCct=", "Errors=", line)) return 1;
      // "ShortCct=" is preferred; "Errors=" is used only when the first is absent.
      if (!After(line, "ShortCct=", 0, p.errorBits)) (void)After(line, "Errors=", 0, p.errorBits);
      r = 0;
      break;
    }
  }
  if (r != 0) return r;
  return src.WaitOk(kOkTimeoutMs) == LinkResult::Ok ? 0 : 1;
}

// Each command opens its own session, and the first failure stops the poll. Hosts below v1.33 give
// only "show adc", and those below v1.47 stop after "show adcstats".
int PollHostMeasurements(TwoWirePollerParams& p) {
  if (!devicelink::CommsIsConnected()) return 1;
  auto exchange = [&p](const char* command, MeasureReply which) {
    LinkSession link;
    if (link.Send(command) != LinkResult::Ok) return 1;
    LinkListing src(link);
    return ReadMeasureReply(src, which, p);
  };
  if (exchange("show adc", MeasureReply::Adc) != 0) return 1;
  if (devicelink::VersionBelow(p.version, "v1.33")) return 0;
  if (exchange("show adcstats", MeasureReply::AdcStats) != 0) return 1;
  if (!TwoWireTripSupported(p.version)) return 0;
  if (exchange("show trip", MeasureReply::Trip) != 0) return 1;
  return exchange("show errors", MeasureReply::Errors);
}

}  // namespace monitor
