/*
 * Parses and formats the values the radio setup edits: frequencies typed in MHz or Hz, voltages in
 * tenths, channel frequencies from a plan, and battery thresholds kept in strict order within
 * their limits. RxStats keeps a running sum of the last 20 receive samples in a 128-entry ring,
 * plus the peak, and is fed one byte at a time or one tab-separated line at a time.
 */
#include "unitsetup/radio/radio_editing.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "unitsetup/radio/radio_band.h"

namespace radio {

namespace {

// Digits only; nothing for an empty text, a sign or anything else.
std::optional<uint64_t> Digits(const std::string& text) {
  // At most 12 digits keeps the value below 10^12, far inside uint64_t.
  if (text.empty() || text.size() > 12) return std::nullopt;
  uint64_t v = 0;
  for (char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

std::string Trim(const std::string& text) {
  const std::size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return text.substr(a, text.find_last_not_of(' ') - a + 1);
}

std::optional<uint32_t> Rounded(uint64_t hz) {
  // Refuses values that would overflow uint32_t when 3125 is added for rounding.
  if (hz > 0xFFFFFFFFull - 3125) return std::nullopt;
  return SnapTo6250(static_cast<uint32_t>(hz));
}

}  // namespace

std::optional<uint32_t> ParseRadioFrequency(const std::string& typed) {
  const std::string text = Trim(typed);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) {
    auto v = Digits(text);
    if (!v) return std::nullopt;
    // Zero is returned as it is; scaling it up would never end.
    if (*v == 0) return 0;
    while (*v < 100000000) *v *= 10;
    // A number without a point is multiplied by ten until it reaches 100000000, so 433 becomes
    // 433000000 Hz. Results above 1 GHz are refused.
    if (*v > 1000000000) return std::nullopt;
    return Rounded(*v);
  }
  const std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1);
  // An empty whole part, as in .5, counts as 0 MHz.
  const auto mhz = whole.empty() ? std::optional<uint64_t>(0) : Digits(whole);
  if (!mhz || *mhz > 4000) return std::nullopt;
  // The fraction is cut or padded to six digits, so it counts in Hz: 433.05 gives 433050000 before
  // snapping to a 6.25 kHz step.
  if (fraction.size() > 6) fraction.resize(6);
  while (fraction.size() < 6) fraction.push_back('0');
  const auto hz = Digits(fraction);
  if (!hz) return std::nullopt;
  return Rounded(*mhz * 1000000 + *hz);
}

std::optional<uint32_t> ParseSurveyorFrequency(const std::string& text) {
  // The digits after the point are scaled to six, which is what the
  // radio's rule does too; the two readers differ only without a point.
  const std::string t = Trim(text);
  // Without a point, the surveyor reads whole MHz up to 4000 instead of scaling.
  if (t.find('.') == std::string::npos) {
    const auto mhz = Digits(t);
    if (!mhz || *mhz > 4000) return std::nullopt;
    return Rounded(*mhz * 1000000);
  }
  return ParseRadioFrequency(t);
}

ChannelResult SetChannel(const ChannelPlan& plan, int channel) {
  ChannelResult r;
  const int first = plan.FirstChannel(), last = plan.LastChannel();
  // max keeps the clamp range valid when the last channel is below the first; every channel then
  // clamps to the first.
  const int clamped = std::clamp(channel, first, std::max(first, last));
  r.clamped = clamped != channel;
  // Frequency is the channel times the spacing plus kChannelBase, plus 6250 Hz for an offset plan.
  r.frequency = static_cast<uint32_t>(clamped) * plan.Spacing() + kChannelBase + (plan.offset ? 6250 : 0);
  return r;
}

// Keeps Good > Warn > Low > Fail strictly. The value is first held within the limits, then raised
// to one above the threshold below it, then lowered to one below the threshold above it, so the
// upper neighbour wins. For example, a Warn of 135 with low 100 and good 130 becomes 129.
int ClampThreshold(Threshold which, int v, const ThresholdValues& t, const BatteryLimits& l) {
  int lowest = l.failMin, highest = l.goodMax;
  int below = -1, above = -1;  // neighbour values; -1 none
  switch (which) {
    case Threshold::Good: lowest = l.goodMin; below = t.warn; break;
    case Threshold::Warn: below = t.low; above = t.good; break;
    case Threshold::Low: below = t.fail; above = t.warn; break;
    case Threshold::Fail: highest = l.failMax; above = t.low; break;
  }
  v = std::clamp(v, lowest, highest);
  if (below >= 0 && v <= below) v = below + 1;
  if (above >= 0 && v >= above) v = above - 1;
  return v;
}

// Works upward: fail and good are clamped to their limits, then low, warn and good are each raised
// to one above the threshold below when needed.
ThresholdValues CorrectThresholds(ThresholdValues t, const BatteryLimits& l) {
  t.good = std::clamp(t.good, l.goodMin, l.goodMax);
  t.fail = std::clamp(t.fail, l.failMin, l.failMax);
  if (t.low <= t.fail) t.low = t.fail + 1;
  if (t.warn <= t.low) t.warn = t.low + 1;
  if (t.good <= t.warn) t.good = t.warn + 1;
  return t;
}

// Tenths to one decimal: 125 gives 12.5.
std::string VoltsText(int tenths) { return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10); }

std::optional<int> ParseVolts(const std::string& typed) {
  const std::string text = Trim(typed);
  const std::size_t point = text.find('.');
  const auto whole = Digits(point == std::string::npos ? text : text.substr(0, point));
  // Whole volts above 1000 are refused.
  if (!whole || *whole > 1000) return std::nullopt;
  int tenths = static_cast<int>(*whole) * 10;
  if (point != std::string::npos && point + 1 < text.size()) {
    const std::string fraction = text.substr(point + 1);
    if (!Digits(fraction)) return std::nullopt;
    // Only the first decimal counts, rounded up by the second: 12.36 gives 124 tenths, and 12.
    // gives 120.
    tenths += fraction[0] - '0';
    if (fraction.size() > 1 && fraction[1] >= '5') ++tenths;
  }
  return tenths;
}

std::string RateText(int value) { return value == 0 ? "Off" : std::to_string(value); }

RxStats::Changed RxStats::AddRxSample(uint8_t b) {
  Changed c;
  // Each sample is stored as 255 minus its value, so the sum and the peak grow as samples fall
  // below 255.
  const unsigned error = 255u - b;
  const unsigned before = sum_;
  ring_[next_ % 128] = static_cast<uint8_t>(error);
  sum_ += error;
  // Once 20 samples are in, the one 20 back leaves the sum, so sum_ covers the latest 20 samples.
  if (next_ >= 20) sum_ -= ring_[(next_ - 20) % 128];
  ++next_;
  // The average is reported as changed only when the sum moved.
  c.average = sum_ != before;
  if (error > peak_) {
    peak_ = error;
    c.peak = true;
  }
  return c;
}

RxStats::Changed RxStats::AddLine(const std::string& line) {
  Changed all;
  for (std::size_t at = line.find('\t'); at != std::string::npos; at = line.find('\t', at + 1)) {
    auto hex = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F'); };
    // Each tab followed by two upper-case hex digits gives one sample; any other tab is skipped.
    if (at + 2 >= line.size() || !hex(line[at + 1]) || !hex(line[at + 2])) continue;
    const int b = std::stoi(line.substr(at + 1, 2), nullptr, 16);
    const Changed c = AddRxSample(static_cast<uint8_t>(b));
    all.average |= c.average;
    all.peak |= c.peak;
  }
  return all;
}

void RxStats::Reset() { *this = RxStats(); }

std::string RxStats::AverageText() const {
  // Average as a percentage of 20 × 255 = 5100 with two decimals: a sum of 510 gives 1000, shown
  // as 10.00 % Ave.
  const unsigned a = sum_ * 10000 / 5100;
  char text[32];
  std::snprintf(text, sizeof text, "%u.%02u %% Ave.", a / 100, a % 100);
  return text;
}

std::string RxStats::PeakText() const {
  // Peak as a percentage of 255 with one decimal: 51 gives 200, shown as 20.0 % Peak.
  const unsigned a = peak_ * 1000 / 255;
  char text[32];
  std::snprintf(text, sizeof text, "%u.%01u %% Peak", a / 10, a % 10);
  return text;
}

}  // namespace radio
