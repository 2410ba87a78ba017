// The DCP engine's unit values: the value lines of the listings folded into
// the status records of the captured tree and the unit images of the loaded
// system, the recent-contacts text their changes go to, and the controller
// statistics.
#include <cstdlib>

#include "devicelink/shared/problem_table.h"
#include "devicelink/link/reply_scanner.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/dcp/dcp_value_lines.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"
#include "sysdef/model/system_compiler.h"

namespace monitor {

using sysdef::UnitNode;

namespace {

constexpr uint32_t kIoPresent = sysdef::kNodeLive;
// Set in an I/O entry's tree flags when a digital input's line leaves its state, count and rate
// all unknown.
constexpr uint32_t kIoValueUnknown = 0x2;
// The recent-contacts list keeps only its newest kRecentLines lines.
constexpr std::size_t kRecentLines = 11;
// A contact line equal to the last one is dropped when it comes less than this many seconds after
// the previous match.
constexpr std::time_t kRecentRepeat = 5;
// A reading's time moves only when it moved this much.
constexpr int32_t kReadingSlack = 8;
// Statistics are compared only across at least this many seconds.
constexpr std::time_t kStatisticsGap = 21;

// A contact code indexes this table, so LogRecentContact refuses codes outside 0..9.
const char* const kContactWords[] = {"???", " ", "Di", "Do", "Rss", "Tmp", "Bat", "Inf", "Hib", "BAD"};

struct ImageValue {
  const char* name;
  uint32_t value;
};

// Writes the values into the I/O's parameters of the unit's image in the
// loaded system, in order, up to the first the image does not have.
void WriteImage(sysdef::SystemCompiler* model, const UnitNode& unit, int card, int io,
                std::initializer_list<ImageValue> values) {
  if (!model || card < 0 || card >= static_cast<int>(sysdef::kCardSlots)) return;
  sysdef::UnitRecord* record = model->FindUnitByEsn(unit.esn);
  if (!record) return;
  const sysdef::CardSlot& slot = record->cards[static_cast<std::size_t>(card)];
  // Only card kinds 2..19 are written. The I/O's entry is found at the slot's `firstIo` plus `io`
  // in the record's flat `ioEntries`. Because writing stops at the first parameter that fails, the
  // order of `values` decides which parameters get written.
  if (slot.cardKind < 2 || slot.cardKind > 19 || io < 0 || io >= slot.ioCount) return;
  const std::size_t at = static_cast<std::size_t>(slot.firstIo) + static_cast<std::size_t>(io);
  if (at >= record->ioEntries.size()) return;
  for (const ImageValue& v : values)
    if (!model->SetParamByName(record, &record->ioEntries[at], v.name, v.value)) break;
}

}  // namespace

// Only the captured view's tree item is looked up; a unit with no item there (0), or no record for
// it, has no status.
UnitStatus* DcpMonitorEngine::StatusOf(const UnitNode& unit) {
  const TreeItem item = unit.items[kCapturedView];
  if (item == 0) return nullptr;
  const auto at = records_[kCapturedView].find(item);
  return at == records_[kCapturedView].end() ? nullptr : at->second->unit.get();
}

// `index` selects the reader for the line. The RSSI, temperature, battery and diagnostics branches
// need a status record. The arec branch sets arecSeen even without one, and the input and output
// branches update the unit's tree entries either way.
void DcpMonitorEngine::ReadValueLine(int index, const std::string& line, UnitNode& unit, std::time_t start) {
  // A unit command changes these same words from the window's thread.
  std::lock_guard<std::mutex> model(modelLock);
  UnitStatus* status = StatusOf(unit);
  // `start` is when the listing began, so the reading time is start minus the line's age.
  // `latestTime` always takes the new time, but `readingTime` moves only when it was 0 or differs
  // by at least kReadingSlack. For example, with start 1000, age 12 and a stored 985, t is 988,
  // which is only 3 away, so `readingTime` stays 985.
  auto age = [&] {
    const std::optional<Age> a = ReadAge(line);
    if (!status || !a) return;
    if (a->invalid) {
      status->readingTime = status->latestTime = 0;
      return;
    }
    const int32_t t = static_cast<int32_t>(start - a->seconds);
    status->latestTime = t;
    if (status->readingTime == 0 || std::abs(static_cast<long>(t) - status->readingTime) >= kReadingSlack)
      status->readingTime = t;
  };
  switch (index) {
    case kDcpRssi:
      if (const std::optional<RssiPair> r = ReadRssi(line); r && status) {
        // The contact is logged before the fields are overwritten, since the test compares the new
        // values with the stored ones.
        if (r->rssi != status->rssi1 || r->remote != status->rssi2) LogRecentContact(unit.esnText, kContactRssi);
        status->rssi1 = r->rssi;
        status->rssi2 = r->remote;
        age();
      }
      break;
    case kDcpTemp:
      if (const std::optional<uint8_t> t = ReadTemperature(line); t && status) {
        if (*t != status->temperature) LogRecentContact(unit.esnText, kContactTemp);
        status->temperature = *t;
        age();
      }
      break;
    case kDcpVbatt:
      if (const std::optional<Battery> b = ReadBattery(line); b && status) {
        if (b->voltage != status->voltage) LogRecentContact(unit.esnText, kContactBattery);
        status->voltage = b->voltage;
        status->batteryState = b->state;
        age();
      }
      break;
    case kDcpDiag:
      if (const std::optional<Diagnostics> d = ReadDiagnostics(line); d && status) {
        if (d->transmitLevel != status->transmitLevel || d->receiveLevel != status->receiveLevel ||
            d->latency != status->latency)
          LogRecentContact(unit.esnText, kContactInfo);
        status->transmitLevel = d->transmitLevel;
        status->receiveLevel = d->receiveLevel;
        status->latency = d->latency;
      }
      break;
    case kDcpArecs:
      if (const std::optional<uint8_t> n = ReadArecCount(line)) {
        if (status) status->arecCount = *n;
        if (*n != 0) arecSeen = 1;
      }
      break;
    case kDcpDi:
      if (const std::optional<DigitalInput> di = ReadDigitalInput(line)) {
        sysdef::CardNode* card = unit.FindCard(di->card);
        bool add = false;
        // The line's 1-based I/O number becomes a 0-based index. An entry that is not kind 0 (an
        // input) is left alone.
        const int at = card ? card->FindOrAddIo(di->io - 1, 0, add) : -1;
        if (at < 0 || card->Io(at).kind != 0) break;
        sysdef::TreeIoEntry& entry = card->Io(at);
        entry.flags |= kIoPresent;
        IoStatus& s = IoStatusOf(entry);
        // The flags are copied whole, so bits cleared by an earlier line come back when this line
        // leaves them unknown.
        s.flags = di->flags;
        if (di->haveCount) entry.flags &= ~kIoValueUnknown;
        if (!di->countUnknown) {
          if (di->count != s.count) LogRecentContact(unit.esnText, kContactDi);
          s.count = di->count;
        }
        // A period read from the line is used as given; otherwise it is derived from the rate and
        // the count just stored.
        if (di->haveRate) s.period = di->periodGiven ? di->period : PeriodOfRate(di->rate, s.count);
        // With all three unknown, the entry is marked unknown and the image is not written.
        if (s.flags == (kDiStateUnknown | kDiCountUnknown | kDiRateUnknown)) {
          entry.flags |= kIoValueUnknown;
          break;
        }
        WriteImage(model_, unit, di->card, di->io - 1,
                   {{"period", static_cast<uint32_t>(s.period)}, {"count", static_cast<uint32_t>(s.count)},
                    {"value", static_cast<uint32_t>(di->value)}});
      }
      break;
    case kDcpDo:
      if (const std::optional<DigitalOutput> d = ReadDigitalOutput(line)) {
        sysdef::CardNode* card = unit.FindCard(d->card);
        bool add = true;
        const int at = card ? card->FindOrAddIo(d->io - 1, 1, add) : -1;
        if (at < 0 || card->Io(at).kind != 1) break;
        sysdef::TreeIoEntry& entry = card->Io(at);
        entry.flags |= kIoPresent;
        if (!d->haveWord) break;
        IoStatus& s = IoStatusOf(entry);
        if (d->word != s.outputWord) LogRecentContact(unit.esnText, kContactDo);
        s.outputWord = d->word;
        WriteImage(model_, unit, d->card, d->io - 1,
                   {{"desired", (d->word & 2u) ? 1u : 0u}, {"actual", d->word & 1u}, {"flags", d->word}});
      }
      break;
    default:
      break;
  }
}

// The clock is read before the lock is taken. Each match with the last line moves the stored time,
// so a line repeated less than kRecentRepeat seconds apart adds no entries. recentContactsChanged
// is raised for whoever shows the list.
void DcpMonitorEngine::LogRecentContact(const std::string& esn, int code) {
  if (code < 0 || code > 9) return;
  const std::string line = esn + " " + kContactWords[code];
  const std::time_t now = platform::GetClock().Now();
  std::lock_guard<std::mutex> hold(recentLock_);
  if (line == recentLast_) {
    const std::time_t previous = recentLastTime_;
    recentLastTime_ = now;
    if (now - previous < kRecentRepeat) return;
  } else {
    recentLast_ = line;
  }
  recentLines_.push_back(line);
  while (recentLines_.size() > kRecentLines) recentLines_.pop_front();
  recentContactsChanged = 1;
}

// Joins the lines oldest first, one per line, with no trailing newline, under the same lock as the
// writer.
std::string DcpMonitorEngine::RecentContacts() const {
  std::lock_guard<std::mutex> hold(recentLock_);
  std::string text;
  for (const std::string& l : recentLines_) {
    if (!text.empty()) text += '\n';
    text += l;
  }
  return text;
}

// Any counter that went down returns nothing, so no problem is stored for that pair. Bit i of m
// marks counter i as risen. Tracing only counter 1 rising: m = 2, then r = 1, then 0x10 is added,
// which gives 0x11. With counters 0 and 2 rising, m = 5 and r = 0.
std::optional<uint16_t> StatisticsProblem(const DcpStatistics& previous, const DcpStatistics& current) {
  unsigned m = 0;
  for (std::size_t i = 0; i < current.counters.size(); ++i) {
    if (current.counters[i] < previous.counters[i]) return std::nullopt;
    if (current.counters[i] > previous.counters[i]) m |= 1u << i;
  }
  unsigned r;
  if ((m & 0xC) == 0) {
    r = (m & 0x30) ? 2 : 1;
  } else {
    r = (m & 0x30) ? 4 : 0;
    if ((m & 3) == 0) r += 8;
  }
  if (m & 2) r |= (m & 1) ? 0x20 : 0x10;
  return static_cast<uint16_t>(r);
}

bool DcpMonitorEngine::ReadStatisticsLine(const std::string& line) {
  const std::size_t at = Find(line, "Stats:");
  // Reads the six counters after "Stats:", or from the whole line when that word is absent. Any
  // scan failure rejects the line.
  const std::string text = at == kNoPos ? line : line.substr(at + 6);
  DcpStatistics current;
  auto& c = current.counters;
  if (devicelink::ScanReply(text, "DDDDDD", nullptr, {&c[0], &c[1], &c[2], &c[3], &c[4], &c[5]}) != 0) return false;
  const std::optional<long> secs = NumberAfter(line, "secs =");
  // When the line gives no "secs =", the clock's current time stands in as the reading time.
  current.seconds = secs && *secs >= 0 ? static_cast<std::time_t>(*secs) : platform::GetClock().Now();
  statistics = current;
  // `statistics` always takes the new reading, and the first reading only sets the baseline. After
  // that, the baseline moves only when a comparison is made, so each comparison spans at least
  // kStatisticsGap seconds.
  if (firstStatistics) {
    firstStatistics = 0;
    previousStatistics = current;
    return true;
  }
  if (current.seconds - previousStatistics.seconds < kStatisticsGap) return true;
  if (const std::optional<uint16_t> r = StatisticsProblem(previousStatistics, current)) devicelink::ProblemStore(3, *r);
  previousStatistics = current;
  return true;
}

}  // namespace monitor
