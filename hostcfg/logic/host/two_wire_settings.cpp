// A two-wire host's line settings ("Advanced ... Settings") (two_wire_settings.h).
#include "hostcfg/logic/host/two_wire_settings.h"

#include "devicelink/unit/unit_version.h"
#include "hostcfg/logic/fieldbus/fieldbus_reply.h"
#include <cctype>

namespace hostcfg {
namespace {

using devicelink::LinkResult;
using devicelink::VersionAtLeast;

// Reads, checks and writes a two-wire host's line settings over the caller's link session. The
// firmware version in the "show cfg" banner decides, through TwoWireGatesFor, which settings
// exist. ReadTwoWireSettings reads only those settings. CheckTwoWireFields turns the dialog's
// typed text into numbers within kRanges, and TwoWireWriteCommands and WriteTwoWireSettings send
// them back. ReplyLines consumes the reply in order, so each key must be sought in the order the
// host prints it.
constexpr uint32_t kOkTimeoutMs = 2500;

struct Range {
  int low, high;
};
// cycle, slots, width, awol, stagger rate, trip current, trip period
constexpr std::array<Range, 7> kRanges = {{{8, 128}, {32, 70}, {75, 200}, {2, 60}, {0, 120}, {150, 546}, {30, 240}}};

int NumberAfter(const std::string& line, const char* key) {
  const std::size_t at = line.find(key);
  // Values are capped at 99999 before the int cast; callers pass only lines they found holding the
  // key.
  return static_cast<int>(std::min<long>(LeadingNumber(line.substr(at + std::string(key).size())), 99999));
}

bool LineWith(ReplyLines& lines, const char* key, std::string& line) {
  for (;;) {
    // Lines without the key are consumed and lost, so any later key must come after this one in
    // the reply.
    if (!lines.Next(line)) return false;
    if (line.find(key) != std::string::npos) return true;
  }
}

}  // namespace

TwoWireGates TwoWireGatesFor(const std::string& v) {
  // The four version checks fill the struct's fields in their declared order.
  return {VersionAtLeast(v, "1.28"), VersionAtLeast(v, "1.39"), VersionAtLeast(v, "1.46"), VersionAtLeast(v, "1.47")};
}

std::optional<std::string> TwoWireBannerVersion(const std::string& line) {
  // The words as the reply scanner splits them: at blanks, commas, tabs,
  // colons, slashes and dashes.
  auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == ':' || c == '/' || c == '-'; };
  std::size_t at = 0;
  auto word = [&]() {
    while (at < line.size() && separator(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !separator(line[at]) && line[at] != '\r' && line[at] != '\n') ++at;
    return line.substr(start, at - start);
  };
  auto same = [](const std::string& a, const char* b) {
    // Equal length plus a case-free prefix match makes a whole-word compare that ignores case.
    return a.size() == std::string(b).size() && StartsWithNoCase(a, b);
  };
  // Every word is tried as the start of the banner; an empty word means the line is used up.
  for (std::string w = word(); !w.empty(); w = word()) {
    if (!same(w, "Corvane")) continue;
    const std::size_t after = at;
    if (word() == "2" && same(word(), "Wire") && same(word(), "Host")) {
      // The version is the one word after the banner; the build date that
      // may follow it is no part of the version the gates compare.
      std::string version = word();
      if (!version.empty()) return version;
      return std::nullopt;
    }
    // No match rewinds the scan to just after the product word, so the next word is tried as a new
    // start.
    at = after;
  }
  return std::nullopt;
}

bool ReadTwoWireSettings(devicelink::LinkSession& link, TwoWireSettings& s, std::string& version) {
  // Reset to defaults first, so the fields a gate skips keep their defaults.
  s = TwoWireSettings{};
  // Flushed before the reader is built, so earlier input is not taken as the reply.
  static_cast<void>(link.Flush());
  ReplyLines lines(link);
  if (link.Send("show cfg") != LinkResult::Ok) return false;
  std::string line;
  // Lines before the banner are skipped; running out of lines fails the read.
  for (;;) {
    if (!lines.Next(line)) return false;
    if (const auto v = TwoWireBannerVersion(line)) {
      version = *v;
      break;
    }
  }
  const TwoWireGates g = TwoWireGatesFor(version);
  if (g.cycle) {
    if (!LineWith(lines, "cycle=", line)) return false;
    s.cycle = NumberAfter(line, "cycle=");
  }
  if (!LineWith(lines, "man slots=", line)) return false;
  s.slots = NumberAfter(line, "man slots=");
  if (!LineWith(lines, "man width=", line)) return false;
  s.width = NumberAfter(line, "man width=");
  if (g.awol) {
    if (!LineWith(lines, "w2s awol_max=", line)) return false;
    s.awolMax = NumberAfter(line, "w2s awol_max=");
  }
  // The whole "show cfg" reply must end in "ok" before the next command is sent.
  if (!AwaitOk(link, kOkTimeoutMs)) return false;
  if (g.stagger) {
    if (link.Send("show stagger") != LinkResult::Ok) return false;
    if (!LineWith(lines, "stagger=", line)) return false;
    // Any nonzero stagger value becomes 1.
    s.stagger = NumberAfter(line, "stagger=") != 0 ? 1 : 0;
    if (!LineWith(lines, "stagger rate=", line)) return false;
    s.staggerRate = NumberAfter(line, "stagger rate=");
    if (!AwaitOk(link, kOkTimeoutMs)) return false;
  }
  if (g.trip) {
    if (link.Send("show trip") != LinkResult::Ok) return false;
    if (!LineWith(lines, "trip=", line)) return false;
    // Trip and period must share one line; the period is parsed from that same line.
    if (line.find("period=") == std::string::npos) return false;
    s.tripCurrent = NumberAfter(line, "trip=");
    s.tripPeriod = NumberAfter(line, "period=");
    if (!AwaitOk(link, kOkTimeoutMs)) return false;
  }
  return true;
}

std::optional<TwoWireFieldError> CheckTwoWireFields(const std::array<std::string, 7>& f, bool stagger,
                                                    TwoWireSettings& e) {
  // The targets follow the order of kRanges, so index i writes the field that range i checks.
  std::array<int*, 7> targets = {&e.cycle, &e.slots, &e.width, &e.awolMax, &e.staggerRate, &e.tripCurrent,
                                 &e.tripPeriod};
  for (std::size_t i = 0; i < f.size(); ++i) {
    const Range r = kRanges[i];
    // Leading blanks are dropped, while inner and trailing blanks still pass the digit check.
    const std::string t = TrimLeft(f[i]);
    bool digits = !t.empty();
    for (char c : t)
      if (c != ' ' && !std::isdigit(static_cast<unsigned char>(c))) digits = false;
    // Text holding anything but digits and blanks becomes -1, below every low bound, so "12a" for
    // cycle reports field 0 with range 8..128.
    const long v = digits ? LeadingNumber(t) : -1;
    // The first failing field returns, and the fields before it have already been written into
    // `e`.
    if (v < r.low || v > r.high) return TwoWireFieldError{static_cast<int>(i), r.low, r.high};
    *targets[i] = static_cast<int>(v);
  }
  e.stagger = stagger ? 1 : 0;
  return std::nullopt;
}

std::vector<std::string> TwoWireWriteCommands(const TwoWireSettings& s, const TwoWireGates& g) {
  // Commands take the form "man slots = 64".
  auto c = [](const char* name, int v) { return std::string(name) + " = " + std::to_string(v); };
  std::vector<std::string> out = {c("man slots", s.slots), c("man width", s.width)};
  // The returns nest by firmware: awol, then stagger, then cycle, then trip, so each gate is
  // consulted only when all those before it hold.
  if (!g.awol) return out;
  out.push_back(c("w2s awol_max", s.awolMax));
  if (!g.stagger) return out;
  out.push_back(c("w2s stagger", s.stagger));
  out.push_back(c("w2s stagger rate", s.staggerRate));
  if (!g.cycle) return out;
  out.push_back(c("w2s cycle", s.cycle));
  if (!g.trip) return out;
  out.push_back(c("trip current", s.tripCurrent));
  out.push_back(c("trip period", s.tripPeriod));
  return out;
}

std::size_t WriteTwoWireSettings(devicelink::LinkSession& link, const std::vector<std::string>& commands) {
  std::size_t sent = 0;
  for (const std::string& c : commands) {
    // The failing command is not counted, and nothing after it is sent.
    if (link.Send(c) != LinkResult::Ok || !AwaitOk(link, kOkTimeoutMs)) break;
    ++sent;
  }
  return sent;
}

}  // namespace hostcfg
