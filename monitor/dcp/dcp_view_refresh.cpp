// The DCP monitor's refresh: the walk over the engine's model, the Units and
// Networks rows, the direct links, the summary and the problem categories.
// The I/O rows are in dcp_view_io_rows.cpp.
#include "monitor/dcp/dcp_view_refresh.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "devicelink/debug/debug_log.h"
#include "devicelink/shared/problem_table.h"
#include "devicelink/unit/unit_version.h"
#include "monitor/dcp/dcp_view_walk.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "sysdef/model/system_compiler.h"

namespace monitor {

using sysdef::CardNode;
using sysdef::NetNode;
using sysdef::TreeIoEntry;
using sysdef::UnitNode;

namespace {

// Sample texts whose width in the list's font sets the ESN and address columns when
// ShowNamesChange resizes them.
constexpr const char* kEsnSample = "8888888888888888";
constexpr const char* kAddressSample = "8:8888888888888888:8.8";
// Caps on how many networks, units per network and cards per unit one walk visits.
constexpr int kMaxNetworks = 256;
constexpr int kMaxUnits = 600;
constexpr int kMaxCards = 256;

// Problem categories the refresh keeps.
constexpr uint16_t kProblemMissing = 5;
constexpr uint16_t kProblemExtra = 6;
constexpr uint16_t kProblemRoute = 7;
constexpr uint16_t kProblemBadCards = 8;
constexpr uint16_t kProblemBadSetup = 9;
// RefreshViews stores every category from kProblemMissing up to this one in a loop, so these six
// values must stay consecutive.
constexpr uint16_t kProblemPartDefined = 10;

// A zero shows as a blank, so a count with nothing in it leaves the cell empty.
std::string Number(int value) { return value == 0 ? " " : std::to_string(value); }

}  // namespace

DcpMonitorViews::DcpMonitorViews(DcpMonitorList& list, DcpMonitorSurface& surface) : list_(list), surface_(surface) {
  // The summary cache starts at -1 so that the first WriteSummary writes every cell, counts of
  // zero included.
  for (auto& row : written_) row.fill(-1);
  for (auto& row : sortTypes_) row.fill(kSortNone);
  tabs_ = DcpTabTable::Opening(false);
}

// Builds the tabs and summary rows from the opening table. The sort column starts at 1 when names
// are shown and at 2 otherwise, with Networks and Units always at 1. currentKind_ is reset to -1
// so that the next ShowKind rebuilds the list.
void DcpMonitorViews::Open(bool hasDirectLinks, bool limited) {
  limitedMode = limited;
  tabs_ = DcpTabTable::Opening(hasDirectLinks);
  for (int p = 0; p < tabs_.count; ++p)
    surface_.InsertTab(p, DcpKindCaption(tabs_.kindAt[static_cast<std::size_t>(p)]));
  for (int r = 0; r < tabs_.summaryRows; ++r)
    surface_.InsertSummaryRow(r, DcpKindCaption(tabs_.summaryKind[static_cast<std::size_t>(r)]));
  sortColumn_.fill(options.showNames ? 1 : 2);
  sortColumn_[kDcpKindNetworks] = 1;
  sortColumn_[kDcpKindUnits] = 1;
  descending_.fill(0);
  cachedShowNames_ = options.showNames;
  currentKind_ = -1;
}

// Gives default parameters when no kind is shown; a column outside 0 to 63 gets kSortNone.
DcpSortParams DcpMonitorViews::Sort() const {
  DcpSortParams p;
  if (currentKind_ < 0 || currentKind_ >= kDcpKinds) return p;
  const auto kind = static_cast<std::size_t>(currentKind_);
  p.column = sortColumn_[kind];
  p.sortType = p.column >= 0 && p.column < 64 ? sortTypes_[kind][static_cast<std::size_t>(p.column)] : kSortNone;
  p.descendingMask = descending_[kind];
  return p;
}

void DcpMonitorViews::SortNow() {
  const DcpSortParams p = Sort();
  // Column 0, or a column with no sort type, leaves the rows in their order.
  if (p.column <= 0 || p.sortType >= kSortNone) return;
  list_.SortRows([this, p](DcpRowData a, DcpRowData b) { return CompareMonitorRows(list_, a, b, p); });
}

// List column c+1 is columns_[c], because column 0 is the list's own. Widths come from the sample
// text, or from the caption when there is none, and a hidden column gets 0. The sort types are
// shifted by one to match.
void DcpMonitorViews::ApplyColumns() {
  std::vector<int> widths;
  widths.reserve(columns_.size());
  for (const DcpColumn& c : columns_)
    widths.push_back(c.hidden ? 0 : DcpColumnWidth(list_.TextWidth(c.sample.empty() ? c.caption : c.sample)));
  list_.SetColumns(columns_, widths);
  auto& types = sortTypes_[static_cast<std::size_t>(currentKind_)];
  types.fill(kSortNone);
  for (std::size_t c = 0; c < columns_.size() && c + 1 < types.size(); ++c) types[c + 1] = columns_[c].sortType;
  informationColumn_ = DcpInformationColumn(currentKind_, columns_);
}

// Rebuilds the list for a kind: it clears the rows, makes the columns and refreshes. A refresh
// outside a sent refresh only marks itself pending and leaves the list empty until then.
void DcpMonitorViews::ShowKind(int kind, const DcpModelRefs& refs, bool insideSentRefresh, bool force) {
  if (kind < 0 || kind >= kDcpKinds || (kind == currentKind_ && !force)) return;
  currentKind_ = kind;
  list_.DeleteAllRows();
  columns_ = DcpColumns(kind, options, refs.model);
  cachedShowNames_ = options.showNames;
  ApplyColumns();
  RefreshViews(refs, insideSentRefresh);
  if (kind >= kDcpKindRouting) return;
  int c = sortColumn_[static_cast<std::size_t>(kind)];
  const bool names = options.showNames;
  // 3 - c swaps columns 1 and 2. On Units it swaps when sorting on 1 with names shown or on 2
  // without; on the other kinds it swaps in the reverse cases.
  if (kind == kDcpKindUnits ? ((names && c == 1) || (!names && c == 2)) : ((names && c == 2) || (!names && c == 1)))
    c = 3 - c;
  sortColumn_[static_cast<std::size_t>(kind)] = c;
  lastSortColumn_ = c;
  SortNow();
}

void DcpMonitorViews::OnColumnClick(int column) {
  // Only the kinds before Routing sort, and only columns 1 to 63.
  if (currentKind_ < 0 || currentKind_ >= kDcpKindRouting || column <= 0 || column >= 64) return;
  const auto kind = static_cast<std::size_t>(currentKind_);
  if (sortTypes_[kind][static_cast<std::size_t>(column)] >= kSortNone) return;
  // Clicking the sorted column again flips its descending bit; only columns below 32 have one.
  // Another column becomes the sort column and keeps whatever bit it had.
  if (column == sortColumn_[kind])
    descending_[kind] ^= column < 32 ? 1u << column : 0u;
  else
    sortColumn_[kind] = column;
  lastSortColumn_ = column;
  SortNow();
}

// Gives -1 for data 0. A new row goes right after the previous one, clamped to the end, so rows
// keep the walk's order until they are sorted.
int DcpMonitorViews::FindOrInsertRow(DcpRowData data, int after) {
  if (data == 0 || after < -1) return -1;
  // A refresh walks the model in the order it filled the rows, so the row
  // after the previous one is nearly always the one wanted.
  const int next = after + 1;
  if (next < list_.RowCount() && list_.RowData(next) == data) return next;
  const int found = list_.FindRow(data);
  if (found >= 0) return found;
  const int row = std::min(next, list_.RowCount());
  list_.InsertRow(row, data);
  return row;
}

// Returns 0 when the cell is unchanged, or when non-blank text is replaced by blanks; otherwise it
// returns 1. For example, old "5" with new " " gives 0, and old "" with new " " gives 1. Redraw is
// turned off at the first change and back on by RefreshViews.
int DcpMonitorViews::SetCell(int row, int column, const std::string& text) {
  const int col = column + columnOffset_;
  if (list_.CellIs(row, col, text)) return 0;
  const std::string old = list_.CellText(row, col);
  if (!redrawOff_) {
    list_.SetRedraw(false);
    redrawOff_ = true;
  }
  list_.SetCellText(row, col, text);
  // A change in the visible sort column asks for a resort at the end of the refresh.
  if (currentKind_ >= 0 && currentKind_ < kDcpKinds && col == sortColumn_[static_cast<std::size_t>(currentKind_)] &&
      list_.ColumnWidth(col) > 0)
    resortDue_ = true;
  const bool blanks = text.find_first_not_of(' ') == std::string::npos;
  return !old.empty() && old.find_first_not_of(' ') != std::string::npos && blanks ? 0 : 1;
}

// Toggles between names and addresses in place, through widths, hidden flags and captions, without
// rebuilding the columns. changed tells RefreshViews to skip its resort this time.
void DcpMonitorViews::ShowNamesChange(bool& changed) {
  changed = false;
  if (options.showNames == cachedShowNames_) return;
  cachedShowNames_ = options.showNames;
  changed = true;
  const bool names = options.showNames;
  auto width = [this](const char* sample) { return DcpColumnWidth(list_.TextWidth(sample)); };
  auto hide = [this](int column, bool hidden) {
    if (column >= 1 && column <= static_cast<int>(columns_.size()))
      columns_[static_cast<std::size_t>(column - 1)].hidden = hidden;
  };
  list_.SetRedraw(false);
  if (currentKind_ == kDcpKindUnits) {
    list_.SetColumnWidth(names ? 2 : 1, width(kEsnSample));
    list_.SetColumnWidth(names ? 1 : 2, 0);
    hide(1, names);
    hide(2, !names);
  } else if (currentKind_ >= kDcpKindDigIns && currentKind_ <= kDcpKindDirectIo) {
    const bool directIo = currentKind_ == kDcpKindDirectIo;
    // A direct link has two sides: the name and address columns are 1 and 2 for the input and 6
    // and 7 for the output.
    for (int side = 0; side < (directIo ? 2 : 1); ++side) {
      const int name = 1 + side * 5, address = 2 + side * 5;
      list_.SetColumnWidth(name, names ? width(kAddressSample) : 0);
      list_.SetColumnWidth(address, names ? width("Addr") : width(kAddressSample));
      const char* caption = names ? "Addr" : !directIo ? "Address" : side == 0 ? "Input Address" : "Output Address";
      list_.SetColumnCaption(address, caption);
      hide(name, !names);
      if (address <= static_cast<int>(columns_.size())) columns_[static_cast<std::size_t>(address - 1)].caption = caption;
    }
  }
  list_.SetRedraw(true);
}

// Every node is listed; a node that is not live counts as missing. A node that is not captured
// counts as extra, unless the monitor is limited.
void DcpMonitorViews::Count(int kind, bool present, bool captured, uint32_t* flags, uint32_t capturedBit) {
  auto& c = counts_[static_cast<std::size_t>(kind)];
  ++c[kCountListed];
  if (!present) ++c[kCountMissing];
  if (!captured) {
    // A limited monitor has no capture to compare with: what it finds is
    // taken as captured, never as extra.
    if (limitedMode) *flags |= capturedBit;
    else ++c[kCountExtra];
  }
}

// Returns false, having drawn nothing, outside a sent refresh. Otherwise it resets the counts,
// walks every network, unit and I/O, resorts, restores redraw, and writes the summary and the
// problem table.
bool DcpMonitorViews::RefreshViews(const DcpModelRefs& refs, bool insideSentRefresh) {
  if (!insideSentRefresh) {
    // The worker may be changing the model right now: show it at its next
    // sent refresh, and ask for that one soon.
    refreshPending_ = true;
    if (refs.engine) refs.engine->refreshNow = 1;
    return false;
  }
  refreshPending_ = false;
  bool namesChanged = false;
  ShowNamesChange(namesChanged);
  columnOffset_ = 0;
  redrawOff_ = false;
  for (auto& row : counts_) row.fill(0);
  notListedLines_ = 0;
  Walk w(refs);
  if (refs.tree && refs.engine) {
    sysdef::SystemTree& tree = *refs.tree;
    for (int n = 0; n < tree.NetworkCount() && n < kMaxNetworks; ++n) {
      NetNode& net = *tree.NetworkAt(n);
      // DirectLinks sets linksWalked, so it runs for at most one network per walk: the first
      // network with an id above 1 that is reached while the flag is still unset.
      if (!w.linksWalked && net.id > 1) DirectLinks(w, net);
      for (int u = 0; u < net.UnitCount() && u < kMaxUnits; ++u) {
        UnitNode& unit = *net.UnitAt(u);
        const DcpUnitWords words = UnitWordsOf(refs, unit);
        sysdef::UnitRecord* record = RecordOf(refs.model, unit);
        // The I/O rows come before the unit row, and both chain through w.previous. Only rows on
        // the current tab are touched.
        UnitIos(w, net, unit, words, record);
        UnitRow(w, net, unit, words, record);
      }
      NetworkRow(w, net);
    }
    // exchange reads and clears the flag in one step, so a change flagged after this point shows
    // at the next refresh.
    if (refs.engine->recentContactsChanged.exchange(0) != 0) surface_.SetRecentContacts(refs.engine->RecentContacts());
  }
  // A sort column changed since the last refresh, by a click or by ShowKind, forces a resort.
  if (currentKind_ >= 0 && currentKind_ < kDcpKinds && sortColumn_[static_cast<std::size_t>(currentKind_)] != lastSortColumn_) {
    resortDue_ = true;
    lastSortColumn_ = sortColumn_[static_cast<std::size_t>(currentKind_)];
  }
  // The resort is skipped on the refresh where the names toggle changed, and when the sort column
  // is 0.
  if (resortDue_ && currentKind_ >= 0 && currentKind_ < kDcpKindRouting && !namesChanged &&
      sortColumn_[static_cast<std::size_t>(currentKind_)] != 0)
    SortNow();
  resortDue_ = false;
  // Redraw is turned back on only if SetCell turned it off.
  if (redrawOff_) {
    list_.SetRedraw(true);
    redrawOff_ = false;
  }
  WriteSummary();
  const auto& units = counts_[kDcpKindUnits];
  // Rebuilt on every refresh: the missing and extra categories come from the Units counts, and the
  // rest come from the walk's tallies.
  problems_.fill(0);
  problems_[kProblemRoute] = w.routeProblems;
  problems_[kProblemExtra] = units[kCountExtra];
  problems_[kProblemMissing] = units[kCountMissing];
  problems_[kProblemBadCards] = w.badCardUnits;
  problems_[kProblemBadSetup] = w.badSetupUnits;
  problems_[kProblemPartDefined] = w.partDefinedUnits;
  for (uint16_t category = kProblemMissing; category <= kProblemPartDefined; ++category)
    devicelink::ProblemStore(category, static_cast<uint16_t>(problems_[category]));
  return true;
}

void DcpMonitorViews::WriteSummary() {
  for (int r = 0; r < tabs_.summaryRows; ++r) {
    const int kind = tabs_.summaryKind[static_cast<std::size_t>(r)];
    if (kind < 0 || kind >= kDcpKinds) continue;
    const auto& c = counts_[static_cast<std::size_t>(kind)];
    // Listed 10 with 2 missing gives 10, 8, 2, then the extra and on counts.
    const std::array<long, 5> values = {c[kCountListed], c[kCountListed] - c[kCountMissing], c[kCountMissing],
                                        c[kCountExtra], c[kCountOn]};
    auto& last = written_[static_cast<std::size_t>(kind)];
    // Networks and units are never "on".
    const std::size_t columns = r < 2 ? 4 : 5;
    for (std::size_t i = 0; i < columns; ++i) {
      // Only cells whose value changed since the last write reach the surface.
      if (last[i] == values[i]) continue;
      last[i] = values[i];
      surface_.SetSummaryCell(r, static_cast<int>(i) + 1, Format("%ld", values[i]));
    }
  }
}

int DcpMonitorViews::EnsureTab(int kind) {
  // A limited monitor never adds tabs; it only gives back the position stored for the kind. Insert
  // gives -1 for a tab or summary row it did not add.
  if (tabs_.HasTab(kind) || limitedMode) return tabs_.positionOf[static_cast<std::size_t>(kind)];
  const DcpTabTable::Inserted at = tabs_.Insert(kind);
  if (at.tab >= 0) surface_.InsertTab(at.tab, DcpKindCaption(kind));
  if (at.summaryRow >= 0) surface_.InsertSummaryRow(at.summaryRow, DcpKindCaption(kind));
  return at.tab;
}

void DcpMonitorViews::NetworkRow(Walk& w, NetNode& net) {
  const bool present = (net.flags & sysdef::kNodeLive) != 0;
  const bool captured = (net.flags & sysdef::kNodeCaptured) != 0;
  // Counted on every tab; the row itself is drawn only on Networks.
  Count(kDcpKindNetworks, present, captured, &net.flags, sysdef::kNodeCaptured);
  if (currentKind_ != kDcpKindNetworks) return;
  const int row = FindOrInsertRow(net.items[kCapturedView], w.previous);
  if (row < 0) return;
  w.previous = row;
  const DcpNetFacts& f = w.refs.engine->NetFacts(net.id);
  SetCell(row, 1, std::to_string(net.id));
  SetCell(row, 2, Format("Network %d", net.parentId));
  SetCell(row, 3, present ? "Yes" : "No");
  // Read after Count, so in limited mode this never shows "Yes".
  SetCell(row, 4, net.flags & sysdef::kNodeCaptured ? " " : "Yes");
  SetCell(row, 5, net.parentId != 0 ? "Radio" : "Local");
  SetCell(row, 6, Number(f.cycle));
  SetCell(row, 7, f.frequency == 0 ? " " : Format("%lu", f.frequency));
  SetCell(row, 8, DcpBasePowerText(f.power));
}

void DcpMonitorViews::UnitRow(Walk& w, NetNode& net, UnitNode& unit, const DcpUnitWords& words,
                              const sysdef::UnitRecord* record) {
  Count(kDcpKindUnits, words.present, words.captured, &unit.flags, sysdef::kNodeCaptured);
  // Route kinds 2 and 3 ("Orphan" and "Rogue" in kRoutes) each add a route problem.
  if (words.routeKind == 2 || words.routeKind == 3) ++w.routeProblems;
  // The status is worked out on every tab: the problem table counts it.
  const std::string_view status = limitedMode ? " " : UnitStatusText(w, net, words, record);
  if (status == "Bad IOS" || status == "Bad Cfg" || status == "Blank") ++w.badSetupUnits;
  if (status == "PartDef") ++w.partDefinedUnits;
  if (currentKind_ != kDcpKindUnits) return;
  const int row = FindOrInsertRow(unit.items[kCapturedView], w.previous);
  if (row < 0) return;
  w.previous = row;
  const bool names = options.showNames;
  SetCell(row, 1, unit.esnText);
  SetCell(row, 2, unit.name);
  SetCell(row, 3, std::to_string(net.id));
  // A present unit shows "Yes" when its state is nonzero and below 1024, when it is captured, or
  // when it is on network 1; otherwise it shows "Disabled".
  if (words.present)
    SetCell(row, 4, (words.state != 0 && words.state < 1024) || words.captured || net.id == 1 ? "Yes" : "Disabled");
  else
    SetCell(row, 4, "No");
  // Read after the count: a limited monitor has just taken the unit as
  // captured. A captured unit the host's capture lacks is "UnCap".
  if (unit.flags & sysdef::kNodeCaptured)
    SetCell(row, 5, (words.options >> 7 & 3) == kNotInCapture ? "UnCap" : " ");
  else
    SetCell(row, 5, "Yes");
  static const char* const kRoutes[] = {" ", "Yes", "Orphan", "Rogue"};
  // Route kinds above 3 show a blank. A route-1 unit that is not present shows "Missing".
  const int route = words.routeKind > 3 ? 0 : words.routeKind;
  SetCell(row, 6, route == 1 && !words.present ? "Missing" : kRoutes[route]);
  // via holds a parent unit id. When no unit of this network has that id, the row shows "Not
  // Listed" and the unit is logged and counted in notListedLines_.
  if (words.via != 0) {
    const UnitNode* parent = net.FindUnitById(words.via);
    if (parent) {
      SetCell(row, 10, names ? parent->name : parent->esnText);
      SetCell(row, 11, parent->flags & sysdef::kNodeLive ? "Present" : "Missing");
    } else {
      SetCell(row, 10, "Not Listed");
      SetCell(row, 11, " ");
      devicelink::LogText(Format("\r\n^^%lX BadMa U%d LV%lX %lX %s\r\n", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&unit)),
                              static_cast<int>(unit.id), static_cast<unsigned long>(unit.flags),
                              static_cast<unsigned long>(words.state), unit.esnText.c_str()));
      ++notListedLines_;
    }
  } else {
    SetCell(row, 10, " ");
    SetCell(row, 11, " ");
  }
  SetCell(row, 18, DcpUnitTypeText(words.firmware, net.id, words.dataCollection));
  SetCell(row, 19, DcpFirmwareText(words.firmware, words.firmwareText, options.detailMode));
  const UnitStatus* st = words.status;
  if (!st) {
    // Without a status record, the cells taken from it are blanked and the row stops here.
    for (int c : {12, 13, 16, 14, 15, 20, 21, 22, 23}) SetCell(row, c, " ");
    return;
  }
  int progress = st->progress;
  std::string state;
  // The state byte "state=" gave, which the status record's state repeats.
  const int stateByte = words.state & 0xFF;
  if (devicelink::VersionAtLeast(w.refs.engine->VersionText(), "v1.38")) {
    const char* name = UnitStateNameV138((stateByte >> 2) & 0x3F);
    state = name ? name : "???";
  } else {
    state = Format("%d", stateByte);
  }
  if (RecordFullyDefined(record)) {
    // A fully defined record lets the state's high part override the name with fixed progress
    // values.
    switch (words.state >> 8) {
      case 4: state = "Updating"; break;
      case 7: state = "Erasing"; progress = words.present ? 10 : 20; break;
      case 23: state = "ProgIOS"; progress = words.present ? 30 : 40; break;
      default: break;
    }
  }
  SetCell(row, 7, state);
  // The low 12 bits of battery are pending. Detail mode shows them in hex: progress 40 with 0x1A
  // pending gives "40% *1A".
  const unsigned pending = words.battery & 0xFFF;
  if (options.detailMode && pending != 0)
    SetCell(row, 8, Format("%d%% *%X", progress, pending));
  else
    SetCell(row, 8, Format("%d%%%s", progress, pending != 0 ? " *" : ""));
  // A unit that is missing and has no missed count keeps its earlier status cells.
  if (!words.present && st->missed == 0) return;
  SetCell(row, 20, Number(st->missed));
  SetCell(row, 9, std::string(status));
  SetCell(row, 24, Number(st->arecCount));
  // A level of 127 means no reading.
  SetCell(row, 12, st->rssi1 == 127 ? " " : std::to_string(st->rssi1));
  SetCell(row, 13, st->rssi2 == 127 ? " " : std::to_string(st->rssi2));
  const bool noVoltage = st->voltage == 0 || st->voltage == 0xFFFF;
  static const char* const kBattery[] = {" ", "Fail", "Low", "Warn", "ok"};
  SetCell(row, 14, noVoltage ? " " : DcpVoltageText(st->voltage));
  // No voltage reading, or a battery state past 4, shows a blank.
  SetCell(row, 15, noVoltage || st->batteryState > 4 ? " " : kBattery[st->batteryState]);
  SetCell(row, 16, DcpTemperatureText(st->temperature, st->voltage, words.firmware));
  const unsigned txFirst = st->transmitLevel & 0xFF, txSecond = st->transmitLevel >> 8 & 0xFF;
  // A first transmit byte of 255 together with a receive level of 255 means no levels are shown.
  if (txFirst == 255 && st->receiveLevel == 255) {
    for (int c : {21, 22, 23}) SetCell(row, c, " ");
  } else {
    SetCell(row, 21, Format("%u:%u", txFirst, txSecond));
    SetCell(row, 22, std::to_string(st->receiveLevel));
    // A set top bit, or a value of 0, shows a blank. Otherwise the top four bits and the low
    // twelve are shown, so 0x2064 gives "2:100".
    const bool noLatency = st->latency == 0 || (st->latency & 0x8000);
    SetCell(row, 23, noLatency ? " " : Format("%u:%u", static_cast<unsigned>(st->latency >> 12 & 0xF),
                                           static_cast<unsigned>(st->latency & 0xFFF)));
  }
  SetCell(row, 17, DcpReadingTimeText(st->readingTime));
}

// Judged from the low byte of the unit's state; a record that is not fully defined is "PartDef"
// ahead of any other test.
const char* DcpMonitorViews::UnitStatusText(Walk& w, const NetNode& net, const DcpUnitWords& words,
                                            const sysdef::UnitRecord* record) {
  if (record && !RecordFullyDefined(record)) return "PartDef";
  const bool v301 = w.refs.engine && devicelink::VersionAtLeast(w.refs.engine->VersionText(), "v3.01");
  // "No Unit information could be loaded from the capture": nothing to judge by.
  const bool noCaptureInfo = devicelink::ProblemTest(2, 4) != 0;
  const uint32_t cfg = words.configuration;
  switch (words.state & 0xFF) {
    case 255:
      if (noCaptureInfo || words.firmware == 0 || !v301) return " ";
      // A low configuration byte of 0x3F with bits 16 to 23 clear XORs to 63, which gives "Ok"
      // when no card is bad.
      return ((cfg & 0xFF) ^ (cfg >> 16 & 0xFF)) == 63 && words.badCards == 0 ? "Ok" : "BadCards";
    case 3:
      if (noCaptureInfo) return " ";
      // Low byte 3 with a state from 1024 to 2047 is "Bad IOS". After that, configuration bits 16
      // to 21 or any bad card give "BadCards", and bits 22 and 23 give "Bad Cfg" or "Updated".
      if (words.state >= 1024 && words.state <= 2047) return "Bad IOS";
      if ((cfg >> 16 & 0x3F) != 0 || words.badCards != 0) return "BadCards";
      if ((cfg >> 22 & 3) == 3) return "Bad Cfg";
      if ((cfg >> 22 & 3) == 1) return "Updated";
      return "Ok";
    case 0:
      if (noCaptureInfo) return " ";
      if (words.captured) return v301 ? "Blank" : " ";
      return net.id == 1 ? "Ok" : " ";
    default:
      return " ";
  }
}

// Needs the unit's record. Cards whose live and captured codes are both set but differ are
// skipped. When the codes match, only as many I/Os as the record's slot lists are shown.
void DcpMonitorViews::UnitIos(Walk& w, NetNode& net, UnitNode& unit, const DcpUnitWords& words,
                              sysdef::UnitRecord* record) {
  if (!record) return;
  if (words.badCards != 0) ++w.badCardUnits;
  for (int c = 0; c < unit.CardCount() && c < kMaxCards; ++c) {
    CardNode& card = *unit.CardAt(c);
    const uint32_t capturedType = card.codeAsCreated, liveType = card.code;
    if (capturedType != 0 && liveType != 0 && capturedType != liveType) continue;
    int limit = card.IoCount();
    if (capturedType == liveType && card.number < sysdef::kCardSlots)
      limit = std::min(limit, static_cast<int>(record->cards[card.number].ioCount));
    for (int i = 0; i < limit; ++i) {
      TreeIoEntry& entry = card.Io(i);
      const int kind = DcpKindOfIo(entry.kind);
      if (kind < 0) continue;
      EnsureTab(kind);
      Count(kind, (entry.flags & sysdef::kNodeLive) != 0, (entry.flags & sysdef::kNodeCaptured) != 0, &entry.flags,
            sysdef::kNodeCaptured);
      // Unused entries are skipped after they are counted, so the summary still includes them.
      if (ignoreUnused && entry.used == 0 && !(entry.flags & kIoUsedFlag)) continue;
      int row = -1;
      if (kind == currentKind_) {
        row = FindOrInsertRow(entry.item, w.previous);
        if (row >= 0) w.previous = row;
      }
      // Called for off-tab entries too, with row -1, so the on counts and the output states stay
      // current on every tab.
      ShowIoRowOf(w.refs, net, unit, words, record, card, entry, row, kind);
    }
  }
}

// Walks the links in model order. A source link sets the input side for the targets that follow
// it. Each target adds one listed and one missing, and the missing is taken back when both sides
// are present.
void DcpMonitorViews::DirectLinks(Walk& w, NetNode& net) {
  w.linksWalked = true;
  if (!w.refs.model) return;
  sysdef::SystemCompiler& model = *w.refs.model;
  struct Side {
    UnitNode* unit = nullptr;
    CardNode* card = nullptr;
    TreeIoEntry* entry = nullptr;
    bool present = false;
  };
  Side input;
  bool haveInput = false;
  for (const sysdef::LinkNode& link : model.links) {
    if (!link.source && !link.target) continue;
    Side side;
    const std::size_t listed = link.unitListIndex;
    // unitListIndex counts from 1; 0, or an index past the list, leaves the side empty. Units are
    // searched in the given network only.
    if (listed >= 1 && listed <= model.mapping.unitList.size()) {
      const sysdef::EsnBytes& esn = model.mapping.unitList[listed - 1].esn;
      for (int u = 0; u < net.UnitCount() && u < kMaxUnits && !side.unit; ++u)
        if (net.UnitAt(u)->esn == esn) side.unit = net.UnitAt(u);
      // The low seven bits of the card byte give the slot.
      const int slot = link.entry.cardByte & 0x7F, io = link.entry.ioNumber;
      side.card = side.unit ? side.unit->FindCard(slot) : nullptr;
      if (side.card && io < side.card->IoCount()) side.entry = &side.card->Io(io);
      side.present = side.entry && (side.unit->flags & sysdef::kNodeLive) && (side.card->flags & sysdef::kNodeLive) &&
                     (side.entry->flags & sysdef::kNodeLive);
    }
    if (link.source) {
      input = side;
      haveInput = true;
      continue;
    }
    auto& c = counts_[kDcpKindDirectIo];
    ++c[kCountListed];
    ++c[kCountMissing];
    if (haveInput && input.present && side.present) --c[kCountMissing];
    // -2 marks a link off the Direct IO tab; the output side is still passed so that its state and
    // counts update.
    int row = -2;
    if (currentKind_ == kDcpKindDirectIo && side.entry) {
      row = FindOrInsertRow(side.entry->item, w.previous);
      if (row >= 0) w.previous = row;
    }
    if (row >= 0 && haveInput && input.entry) {
      columnOffset_ = 0;
      ShowIoRow(w.refs, net, *input.unit, *input.card, *input.entry, row, kDcpKindDirectIo);
    }
    if (side.entry) {
      // The output side draws five columns to the right of the input side.
      columnOffset_ = 5;
      ShowIoRow(w.refs, net, *side.unit, *side.card, *side.entry, row, kDcpKindDirectIo);
    }
    // Reset so that later rows draw from the base column.
    columnOffset_ = 0;
  }
}

}  // namespace monitor
