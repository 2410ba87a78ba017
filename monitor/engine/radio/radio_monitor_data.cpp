// What the radio unit monitor knows of one radio, and the readers of each
// reply (radio_monitor_data.h). Unit ids and route slots outside the tables
// of 256 are refused and a group stops at 256 entries. The route tree, the
// "Cards" and "Ins && Outs" rows and the DO "Information" texts are built
// here for the dialog.
#include "monitor/engine/radio/radio_monitor_data.h"

#include <algorithm>
#include <cctype>

#include "devicelink/unit/unit_version.h"
#include "monitor/engine/common/line_fields.h"

namespace monitor {

using devicelink::LinkResult;

namespace {

// Per-line read timeouts passed to ReadLine, in milliseconds.
constexpr uint32_t kCardLineMs = 3500;
constexpr uint32_t kListLineMs = 1500;
// First-generation radios get this longer per-line wait for the allowed units list.
constexpr uint32_t kFirstGenerationUnitsMs = 12000;
// The maximum line size passed to every ReadLine.
constexpr int kLineSize = 200;
// A unit that keeps answering "Waiting for RTC" is given up on after this.
constexpr int kMostUnitPasses = 30;

// Listed models give a code. An unlisted value in range gives 0. Every entry is made of decimal
// digits only, which CardModelCode relies on.
constexpr int kKnownModels[] = {0x742, 0x753, 0x764, 0x776, 0x758, 0x782, 0x785, 0x770, 0x771,
                                0x778, 0x779, 0x791, 0x792, 0x794, 0x826, 0x769, 0x815, 0x848};

// Ids from 0 to kRadioTableSize − 1 index the per-unit tables.
bool ValidId(long id) { return id >= 0 && id < kRadioTableSize; }

}  // namespace

// Called at the start of each pass, so a retried listing starts from empty.
void RadioMonitorData::ClearAllowedUnits() {
  for (auto& esn : allowedEsn) esn.clear();
  allowedOrder.clear();
  allowedCount = 0;
}

// kRadioFree in both tables marks a unit as not routed; Routed tests only routeSlot.
void RadioMonitorData::ClearRoute() {
  routeSlot.fill(kRadioFree);
  routeParent.fill(kRadioFree);
}

void RadioMonitorData::ClearReadings() {
  temperature = rssi = battery = statusByte = 0;
  temperatureKnown = false;
  // Stays −1 until a "Temperature:" line carries a state, which then sets it to 0 or 1.
  lineState = -1;
  batteryText.clear();
  rssiText.clear();
  temperatureText.clear();
  for (auto& g : groups) g.clear();
}

// The first three characters are read as hex and must be 0x200 up to 0x999, or the result is −1.
// For a listed model, the same digits are read as decimal, so "742…" gives 742.
int CardModelCode(const std::string& esn) {
  if (esn.size() < 3) return -1;
  const std::optional<unsigned> hex = HexAt(esn, 0, 3);
  if (!hex || *hex < 0x200 || *hex >= 0x99A) return -1;
  const int model = static_cast<int>(*hex);
  if (std::find(std::begin(kKnownModels), std::end(kKnownModels), model) == std::end(kKnownModels)) return 0;
  return (esn[0] - '0') * 100 + (esn[1] - '0') * 10 + (esn[2] - '0');
}

LinkResult ReadCardReply(ListingSource& lines, int slot, RadioMonitorData& data) {
  // A slot out of range returns TimedOut without reading.
  if (slot < 0 || slot >= kRadioCardSlots) return LinkResult::TimedOut;
  std::string line;
  for (;;) {
    const LinkResult r = lines.ReadLine(line, kLineSize, kCardLineMs);
    // Lost is kept, and every other failure, Aborted included, becomes TimedOut.
    if (r != LinkResult::Ok) return r == LinkResult::Lost ? r : LinkResult::TimedOut;
    const std::size_t absent = Find(line, "not present");
    // The number starting three characters before "not present" must equal the slot. That slot is
    // then cleared to code 0 and an empty ESN.
    if (absent != kNoPos && absent >= 3 && NumberAt(line, absent - 3) == slot) {
      data.cardCodes[static_cast<std::size_t>(slot)] = 0;
      data.cardEsn[static_cast<std::size_t>(slot)].clear();
      return LinkResult::Ok;
    }
    const std::size_t mark = Find(line, "ESN #");
    // Lines without "ESN #" followed by the slot's digits are skipped.
    if (mark == kNoPos || !At(line, std::to_string(slot), mark + 5)) continue;
    const std::size_t eq = Find(line, " = ", mark);
    if (eq == kNoPos) return LinkResult::TimedOut;
    // Up to 16 characters after " = "; substr stops at the line's end.
    std::string esn = line.substr(eq + 3, 16);
    const int code = CardModelCode(esn);
    // An invalid model code fails the reply and leaves the slot's old values in place.
    if (code < 0) return LinkResult::TimedOut;
    data.cardEsn[static_cast<std::size_t>(slot)] = std::move(esn);
    data.cardCodes[static_cast<std::size_t>(slot)] = code;
    return LinkResult::Ok;
  }
}

namespace {

// The id is removed first, so re-reading it never duplicates it in the order. The count rises only
// when no other listed id already holds the ESN. Insertion goes before the first ESN that sorts
// lower, so the order stays descending: inserting "C" into "B","A" puts it first.
void LinkAllowedUnit(RadioMonitorData& data, uint8_t id, const std::string& esn) {
  auto& order = data.allowedOrder;
  order.erase(std::remove(order.begin(), order.end(), id), order.end());
  const bool known = std::any_of(order.begin(), order.end(), [&](uint8_t other) { return data.allowedEsn[other] == esn; });
  data.allowedEsn[id] = esn;
  if (!known) ++data.allowedCount;
  auto at = std::find_if(order.begin(), order.end(), [&](uint8_t other) { return data.allowedEsn[other] < esn; });
  order.insert(at, id);
}

}  // namespace

// Each pass clears the list and rereads it. Each "Waiting for RTC" adds 5 passes, up to 30 in all.
// A clean end or a timeout on a later-generation radio returns Ok with whatever was read. Only
// failed passes on every try give TimedOut.
LinkResult ReadAllowedUnits(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data,
                            const std::function<void(bool first)>& entry) {
  const bool firstGeneration = kind.IsFirstGeneration();
  const bool skipsEcho = kind.linkType == devicelink::DeviceType::Radio;
  const uint32_t timeout = firstGeneration ? kFirstGenerationUnitsMs : kListLineMs;
  int passes = 5;
  std::string line;
  for (int pass = 0; pass < passes && pass < kMostUnitPasses; ++pass) {
    data.ClearAllowedUnits();
    bool failed = false;
    bool first = true;
    for (;;) {
      const LinkResult r = lines.ReadLine(line, kLineSize, timeout);
      // Lost and Aborted end the read at once, with no retry.
      if (r == LinkResult::Lost || r == LinkResult::Aborted) return r;
      if (r != LinkResult::Ok) {
        // Only first-generation radios retry after a timeout. Others keep what was read and return
        // Ok.
        failed = firstGeneration;
        break;
      }
      if (Has(line, "Waiting for RTC")) {
        passes += 5;
        failed = true;
        break;
      }
      if (Has(line, "Ok")) break;
      if (skipsEcho && Has(line, "Command:")) continue;
      if (skipsEcho && Has(line, "Total Units")) break;
      const std::size_t colon = Find(line, ":");
      if (colon == kNoPos) continue;
      // The id is the number at the line start, and the ESN is 16 characters starting two after
      // the colon. Ids outside the table are skipped.
      const std::optional<long> id = NumberAt(line, 0);
      if (!id || !ValidId(*id)) continue;
      const std::optional<std::string> esn = TextAt(line, colon + 2, 16);
      if (!esn) continue;
      LinkAllowedUnit(data, static_cast<uint8_t>(*id), *esn);
      // true marks the first unit of a pass, after the list was cleared.
      if (entry) entry(first);
      first = false;
    }
    if (!failed) return LinkResult::Ok;
  }
  return LinkResult::TimedOut;
}

// Each line covers eight consecutive slots. It carries a hex row number equal to the next slot, a
// "<", then 'M' for the base, a hex parent slot or '?', and after a colon eight 2-digit hex ids
// three characters apart. The lines must cover exactly kRadioTableSize slots, or Refused is
// returned. A second pass turns each parent slot into the unit id holding that slot.
LinkResult ReadRouteTable(ListingSource& lines, RadioMonitorData& data, const std::function<void()>& row) {
  data.ClearRoute();
  // Parent slot of each unit id while reading: -1 the base.
  std::array<int, kRadioTableSize> parentSlot{};
  std::array<int, kRadioTableSize> slotOwner{};
  slotOwner.fill(-1);
  int nextSlot = 0;
  bool failed = false;
  std::string line;
  for (;;) {
    const LinkResult r = lines.ReadLine(line, kLineSize, kListLineMs);
    // A read error clears whatever was filled in so far.
    if (r != LinkResult::Ok) {
      data.ClearRoute();
      return r == LinkResult::Lost || r == LinkResult::Aborted ? r : LinkResult::TimedOut;
    }
    if (Has(line, "Ok")) break;
    if (Has(line, "Command:")) continue;
    if (Has(line, "Total Routes")) break;
    const std::size_t lt = Find(line, "<");
    // After a bad line, the rest is still read up to its end marker but ignored, so the listing is
    // consumed.
    if (lt == kNoPos || failed) continue;
    if (row) row();
    const std::optional<unsigned> rowNumber = HexAt(line, 0, 2);
    if (!rowNumber || static_cast<int>(*rowNumber) != nextSlot || nextSlot >= kRadioTableSize) {
      failed = true;
      continue;
    }
    const std::size_t at = At(line, "< ", lt) ? lt + 2 : lt + 1;
    if (at >= line.size()) {
      failed = true;
      continue;
    }
    int parent;
    if (line[at] == '?') {
      // A '?' row skips its eight slots, leaving them without owners.
      nextSlot += 8;
      continue;
    }
    if (line[at] == 'M') {
      parent = -1;
    } else {
      const std::optional<unsigned> p = HexAt(line, at, 2);
      if (!p) {
        failed = true;
        continue;
      }
      parent = static_cast<int>(*p);
    }
    const std::size_t colon = Find(line, ":", at);
    std::size_t pos = colon == kNoPos ? kNoPos : colon + 1;
    while (pos != kNoPos && pos < line.size() && line[pos] == ' ') ++pos;
    // nextSlot advances for free ids too, so slot positions stay aligned with the row number.
    for (int i = 0; i < 8; ++i, ++nextSlot, pos += 3) {
      const std::optional<unsigned> id = pos == kNoPos ? std::nullopt : HexAt(line, pos, 2);
      if (!id) {
        failed = true;
        break;
      }
      // kRadioFree marks an empty slot.
      if (*id == kRadioFree) continue;
      data.routeSlot[*id] = static_cast<uint8_t>(nextSlot);
      parentSlot[*id] = parent;
      slotOwner[static_cast<std::size_t>(nextSlot)] = static_cast<int>(*id);
    }
  }
  if (failed || nextSlot != kRadioTableSize) {
    data.ClearRoute();
    return LinkResult::Refused;
  }
  for (int id = 0; id < kRadioTableSize; ++id) {
    if (data.routeSlot[static_cast<std::size_t>(id)] == kRadioFree) continue;
    const int slot = parentSlot[static_cast<std::size_t>(id)];
    if (slot < 0) {
      // Parent −1 ('M') becomes the base marker.
      data.routeParent[static_cast<std::size_t>(id)] = kRadioBaseParent;
      continue;
    }
    const int owner = slotOwner[static_cast<std::size_t>(slot)];
    // A parent slot with no unit in it makes the whole table invalid.
    if (owner < 0) {
      data.ClearRoute();
      return LinkResult::Refused;
    }
    data.routeParent[static_cast<std::size_t>(id)] = static_cast<uint8_t>(owner);
  }
  return LinkResult::Ok;
}

// Lines are skipped until one holds a number after "ycle ="; only a read error ends the loop
// otherwise.
LinkResult ReadCycle(ListingSource& lines, RadioMonitorData& data) {
  std::string line;
  for (;;) {
    const LinkResult r = lines.ReadLine(line, kLineSize, kListLineMs);
    if (r != LinkResult::Ok) return r == LinkResult::Lost || r == LinkResult::Aborted ? r : LinkResult::TimedOut;
    if (const std::optional<long> n = NumberAfter(line, "ycle =")) {
      data.cycle = static_cast<int>(*n);
      return LinkResult::Ok;
    }
  }
}

namespace {

// One I/O line of its group; false when it is not one or a field is missing.
bool ParseIoLine(const std::string& line, RadioIoGroup group, RadioIoEntry& e) {
  // kKeys is indexed by the group. The card number follows the key, the io number follows the next
  // dot, the value follows "=", and a "(" must come after the "=". Io 0 or less is refused.
  static constexpr const char* kKeys[] = {"Din", "Dout", "Ain", "Aout"};
  const std::string key = kKeys[group];
  const std::size_t at = Find(line, key);
  if (at == kNoPos) return false;
  const std::optional<long> card = NumberAt(line, at + key.size());
  const std::size_t dot = Find(line, ".", at + key.size());
  const std::size_t eq = Find(line, "=", at);
  const std::size_t paren = eq == kNoPos ? kNoPos : Find(line, "(", eq);
  if (!card || dot == kNoPos || eq == kNoPos || paren == kNoPos) return false;
  const std::optional<long> io = NumberAt(line, dot + 1);
  const std::optional<long> value = NumberAt(line, eq + 1);
  if (!io || !value || *io <= 0) return false;
  e = RadioIoEntry{};
  e.card = static_cast<int>(*card);
  e.io = static_cast<int>(*io);
  if (group == kRadioDi) {
    // DI keeps only the value's low bit as state. The count follows the first dot after "=", and
    // the period follows "(".
    e.state = static_cast<int>(*value) & 1;
    const std::size_t dot2 = Find(line, ".", eq);
    const std::optional<long> count = dot2 == kNoPos ? std::nullopt : NumberAt(line, dot2 + 1);
    const std::optional<long> period = NumberAt(line, paren + 1);
    if (!count || !period) return false;
    e.count = static_cast<int>(*count);
    e.period = static_cast<int>(*period);
  } else if (group == kRadioDo) {
    e.state = static_cast<int>(*value);
    // DO reads four hex flag digits right after "(".
    const std::optional<unsigned> flags = HexAt(line, paren + 1, 4);
    if (!flags) return false;
    e.flags = static_cast<int>(*flags);
  } else {
    // Analog values double as the state. The count follows "(". The period follows a later dot and
    // is optional.
    e.value = static_cast<int>(*value);
    e.state = e.value;
    const std::optional<long> count = NumberAt(line, paren + 1);
    if (!count) return false;
    e.count = static_cast<int>(*count);
    const std::size_t dot2 = Find(line, ".", paren);
    if (const std::optional<long> rest = dot2 == kNoPos ? std::nullopt : NumberAt(line, dot2 + 1))
      e.period = static_cast<int>(*rest);
  }
  return true;
}

// Lost and Aborted pass through, and every other failure reads as TimedOut.
LinkResult ReadFailure(LinkResult r) {
  return r == LinkResult::Lost || r == LinkResult::Aborted ? r : LinkResult::TimedOut;
}

}  // namespace

LinkResult ReadIoReply(ListingSource& lines, RadioIoGroup group, RadioMonitorData& data) {
  std::vector<RadioIoEntry> entries;
  std::string line;
  for (;;) {
    const LinkResult r = lines.ReadLine(line, kLineSize, kListLineMs);
    if (r != LinkResult::Ok) return ReadFailure(r);
    // Any of these markers ends the reply. Lines that do not parse are skipped, and at most
    // kRadioTableSize entries are kept.
    if (Has(line, "Ok") || Has(line, "nvalid") || Has(line, "Unknown Command") || Has(line, "Total ")) break;
    RadioIoEntry e;
    if (entries.size() < static_cast<std::size_t>(kRadioTableSize) && ParseIoLine(line, group, e))
      entries.push_back(e);
  }
  // changed is only ever set here, never cleared, so a caller sees any difference since it last
  // cleared the flag.
  if (entries != data.groups[group]) data.changed = 1;
  data.groups[group] = std::move(entries);
  return LinkResult::Ok;
}

// Matching uses a lowercase copy, but batteryText is cut from the original line, from after "vbatt
// = " through the next 'v'. A whole part of 12 followed by ".5" before the v gives battery 125. At
// most 9 digits are kept so stoi stays in int range.
LinkResult ReadBattery(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data) {
  std::string line;
  for (;;) {
    const LinkResult r = lines.ReadLine(line, kLineSize, kListLineMs);
    if (r != LinkResult::Ok) return ReadFailure(r);
    if (Has(line, "Ok") || Has(line, "Unknown Command")) return LinkResult::Ok;
    std::string lower = line;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::size_t at = Find(lower, "vbatt = ");
    if (at == kNoPos) continue;
    const std::size_t from = at + 8;
    const std::size_t v = Find(lower, "v", from);
    if (v == kNoPos) continue;
    data.batteryText = line.substr(from, v + 1 - from);
    const std::optional<long> whole = NumberAt(lower, from);
    if (!whole) continue;
    std::string digits = std::to_string(*whole);
    const std::size_t dot = Find(lower, ".", from);
    if (dot != kNoPos && dot < v)
      for (std::size_t i = dot + 1; i < lower.size() && std::isdigit(static_cast<unsigned char>(lower[i])); ++i)
        if (digits.size() < 9) digits += lower[i];
    data.battery = std::stoi(digits);
    // First-generation radios keep reading until "Ok", so the last battery line wins. Others take
    // the status byte as two hex digits after the comma and return.
    if (kind.IsFirstGeneration()) continue;
    const std::size_t comma = Find(lower, ",", v);
    if (comma != kNoPos) {
      std::size_t p = comma + 1;
      while (p < lower.size() && lower[p] == ' ') ++p;
      if (const std::optional<unsigned> s = HexAt(lower, p, 2)) data.statusByte = static_cast<int>(*s);
    }
    return LinkResult::Ok;
  }
}

LinkResult ReadRssi(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data) {
  const char* key = kind.IsFirstGeneration() ? "RSSI =" : "RSSI:";
  std::string line;
  for (;;) {
    const LinkResult r = lines.ReadLine(line, kLineSize, kListLineMs);
    if (r != LinkResult::Ok) return ReadFailure(r);
    if (Has(line, "Ok")) return LinkResult::Ok;
    const std::size_t at = Find(line, key);
    if (at == kNoPos) continue;
    // The number is read six characters after the key's start for both keys. A reading of 0 gives
    // an empty text.
    const std::optional<long> value = NumberAt(line, at + 6);
    if (!value) continue;
    data.rssi = static_cast<int>(*value);
    data.rssiText = data.rssi == 0 ? "" : std::to_string(data.rssi);
    if (!kind.IsFirstGeneration()) return LinkResult::Ok;
  }
}

LinkResult ReadTemperature(ListingSource& lines, const RadioKind& kind, RadioMonitorData& data) {
  std::string line;
  for (;;) {
    const LinkResult r = lines.ReadLine(line, kLineSize, kListLineMs);
    if (r != LinkResult::Ok) return ReadFailure(r);
    if (Has(line, "Ok")) return LinkResult::Ok;
    const std::size_t t = Find(line, "Temperature:");
    if (t != kNoPos) {
      const std::optional<long> whole = NumberAt(line, t + 12);
      if (!whole) continue;
      const std::size_t dot = Find(line, ".", t + 12);
      char digit = '0';
      if (dot != kNoPos && dot + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[dot + 1])))
        digit = line[dot + 1];
      const long w = std::clamp(*whole, -100000L, 100000L);
      // Stored in tenths, with the digit taking the whole part's sign: whole −3 with digit 5 gives
      // −35 and the text "-3.5". The whole part is clamped first so the product fits.
      data.temperature = static_cast<int>(w * 10 + (w < 0 ? -(digit - '0') : digit - '0'));
      data.temperatureText = Format("%ld.%c", w, digit);
      data.temperatureKnown = true;
      // The line state is the number after the second "(" that follows a "[" and then a "{". Any
      // positive value gives 1, and otherwise 0.
      std::size_t p = Find(line, "[", t);
      p = p == kNoPos ? p : Find(line, "{", p);
      p = p == kNoPos ? p : Find(line, "(", p);
      p = p == kNoPos ? p : Find(line, "(", p + 1);
      if (p != kNoPos)
        if (const std::optional<long> state = NumberAt(line, p + 1)) data.lineState = *state > 0 ? 1 : 0;
      if (!kind.IsFirstGeneration()) return LinkResult::Ok;
      continue;
    }
    const std::size_t i = Find(line, "ITemp: ");
    if (i == kNoPos) continue;
    long v;
    if (kind.IsFirstGeneration()) {
      const std::size_t comma = Find(line, ",", i);
      const std::optional<long> n = comma == kNoPos ? std::nullopt : NumberAt(line, comma + 1);
      if (!n) continue;
      v = *n;
    } else {
      const std::optional<long> whole = NumberAt(line, i + 7);
      if (!whole) continue;
      const std::size_t dot = Find(line, ".", i + 7);
      const int digit = dot != kNoPos && dot + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[dot + 1]))
                            ? line[dot + 1] - '0'
                            : 0;
      v = std::clamp(*whole, -100000L, 100000L) * 10 + digit;
    }
    v = std::clamp(v, -1000000L, 1000000L);
    data.temperature = static_cast<int>(v);
    // v is in tenths, so v 235 gives (1235/10 − 100) = 23 and 1235 % 10 = 5, which prints as
    // "23.5".
    data.temperatureText = Format("%ld.%ld", (v + 1000) / 10 - 100, (v + 1000) % 10);
    data.temperatureKnown = true;
    if (!kind.IsFirstGeneration()) return LinkResult::Ok;
  }
}

// Checks run in priority order. On units at 2.22 or later, status bit 1 comes first. Then flag
// 0x40 is checked, then the two bits 0x300 indexing kOverride (0x200 gives "Over2"), then 0x80.
std::string DoInformation(int flags, int statusByte, const std::string& unitVersion) {
  const bool newer = !devicelink::VersionBelow(unitVersion, "2.22");
  if ((statusByte & 1) && newer) return "Faulty Cap";
  if (flags & 0x40) {
    if (!newer) return (flags & 0x80) ? "Faulty Cap" : "Faulty S/C";
    return (flags & 0x08) ? "Faulty O/C" : "Faulty S/C";
  }
  if (flags & 0x300) {
    static constexpr const char* kOverride[] = {"", "Override", "Over2", "Override"};
    return kOverride[(flags >> 8) & 3];
  }
  if (flags & 0x80) return "Unsure";
  return "";
}

std::string DiPeriodText(int ticks) {
  // Negative ticks become huge when cast to unsigned, so they also fall past the limit and give an
  // empty text, which IoRows shows as "Idle". Otherwise the value is ticks × 1000 / 2048 in 64
  // bits: 2048 gives "1000" and 1024 gives "500".
  if (static_cast<unsigned>(ticks) > 0xFFFFFEu) return "";
  return Format("%lu", static_cast<unsigned long>(static_cast<uint64_t>(static_cast<unsigned>(ticks)) * 1000 / 2048));
}

namespace {

bool Routed(const RadioMonitorData& d, int id) { return d.routeSlot[static_cast<std::size_t>(id)] != kRadioFree; }

// Takes each unplaced routed unit whose parent is this node. Units without an allowed ESN are
// listed in unallowed and not descended into. Leaves are sorted by text and placed before
// branches, which keep id order.
void AddChildren(const RadioMonitorData& d, RouteTreeNode& node, int parent, std::vector<bool>& placed,
                 std::vector<std::string>* unallowed) {
  std::vector<RouteTreeNode> leaves, branches;
  for (int id = 0; id < kRadioTableSize; ++id) {
    if (id == parent || placed[static_cast<std::size_t>(id)] || !Routed(d, id) ||
        d.routeParent[static_cast<std::size_t>(id)] != parent)
      continue;
    // The unit is marked before recursing, so a loop of parents cannot recurse forever.
    placed[static_cast<std::size_t>(id)] = true;
    if (d.allowedEsn[static_cast<std::size_t>(id)].empty()) {
      if (unallowed) unallowed->push_back(Format("[*Route unallowed unit %X]", id));
      continue;
    }
    RouteTreeNode child{"Unit " + d.allowedEsn[static_cast<std::size_t>(id)], id, {}};
    AddChildren(d, child, id, placed, unallowed);
    (child.children.empty() ? leaves : branches).push_back(std::move(child));
  }
  std::sort(leaves.begin(), leaves.end(), [](const RouteTreeNode& a, const RouteTreeNode& b) { return a.text < b.text; });
  for (auto& n : leaves) node.children.push_back(std::move(n));
  for (auto& n : branches) node.children.push_back(std::move(n));
}

}  // namespace

// The base's children are the units whose parent is the base marker. A final "Not routed" node
// holds the allowed units without a route slot, in allowedOrder's descending ESN order.
RouteTreeNode BuildRouteTree(const RadioMonitorData& data, std::vector<std::string>* unallowed) {
  RouteTreeNode root{Format("Base  (cycle = %d)", data.cycle), kRadioBaseParent, {}};
  // Each unit is placed once, so a table whose parents form a loop still ends.
  std::vector<bool> placed(kRadioTableSize, false);
  AddChildren(data, root, kRadioBaseParent, placed, unallowed);
  RouteTreeNode notRouted{"Not routed", -1, {}};
  for (uint8_t id : data.allowedOrder)
    if (!placed[id] && !data.allowedEsn[id].empty() && !Routed(data, id))
      notRouted.children.push_back({"Unit " + data.allowedEsn[id], id, {}});
  root.children.push_back(std::move(notRouted));
  return root;
}

std::vector<RadioListRow> CardRows(const RadioMonitorData& data) {
  std::vector<RadioListRow> rows;
  for (int slot = 0; slot < kRadioCardSlots; ++slot) {
    const int code = data.cardCodes[static_cast<std::size_t>(slot)];
    // Only codes 200 to 999 make rows, so empty slots and unlisted models (0) are left out.
    if (code < 200 || code > 999) continue;
    rows.push_back({{std::to_string(slot), std::to_string(code), data.cardEsn[static_cast<std::size_t>(slot)]}, -1, -1});
  }
  return rows;
}

std::vector<RadioListRow> IoRows(const RadioMonitorData& data, const std::string& unitVersion) {
  static constexpr const char* kNames[] = {"DI", "DO", "AI", "AO"};
  std::vector<int> order = {kRadioDi, kRadioDo, kRadioAi, kRadioAo};
  // A card with code 848 in slot 1 reverses the group order, putting AO first and DI last.
  if (data.cardCodes[1] == 848) std::reverse(order.begin(), order.end());
  std::vector<RadioListRow> rows;
  for (int g : order) {
    int n = 0;
    const auto& group = data.groups[static_cast<std::size_t>(g)];
    for (std::size_t i = 0; i < group.size(); ++i) {
      const RadioIoEntry& e = group[i];
      // Entries on a card with code 771 are skipped and take no row number.
      if (e.card >= 0 && e.card < kRadioCardSlots && data.cardCodes[static_cast<std::size_t>(e.card)] == 771) continue;
      // Names count per group, as in DI1 and DI2. The row keeps its group and its index in that
      // group.
      RadioListRow row{{Format("%s%d", kNames[g], ++n), Format("%d.%d", e.card, e.io), "", "", "", ""}, g,
                       static_cast<int>(i)};
      if (g == kRadioDi) {
        row.cells[2] = std::to_string(e.state);
        row.cells[3] = std::to_string(e.count);
        const std::string period = DiPeriodText(e.period);
        if (period.empty()) row.cells[5] = "Idle";
        else row.cells[4] = period;
      } else if (g == kRadioDo) {
        row.cells[2] = std::to_string(e.state);
        row.cells[5] = DoInformation(e.flags, data.statusByte, unitVersion);
      } else {
        row.cells[2] = std::to_string(e.value);
        row.cells[3] = std::to_string(e.count);
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

}  // namespace monitor
