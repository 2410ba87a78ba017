// The cells of the v1 monitor's summary and detail lists and the order of
// sorted rows (monitor_cells.h).
#include "monitor/v1/monitor_cells.h"

#include <cstdio>
#include <cstdlib>

#include "devicelink/unit/unit_version.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/v1/node_fields.h"
#include "platform/clock.h"

namespace monitor {

using sysdef::kNodeCaptured;
using sysdef::kNodeLive;

// Each tab's column list must match, in count and order, the cells DetailRows builds for that tab.
// For example, there are 18 unit columns for the 18 cells of UnitRow and 6 for each I/O row.
// Unknown tabs get an empty list; statics keep the returned references valid.
const std::vector<ColumnSpec>& TabColumns(int tab) {
  static const std::vector<ColumnSpec> kNetworks = {
      {"Net", "255", true, false}, {"Route", "Network 255", false, false}, {"Present", "Present", false, false},
      {"Extra", "Extra", false, false}, {"Type", "Local", false, false}};
  static const std::vector<ColumnSpec> kUnits = {
      {"Unit", "8888888888888888", false, false}, {"Net", "255", true, false},
      {"Present", "Present", false, false}, {"Extra", "Extra", false, false},
      {"Routed", "Missing", false, false}, {"State", "In Discovery", false, false},
      {"Progress", "Progress", true, false}, {"SAF Parent", "8888888888888888", false, false},
      {"Parent", "Present", false, false}, {"RSSI", "RSSI", true, false}, {"rRSSI", "rRSSI", true, false},
      {"Vbatt", "18.888V", true, false}, {"Batt", "Warn", false, false}, {"Temperature", "Temperature", true, false},
      {"Time of Data", "29/12/99 23:59:59", false, false}, {"Type", "Rem ", false, false},
      {"FW", "8.88", true, false}, {"Drops", "Drops", true, true}};
  static const std::vector<ColumnSpec> kDigIns = {
      {"Address", "8:8888888888888888:8.8", false, false}, {"Present", "Present", false, false},
      {"Extra", "Extra", false, false}, {"Mapped", "Mapped", false, false}, {"State", "State", false, false},
      {"Count", "Count", true, true}};
  static const std::vector<ColumnSpec> kDigOuts = {
      {"Address", "8:8888888888888888:8.8", false, false}, {"Present", "Present", false, false},
      {"Extra", "Extra", false, false}, {"Mapped", "Mapped", false, false}, {"State", "State", false, false},
      {"Information", "Change To 0", false, false}};
  static const std::vector<ColumnSpec> kNone;
  switch (tab) {
    case kTabNetworks: return kNetworks;
    case kTabUnits: return kUnits;
    case kTabDigIns: return kDigIns;
    case kTabDigOuts: return kDigOuts;
    default: return kNone;
  }
}

// The digit d is (firmware/256)%10 and f is firmware/2560. For example, 3077 gives 3077/256=12, so
// d=2, and 3077/2560=1, so f=1, giving "Tot". Network 1 always shows "Base", and zero firmware
// shows blank.
std::string UnitTypeText(uint16_t firmware, int networkId) {
  if (firmware == 0) return "";
  if (networkId == 1) return "Base";
  const int d = (firmware / 256) % 10;
  const int f = firmware / 2560;
  static constexpr const char* kRemotes[4] = {"RTU", "Tot", "2x2", "2x2T"};
  if (d == 2 && f < 4) return kRemotes[f];
  if (d == 3 && f == 0) return "DCP";
  return "???";
}

// Only the units digit of the high byte and the low byte appear, so 3077 shows "2.05".
std::string FirmwareText(uint16_t firmware) {
  if (firmware == 0) return "";
  return Format("%d.%02d", (firmware / 256) % 10, firmware & 0xFF);
}

// g is code/2-50 and an odd code adds half a degree. For an odd negative g, the text is built from
// g+1 and ".5": code 97 gives g=-2, shown as "-1.5C". Code 99 gives g+1=0, which needs its own
// text because %d would drop the sign. Code 0 is blank.
std::string TemperatureText(uint8_t code) {
  if (code == 0) return "";
  const int g = (code >> 1) - 50;
  const bool odd = (code & 1) != 0;
  if (odd && g < 0) return g + 1 == 0 ? std::string("-0.5C") : Format("%d.%dC", g + 1, 5);
  return Format("%d.%dC", g, odd ? 5 : 0);
}

// The value is in thousandths, so 12345 shows "12.345V"; 65535 shows blank.
std::string VoltageText(uint16_t voltage) {
  if (voltage == 65535) return "";
  return Format("%d.%03dV", voltage / 1000, voltage % 1000);
}

// States 0 to 4 map by index; anything larger shows a blank like state 0.
std::string BatteryText(uint8_t state) {
  static constexpr const char* kStates[5] = {" ", "Fail", "Low", "Warn", "ok"};
  return state < 5 ? kStates[state] : " ";
}

// The value is read as a time_t in local time; zero shows "(Invalid)" instead of a date.
std::string ReadingTimeText(int32_t time) {
  if (time == 0) return "(Invalid)";
  const std::tm t = platform::LocalTime(static_cast<std::time_t>(time));
  return Format("%2d/%02d/%02d %2d:%02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year % 100, t.tm_hour, t.tm_min, t.tm_sec);
}

// f is the caller's output word and may be changed. When bit 0x40 is set with 0x08, the output is
// mapped and its low two bits are 0 or 3, bits 0x48 are cleared and the checks rerun. For example,
// 0x48 becomes 0 and shows " ". The loop runs at most twice. c drops the firmware/2560 part, so
// the 534 limit applies within it.
std::string DoInformation(uint16_t& f, uint16_t firmware, uint16_t hostFlags, bool mapped) {
  const int c = firmware % 2560;
  for (;;) {
    if ((hostFlags & 0x200) && c > 533) return "Faulty Cap";
    if (f & 0x40) {
      if (!(f & 0x08)) return "Faulty S/C";
      if (mapped && ((f & 3) == 0 || (f & 3) == 3)) {
        // A mapped output the host drives again: its fault is history.
        f = static_cast<uint16_t>(f & ~0x48);
        continue;
      }
      return c < 534 ? "Faulty Cap" : "Faulty O/C";
    }
    if (f & 0x300) {
      static constexpr const char* kOverride[4] = {"", "Override", "Over2", "Override"};
      return kOverride[(f >> 8) & 3];
    }
    if (f & 0x80) return "Unsure";
    static constexpr const char* kChange[4] = {" ", "Change to 0", "Change to 1", " "};
    return kChange[f & 3];
  }
}

namespace {

const char* YesNo(bool yes) { return yes ? "Yes" : "No"; }
// A node without the captured flag is reported as extra.
const char* Extra(uint32_t flags) { return (flags & kNodeCaptured) ? " " : "Yes"; }

// A unit's status hangs off its first item in the captured view; it is null when that item has no
// record.
UnitStatus* UnitRecord(SystemMonitorEngine& e, const sysdef::UnitNode& unit) {
  ItemRecord* r = e.RecordOf(kCapturedView, unit.items[0]);
  return r ? r->unit.get() : nullptr;
}

// Status cells other than state and progress are filled only for a live unit or one with drops, so
// an absent unit with no drops shows blanks. A listed unit that is not live reads "Missing", and
// an RSSI of 127 shows blank.
void UnitRow(SystemMonitorEngine& e, sysdef::NetNode& net, sysdef::UnitNode& unit, std::vector<DetailRow>& rows) {
  const UnitFacts& facts = e.Facts(unit);
  DetailRow row;
  row.key = unit.items[0];
  const bool live = (unit.flags & kNodeLive) != 0;
  static constexpr const char* kRouted[4] = {" ", "Yes", "Orphan", "Rogue"};
  std::string routed = facts.listing < 4 ? kRouted[facts.listing] : " ";
  if (facts.listing == 1 && !live) routed = "Missing";
  std::string safParent = " ", parent = " ";
  if (facts.viaUnit != 0) {
    const sysdef::UnitNode* via = net.FindUnitById(facts.viaUnit);
    safParent = via ? via->esnText : "Not Listed";
    if (via) parent = (via->flags & kNodeLive) ? "Present" : "Missing";
  }
  std::string state, progress, rssi1, rssi2, vbatt, batt, temp, time, drops;
  if (const UnitStatus* s = UnitRecord(e, unit)) {
    state = e.UnitStateName(s->unitState);
    progress = Format("%d%%", s->progress);
    if (live || s->missed != 0) {
      drops = s->missed ? std::to_string(s->missed) : "";
      rssi1 = s->rssi1 == 127 ? "" : std::to_string(s->rssi1);
      rssi2 = s->rssi2 == 127 ? "" : std::to_string(s->rssi2);
      temp = TemperatureText(s->temperature);
      vbatt = VoltageText(s->voltage);
      batt = BatteryText(s->batteryState);
      time = ReadingTimeText(s->readingTime);
    }
  }
  row.cells = {unit.esnText, std::to_string(net.id), YesNo(live), Extra(unit.flags), routed, state, progress, safParent,
               parent, rssi1, rssi2, vbatt, batt, temp, time, UnitTypeText(facts.firmware, net.id),
               FirmwareText(facts.firmware), drops};
  rows.push_back(std::move(row));
}

}  // namespace

// The walk is capped at 256 networks, 600 units per network and 256 cards per unit. Digital inputs
// take kind 0 and every other tab kind 1. The count's low bit is the state and the rest is the
// count, so 7 shows "On" and 3. The address adds 1 to the entry number, so net 3, card 2, entry 0
// ends ":2.1".
std::vector<DetailRow> DetailRows(SystemMonitorEngine& e, int tab, bool ignoreUnused) {
  std::vector<DetailRow> rows;
  sysdef::SystemTree* tree = e.Tree();
  if (!tree) return rows;
  for (int n = 0; n < tree->NetworkCount() && n < 256; ++n) {
    sysdef::NetNode& net = *tree->NetworkAt(n);
    if (tab == kTabNetworks) {
      const int via = ViaNetwork(net);
      rows.push_back({net.items[0],
                      {std::to_string(net.id), Format("Network %d", via), YesNo(net.flags & kNodeLive), Extra(net.flags),
                       via ? "Radio" : "Local"}});
      continue;
    }
    for (int u = 0; u < net.UnitCount() && u < 600; ++u) {
      sysdef::UnitNode& unit = *net.UnitAt(u);
      if (tab == kTabUnits) {
        UnitRow(e, net, unit, rows);
        continue;
      }
      for (int c = 0; c < unit.CardCount() && c < 256; ++c) {
        sysdef::CardNode& card = *unit.CardAt(c);
        for (int i = 0; i < card.IoCount(); ++i) {
          sysdef::TreeIoEntry& entry = card.Io(i);
          if (entry.kind != (tab == kTabDigIns ? 0 : 1)) continue;
          const bool mapped = MappingValue(entry) != 0;
          if (ignoreUnused && !mapped) continue;
          DetailRow row;
          row.key = entry.item;
          row.cells = {Format("%d:%s:%d.%d", net.id, unit.esnText.c_str(), card.number, entry.number + 1),
                       YesNo(entry.flags & kNodeLive), Extra(entry.flags), YesNo(mapped), "", ""};
          const ItemRecord* r = e.RecordOf(kCapturedView, entry.item);
          if (r && r->io) {
            IoStatus& s = *r->io;
            if (tab == kTabDigIns && !(entry.flags & kIoReadingsUnknown)) {
              row.cells[4] = (s.count & 1) && !(s.flags & kDiStateUnknown) ? "On" : " ";
              row.cells[5] = (s.flags & kDiCountUnknown) ? "" : std::to_string(s.count / 2);
            } else if (tab == kTabDigOuts) {
              row.cells[4] = (s.outputWord & 1) ? "On" : " ";
              row.cells[5] = DoInformation(s.outputWord, e.Facts(unit).firmware, e.Facts(unit).hostFlags, mapped);
            }
          }
          rows.push_back(std::move(row));
        }
      }
    }
  }
  return rows;
}

// Rows are 0 for networks, 1 for units and 2 to 5 for I/O kinds 0 to 3; other kinds are skipped.
// Columns are total, present, missing, extra and on. Present is always total minus missing, and
// only kinds 0 and 1 can count as on.
SummaryCounts CountSummary(SystemMonitorEngine& e) {
  SummaryCounts out;
  sysdef::SystemTree* tree = e.Tree();
  if (!tree) return out;
  auto count = [&](int row, uint32_t flags, bool on) {
    std::array<int, 5>& r = out.rows[static_cast<std::size_t>(row)];
    ++r[0];
    if (!(flags & kNodeLive)) ++r[2];
    if (!(flags & kNodeCaptured)) ++r[3];
    if (on) ++r[4];
    r[1] = r[0] - r[2];
  };
  for (int n = 0; n < tree->NetworkCount() && n < 256; ++n) {
    sysdef::NetNode& net = *tree->NetworkAt(n);
    count(0, net.flags, false);
    for (int u = 0; u < net.UnitCount() && u < 600; ++u) {
      sysdef::UnitNode& unit = *net.UnitAt(u);
      count(1, unit.flags, false);
      for (int c = 0; c < unit.CardCount() && c < 256; ++c)
        for (int i = 0; i < unit.CardAt(c)->IoCount(); ++i) {
          const sysdef::TreeIoEntry& entry = unit.CardAt(c)->Io(i);
          if (entry.kind < 0 || entry.kind > 3) continue;
          const ItemRecord* r = e.RecordOf(kCapturedView, entry.item);
          bool on = false;
          if (r && r->io) on = entry.kind == 0 ? (r->io->count & 1) != 0 : entry.kind == 1 && (r->io->outputWord & 1);
          count(2 + entry.kind, entry.flags, on);
        }
    }
  }
  return out;
}

// Networks and units have no on count, so their last cell is empty.
std::vector<std::string> SummaryCells(const SummaryCounts& counts, int row) {
  const std::array<int, 5>& r = counts.rows[static_cast<std::size_t>(row)];
  return {std::to_string(r[0]), std::to_string(r[1]), std::to_string(r[2]), std::to_string(r[3]),
          row >= 2 ? std::to_string(r[4]) : std::string()};
}

// Only the first 40 characters are compared. Blank cells sort after non-blank ones in both
// directions, and two blanks compare equal. Numeric cells use atof, so "10" sorts after "9",
// whereas as text it sorts before.
bool CellLess(const std::string& a0, const std::string& b0, bool number, bool descending) {
  const std::string a = a0.substr(0, 40), b = b0.substr(0, 40);
  const bool blankA = a.empty() || a == " ", blankB = b.empty() || b == " ";
  if (blankA || blankB) return !blankA && blankB;  // blanks last, either way
  int order;
  if (number) {
    const double x = std::atof(a.c_str()), y = std::atof(b.c_str());
    order = x < y ? -1 : x > y ? 1 : 0;
  } else {
    order = a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  return descending ? order > 0 : order < 0;
}

}  // namespace monitor
