// The PC's picture of a two-wire host's RTUs (two_wire_monitor_data.h): the
// load, the two unit lists, the capture flags and the capture, and the
// program-wide daily drop table keyed by the whole local date of the
// installed clock. An entry past the end of its line, an id past the cycle
// or the table, or a line that ends too soon fails the pass.
#include "monitor/engine/twowire/two_wire_monitor_data.h"

#include <cctype>
#include <cstdlib>
#include <mutex>

#include "devicelink/link/connection.h"
#include "devicelink/link/link_state.h"
#include "devicelink/unit/product_table.h"
#include "devicelink/unit/unit_version.h"
#include "platform/clock.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::VersionAtLeast;

namespace {

constexpr int kListLineSize = 1040;
constexpr int kShortLineSize = 128;
constexpr uint32_t kLineTimeoutMs = 3500;
constexpr uint32_t kOkTimeoutMs = 2500;
constexpr int kMaxGroups = 13;
constexpr int kTwoWireProductFamily = 2;
constexpr int kEntriesPerGroup = 10;
// Bounds the lines skipped while waiting for a reply's line: a host that
// keeps talking without ever sending it fails the exchange.
constexpr int kMaxSkippedLines = 400;

// The table survives closing and reopening the monitor, but only for the
// day it was loaded on: the whole local date, so the same day of another
// year starts afresh.
struct DropTable {
  std::mutex lock;
  std::array<int, kTwoWireUnits> counts{};
  int year = -1, month = -1, day = -1;
};

DropTable& Drops() {
  static DropTable table;
  return table;
}


int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Characters 1 to 3 of an entry as a decimal id; -1 when they are not one.
int EntryId(const std::string& entry) {
  int id = 0;
  bool digits = false;
  for (int k = 1; k <= 3; ++k) {
    const char c = entry[static_cast<std::size_t>(k)];
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return -1;
    id = id * 10 + (c - '0');
    digits = true;
  }
  return digits ? id : -1;
}

bool ListLine(const std::string& line) { return !line.empty() && (line[0] == '[' || line[0] == '>' || line[0] == '<'); }

// The next line that can hold entries; false on a time-out.
bool NextListLine(ListingSource& src, std::string& line) {
  for (int skipped = 0; skipped < kMaxSkippedLines; ++skipped) {
    if (src.ReadLine(line, kListLineSize, kLineTimeoutMs) != LinkResult::Ok) return false;
    if (ListLine(line)) return true;
  }
  return false;
}

void MarkMissed(TwoWireMonitorData& d, TwoWireUnitState& u) {
  ++u.missedPasses;
  if (u.missedPasses < static_cast<unsigned>(d.missThreshold)) return;
  if (u.missedPasses > 100) u.missedPasses = 100;
  if (!u.online) return;
  u.online = 0;
  u.changed = 1;
  d.listChanged = 1;
}

void MarkAnswered(TwoWireMonitorData& d, int id) {
  TwoWireUnitState& u = d.units[static_cast<std::size_t>(id)];
  u.missedPasses = 0;
  if (u.online) return;
  u.online = 1;
  u.changed = 1;
  d.listChanged = 1;
  if (d.missThreshold == kLoadingMissThreshold) return;
  DropTable& t = Drops();
  std::lock_guard<std::mutex> hold(t.lock);
  u.dropsToday = ++t.counts[static_cast<std::size_t>(id)];
}

void TakeOutputFlags(TwoWireUnitState& u, const std::string& entry) {
  for (std::size_t o = 0; o < 2; ++o) {
    const char flag = entry[4 + o];
    const uint8_t on = (flag == '*' || flag == '-') ? 1 : 0;
    if (on != u.outputOn[o]) {
      u.outputAlert[o] = 0;
      u.changed = 1;
    }
    u.outputOn[o] = on;
    const uint8_t alert = (flag == '_' || flag == '-') ? 1 : 0;
    if (alert != u.outputAlert[o]) u.changed = 1;
    u.outputAlert[o] = alert;
  }
}

// false when a counter digit is not hexadecimal.
bool TakeInputCounters(TwoWireUnitState& u, const std::string& entry) {
  const int a = HexDigit(entry[5]), b = HexDigit(entry[6]);
  if (a < 0 || b < 0) return false;
  const int digits[2] = {a, b};
  for (std::size_t i = 0; i < 2; ++i) {
    const int step = (digits[i] - (u.inputChanges[i] & 0xF)) & 0xF;
    if (step == 0) continue;
    u.inputChanges[i] += step;
    u.changed = 1;
  }
  return true;
}

enum class Entry { Done, Next, Failed };

// One fixed-width entry of unit `id`.
Entry TakeEntry(TwoWireMonitorData& d, int list, int id, const std::string& entry) {
  if (entry.empty() || entry[0] != '[') return Entry::Next;
  // A missed reply needs its fourth character; a good entry its flags or
  // counters. Anything shorter was cut off.
  if (entry.size() < 4) return Entry::Failed;
  TwoWireUnitState& u = d.units[static_cast<std::size_t>(id)];
  if (entry[3] == ' ') {
    MarkMissed(d, u);
    return Entry::Next;
  }
  if (entry.size() < (list == 0 ? 6u : 7u)) return Entry::Failed;
  if (EntryId(entry) != id) return Entry::Failed;
  if (list == 0) TakeOutputFlags(u, entry);
  else if (!TakeInputCounters(u, entry)) return Entry::Failed;
  MarkAnswered(d, id);
  return Entry::Next;
}

int Fail(TwoWireMonitorData& d) {
  d.commsFailed = 1;
  return 1;
}

// Entries of a pass: list 0 ten to a line, a line per group; list 1 all on
// one line. Ends after the last unit of the cycle.
bool ReadEntries(ListingSource& src, int list, TwoWireMonitorData& d, std::string& line) {
  const std::size_t width = list == 0 ? 7 : 8;
  const int last = d.unitCount;  // the pass ends after id last - 1
  int id = 0;
  if (list == 1 && !NextListLine(src, line)) return false;
  for (int group = 0; group < kMaxGroups; ++group) {
    if (list == 0 && !NextListLine(src, line)) return false;
    const int perLine = list == 0 ? kEntriesPerGroup : kTwoWireUnits;
    const int first = list == 0 ? 0 : id;
    for (int k = first; k < perLine; ++k, ++id) {
      // Past the cycle or past the table: not a unit of ours.
      if (id >= last || id >= kTwoWireUnits) return false;
      const std::size_t at = static_cast<std::size_t>(k) * width;
      if (at >= line.size()) return false;
      const std::string entry = line.substr(at, width);
      if (TakeEntry(d, list, id, entry) == Entry::Failed) return false;
      if (id + 1 == last) return true;
    }
    if (list == 1) return false;  // the one line ended before the cycle did
  }
  return false;
}

}  // namespace

std::string TwoWireFamilyName(int appearance) { return devicelink::FamilyName(kTwoWireProductFamily, appearance); }

int DailyDrops(int id) {
  if (id < 0 || id >= kTwoWireUnits) return 0;
  DropTable& t = Drops();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.counts[static_cast<std::size_t>(id)];
}

void ResetDailyDrops() {
  DropTable& t = Drops();
  std::lock_guard<std::mutex> hold(t.lock);
  t.counts.fill(0);
  t.year = t.month = t.day = -1;
}

int ReadListReply(ListingSource& src, int list, TwoWireMonitorData& d) {
  std::string line;
  if (!ReadEntries(src, list, d, line)) return Fail(d);
  for (int skipped = 0; line.find("Total=") == std::string::npos; ++skipped)
    if (skipped >= kMaxSkippedLines || src.ReadLine(line, kListLineSize, kLineTimeoutMs) != LinkResult::Ok)
      return Fail(d);
  if (src.WaitOk(kOkTimeoutMs) != LinkResult::Ok) return Fail(d);
  return d.commsFailed;
}

bool ReadCaptureReply(ListingSource& src, TwoWireMonitorData& d) {
  std::string line;
  for (int skipped = 0;; ++skipped) {
    if (skipped >= kMaxSkippedLines || src.ReadLine(line, kShortLineSize, kLineTimeoutMs) != LinkResult::Ok)
      return true;
    if (line.size() >= 48) break;
  }
  std::array<int, 16> groups{};
  for (std::size_t g = 0; g < 16; ++g) {
    const int hi = HexDigit(line[1 + 3 * g]), lo = HexDigit(line[2 + 3 * g]);
    if (hi < 0 || lo < 0) return true;
    groups[g] = hi * 16 + lo;
  }
  for (std::size_t g = 0; g < 16; ++g)
    for (std::size_t b = 0; b < 8; ++b) {
      TwoWireUnitState& u = d.units[8 * g + b];
      u.captured = (groups[g] >> b) & 1;
      u.changed = 1;
    }
  return false;
}

bool ReadIvcMappingSwitch(ListingSource& src, int& mappingOn) {
  std::string line;
  bool started = false;
  for (int n = 0; n < kMaxSkippedLines; ++n) {
    if (src.ReadLine(line, kShortLineSize, kLineTimeoutMs) != LinkResult::Ok) return false;
    const bool ivc = line.rfind("ivc", 0) == 0;
    if (!ivc) {
      if (started) return true;
      continue;
    }
    started = true;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    const std::string key = line.substr(space + 1);
    const std::size_t eq = line.find('=', space + 1);
    if (eq == std::string::npos) continue;
    const std::string value = line.substr(eq + 1);
    auto startsNoCase = [](const std::string& text, const char* word) {
      for (std::size_t i = 0; word[i] != 0; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
      return true;
    };
    if (startsNoCase(key, "mapping")) mappingOn = startsNoCase(value, "on") ? 1 : 0;
  }
  return false;
}

bool ReadCycleReply(ListingSource& src, uint8_t& unitCount) {
  std::string line;
  for (int n = 0; n < kMaxSkippedLines; ++n) {
    if (src.ReadLine(line, kShortLineSize, kLineTimeoutMs) != LinkResult::Ok) return false;
    const std::size_t at = line.find("cycle=");
    if (at == std::string::npos) continue;
    unitCount = static_cast<uint8_t>(std::strtol(line.c_str() + at + 6, nullptr, 10) & 0xFF);
    return true;
  }
  return false;
}

TwoWireMonitorData::TwoWireMonitorData(TwoWireHostInfo host) : host_(std::move(host)) {}

bool TwoWireMonitorData::CaptureShown() const { return VersionAtLeast(host_.version, "v1.34"); }

bool TwoWireMonitorData::Present(int rtu) const {
  return rtu >= 0 && rtu < kTwoWireUnits && units[static_cast<std::size_t>(rtu)].online != 0;
}

bool TwoWireMonitorData::TakeChange() {
  const bool c = listChanged != 0;
  listChanged = 0;
  return c;
}

int TwoWireMonitorData::ReadList(int list) {
  if (commsFailed) return 1;
  if (!devicelink::CommsIsConnected()) return Fail(*this);
  LinkSession link;
  if (link.Send(list == 0 ? "w2s list" : "w2s di list") != LinkResult::Ok) return Fail(*this);
  LinkListing src(link);
  return ReadListReply(src, list, *this);
}

std::unique_ptr<TwoWireMonitorData> TwoWireMonitorData::Load(const TwoWireHostInfo& host, MonitorProgress* progress) {
  if (devicelink::CommsCheckConnected() != 0) return nullptr;
  auto d = std::make_unique<TwoWireMonitorData>(host);
  const bool captures = d->CaptureShown();
  if (progress) progress->Start("Loading", "Loading Monitor data", captures ? 4 : 3);
  auto step = [progress] {
    if (progress) progress->Step();
  };
  {
    LinkSession link;
    (void)link.Send("w2s dbg = 0");
    if (VersionAtLeast(host.version, "v1.46") && link.Send("show cfg") == LinkResult::Ok) {
      LinkListing src(link);
      if (!ReadCycleReply(src, d->unitCount)) d->commsFailed = 1;
    }
    (void)link.Flush();
  }
  d->ReadList(0);
  step();
  d->ReadList(1);
  step();
  {
    const std::tm now = platform::LocalTimeNow();
    DropTable& t = Drops();
    std::lock_guard<std::mutex> hold(t.lock);
    const bool newDay = now.tm_year != t.year || now.tm_mon != t.month || now.tm_mday != t.day;
    for (int id = 0; id < d->UnitsShown(); ++id) {
      int& count = t.counts[static_cast<std::size_t>(id)];
      if (newDay) count = 0;
      TwoWireUnitState& u = d->units[static_cast<std::size_t>(id)];
      u.dropsToday = count;
      u.inputChanges = {0, 0};
      u.outputOn = {0, 0};
      u.changed = 1;
      u.mapped = 0;
      u.captured = 0;
      u.neverSeen = 1;
    }
    t.year = now.tm_year;
    t.month = now.tm_mon;
    t.day = now.tm_mday;
  }
  if (captures) {
    d->ReadCaptureFlags();
    step();
  }
  d->ReadMappedUnits();
  step();
  d->listChanged = 1;
  d->missThreshold = 1;
  if (progress) progress->Finish();
  return d;
}

bool TwoWireMonitorData::ReadCaptureFlags() {
  if (!devicelink::CommsIsConnected()) return true;
  LinkSession link;
  if (link.Send("show capture") != LinkResult::Ok) return true;
  if (devicelink::LinkLinkType() != devicelink::DeviceType::TwoWireHost || !CaptureShown()) return false;
  LinkListing src(link);
  return ReadCaptureReply(src, *this);
}

bool TwoWireMonitorData::CaptureUnits() {
  if (!CaptureShown()) return false;
  if (!devicelink::CommsIsConnected()) return true;
  {
    LinkSession link;
    // The poller's last exchange may have ended on a time-out with its
    // answer still coming: that "ok" is not this command's.
    static_cast<void>(link.Flush());
    if (link.Send("w2s capture") != LinkResult::Ok) return true;
    std::string line;
    for (int n = 0;; ++n) {
      if (n >= kMaxSkippedLines || link.ReadLine(line, kShortLineSize, kLineTimeoutMs) != LinkResult::Ok) return true;
      if (line.rfind("ok", 0) == 0) break;
    }
  }
  return ReadCaptureFlags();
}

}  // namespace monitor
