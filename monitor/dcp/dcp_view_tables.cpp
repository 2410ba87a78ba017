// The DCP monitor's tab kinds, tab and summary tables and columns, as data
// (dcp_view_tables.h).
#include "monitor/dcp/dcp_view_tables.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "sysdef/model/system_compiler.h"

namespace monitor {

namespace {

// Indexed by tab kind, so the order here must stay the order of DcpTabKind.
constexpr std::array<const char*, kDcpKinds> kCaptions = {"Networks", "Units",   "Dig Ins",   "Dig Outs", "An Ins",
                                                           "An Outs",  "Internals", "Virtuals", "Serial",  "Scripts",
                                                           "Direct IO", "Routing", "System"};

// The widest address and name an I/O row shows.
constexpr const char* kAddressSample = "8:8888888888888888:8.8";
// Sample text sizing the Unit, Name and SAF Parent columns of the Units list.
constexpr const char* kEsnSample = "8888888888888888";

// The cast to unsigned char keeps std::tolower defined for chars with the high bit set.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A null sample becomes an empty string, so that column's width comes from its caption. The braces
// fill DcpColumn in field order: caption, align, sample, hidden, sortType.
DcpColumn Col(const char* caption, DcpAlign align, const char* sample, int sortType, bool hidden = false) {
  return DcpColumn{caption, align, sample ? sample : "", hidden, sortType};
}

}  // namespace

// Any kind outside 0..12 gets "" rather than an out-of-range read.
const char* DcpKindCaption(int kind) { return kind >= 0 && kind < kDcpKinds ? kCaptions[static_cast<std::size_t>(kind)] : ""; }

// I/O kind 8 is folded into 6 so both land on the Serial tab. For example, I/O kind 8 becomes 6
// and then tab kind 8, I/O kind 0 becomes Dig Ins (2), and I/O kind 9 gives -1.
int DcpKindOfIo(int ioKind) {
  if (ioKind == 8) ioKind = 6;
  return ioKind >= 0 && ioKind <= 7 ? ioKind + 2 : -1;
}

// The sentinel fills make kindAt -1 and positionOf kDcpNoTab for every kind that is not added
// below.
DcpTabTable DcpTabTable::Opening(bool hasDirectLinks) {
  DcpTabTable t;
  t.kindAt.fill(-1);
  t.positionOf.fill(kDcpNoTab);
  t.summaryKind.fill(-1);
  for (int kind : {0, 1, 2, 3, 4, 8, 9, 10, 11, 12}) {
    // Every kind from 2 to 10 is skipped except Direct IO when direct links exist. The result is
    // tabs 0, 1, (10), 11, 12.
    if (kind >= 2 && kind <= 10 && !(kind == 10 && hasDirectLinks)) continue;
    t.kindAt[static_cast<std::size_t>(t.count)] = kind;
    t.positionOf[static_cast<std::size_t>(kind)] = t.count++;
    // Only kinds before Routing get summary rows. Routing and System, the two trees, get none.
    if (kind < kDcpKindRouting) t.summaryKind[static_cast<std::size_t>(t.summaryRows++)] = kind;
  }
  return t;
}

DcpTabTable::Inserted DcpTabTable::Insert(int kind) {
  Inserted at;
  // Only I/O tabs 2..9 can be added. A duplicate, or a full table, returns both fields as -1 and
  // changes nothing.
  if (kind < kDcpKindDigIns || kind > kDcpKindScripts || HasTab(kind) || count >= kDcpKinds) return at;
  at.tab = 0;
  while (at.tab < count && kindAt[static_cast<std::size_t>(at.tab)] < kind) ++at.tab;
  for (int p = count; p > at.tab; --p) kindAt[static_cast<std::size_t>(p)] = kindAt[static_cast<std::size_t>(p - 1)];
  kindAt[static_cast<std::size_t>(at.tab)] = kind;
  ++count;
  // Every tab after the insertion point moved right, so positionOf is rebuilt for all positions
  // rather than only the new kind.
  for (int p = 0; p < count; ++p) positionOf[static_cast<std::size_t>(kindAt[static_cast<std::size_t>(p)])] = p;
  at.summaryRow = 0;
  while (at.summaryRow < summaryRows && summaryKind[static_cast<std::size_t>(at.summaryRow)] < kind) ++at.summaryRow;
  for (int r = summaryRows; r > at.summaryRow; --r)
    summaryKind[static_cast<std::size_t>(r)] = summaryKind[static_cast<std::size_t>(r - 1)];
  summaryKind[static_cast<std::size_t>(at.summaryRow)] = kind;
  ++summaryRows;
  return at;
}

int DcpTabTable::SummaryRowOf(int kind) const {
  for (int r = 0; r < summaryRows; ++r)
    if (summaryKind[static_cast<std::size_t>(r)] == kind) return r;
  return -1;
}

std::vector<std::string> DcpParameterCaptions(const sysdef::SystemCompiler* model, int ioKind,
                                              const DcpColumnOptions& options) {
  std::vector<std::string> captions;
  // Without a model, or with a class outside the named ones, there are no parameter columns.
  if (!model || ioKind < 0 || ioKind >= sysdef::kNamedIoClasses) return captions;
  // Serial I/Os of both classes share one tab and so one set of columns.
  auto matches = [ioKind](int ioClass) { return ioClass == ioKind || (ioKind == 6 && ioClass == 8); };
  // The column count is the largest parameterCount among every record's I/O entries of the
  // matching classes, capped at the number of name positions.
  int most = 0;
  for (const sysdef::UnitRecord& record : model->units)
    for (const sysdef::IoEntry& io : record.ioEntries)
      if (matches(io.ioClass)) most = std::max(most, static_cast<int>(io.parameterCount));
  most = std::min(most, static_cast<int>(sysdef::kParameterNamePositions));
  // Names always come from the row of ioKind, so class 8 entries are shown with class 6's names.
  const auto& names = model->parameterNames[static_cast<std::size_t>(ioKind)];
  for (int j = 0; j < most; ++j) {
    std::string name = names[static_cast<std::size_t>(j)];
    // An empty or one-space name is numbered by position. For example, j = 2 gives "param2".
    if (name.empty() || name == " ") {
      char text[16];
      std::snprintf(text, sizeof text, "param%d", j);
      name = text;
    }
    if (options.showRates) {
      const std::string low = Lower(name);
      // The case-blind test keeps the original spelling when appending. For example, "Gas_FLOW"
      // becomes "Gas_FLOWrate", and any "period" becomes "rate/hr".
      if (low == "period") name = "rate/hr";
      else if (low.size() >= 5 && low.compare(low.size() - 5, 5, "_flow") == 0) name += "rate";
    }
    captions.push_back(name);
  }
  return captions;
}

std::vector<DcpColumn> DcpColumns(int kind, const DcpColumnOptions& o, const sysdef::SystemCompiler* model) {
  using A = DcpAlign;
  const bool names = o.showNames;
  switch (kind) {
    case kDcpKindNetworks:
      return {Col("Net", A::Centre, "Net", kSortNumber),
              Col("Route", A::Left, "Network 255", kSortText),
              Col("Present", A::Centre, nullptr, kSortText),
              Col("Extra", A::Centre, nullptr, kSortText),
              Col("Type", A::Centre, "2x2T", kSortText),
              Col("Cycle", A::Centre, nullptr, kSortNumber),
              Col("Frequency", A::Centre, "555666888", kSortNumber),
              Col("Base Power", A::Centre, nullptr, kSortNumber)};
    case kDcpKindUnits: {
      // The Units columns are indexed 0..23 here, which is list column 1..24. With showNames, Unit
      // is hidden and Name is shown; without it, the reverse.
      std::vector<DcpColumn> c(24);
      c[0] = Col("Unit", A::Left, kEsnSample, kSortText, names);
      c[1] = Col("Name", A::Left, kEsnSample, kSortText, !names);
      c[2] = Col("Net", A::Centre, nullptr, kSortNumber);
      c[3] = Col("Present", A::Centre, "Updated", kSortText);
      c[4] = Col("Extra", A::Centre, nullptr, kSortText);
      c[5] = Col("Routed", A::Centre, "Missing", kSortText);
      c[6] = Col("State", A::Centre, "In Discovery", kSortText);
      c[7] = Col("Progress", A::Centre, nullptr, kSortNumberThenText);
      c[8] = Col("Status", A::Centre, "03CC3F3F", kSortText);
      c[9] = Col("SAF Parent", A::Left, kEsnSample, kSortText);
      c[10] = Col("Parent", A::Centre, "Present", kSortText);
      c[11] = Col("RSSI", A::Centre, nullptr, kSortNumber);
      c[12] = Col("rRSSI", A::Centre, nullptr, kSortNumber);
      c[13] = Col("Vbatt", A::Centre, "18.888V", kSortNumber);
      c[14] = Col("Batt", A::Centre, "Warn", kSortText);
      c[15] = Col("Temp C", A::Centre, nullptr, kSortNumber);
      c[16] = Col("Time of Data", A::Centre, "29/12/99 23:59:59", kSortText);
      c[17] = Col("Type", A::Centre, "Rem ", kSortText);
      // In detail mode the firmware cell carries extra text, so it sorts as text instead of as a
      // number.
      c[18] = Col("FW", A::Left, o.detailMode ? "8.88X  " : "8.88", o.detailMode ? kSortText : kSortNumber);
      c[19] = Col("Drops", A::Right, nullptr, kSortNumber);
      // The link figures take room only in detail mode.
      c[20] = Col("TxL", A::Centre, "88:88", kSortNumber, !o.detailMode);
      c[21] = Col("RxL", A::Centre, "888", kSortNumber, !o.detailMode);
      c[22] = Col("Latency", A::Centre, "8:888", kSortText, !o.detailMode);
      c[23] = Col("Arc", A::Centre, "888", kSortNumber, !o.detailMode);
      return c;
    }
    // Direct IO has an input side of five columns, an output side of five, then Information. With
    // names, each address column narrows to "Addr".
    case kDcpKindDirectIo:
      return {Col("Input Name", A::Left, kAddressSample, kSortText, !names),
              names ? Col("Addr", A::Left, "8.8", kSortText) : Col("Input Address", A::Left, kAddressSample, kSortText),
              Col("Present", A::Centre, nullptr, kSortText),
              Col("Value", A::Centre, nullptr, kSortNumber),
              Col("Count", A::Right, "88888", kSortNumber),
              Col("Output Name", A::Left, kAddressSample, kSortText, !names),
              names ? Col("Addr", A::Left, "8.8", kSortText) : Col("Output Address", A::Left, kAddressSample, kSortText),
              Col("Present", A::Centre, nullptr, kSortText),
              Col("Actual", A::Centre, nullptr, kSortNumber),
              Col("Desired", A::Centre, nullptr, kSortNumber),
              Col("Information", A::Left, "Change To 0", kSortText)};
    default:
      break;
  }
  // Routing, System and unknown kinds have no list columns.
  if (kind < kDcpKindDigIns || kind > kDcpKindScripts) return {};
  std::vector<DcpColumn> c = {
      Col("Name", A::Left, kAddressSample, kSortText, !names),
      names ? Col("Addr", A::Left, "8.8", kSortText) : Col("Address", A::Left, kAddressSample, kSortText),
      Col("Present", A::Centre, nullptr, kSortText), Col("Extra", A::Centre, "BadCard", kSortText)};
  // Subtracting 2 turns the tab kind into the I/O kind. The Serial tab (8) asks for I/O kind 6,
  // which also matches class 8.
  for (const std::string& name : DcpParameterCaptions(model, kind - 2, o)) {
    DcpColumn p = Col("", A::Centre, nullptr, kSortNumber);
    p.caption = name;
    c.push_back(p);
  }
  // Information is appended last, so its list column equals the column count.
  if (kind == kDcpKindDigOuts) c.push_back(Col("Information", A::Left, "Change To 0", kSortText));
  return c;
}

// List columns start at 1 after the hidden colour column, so columns.size() is the last column.
// For Direct IO, 6 plus the output side's offset of 5 gives list column 11.
int DcpInformationColumn(int kind, const std::vector<DcpColumn>& columns) {
  if (kind == kDcpKindDirectIo) return 6;
  if (kind == kDcpKindDigOuts) return static_cast<int>(columns.size());
  return -1;
}

DcpCheckBoxes DcpCheckBoxesOf(int kind) {
  DcpCheckBoxes b;
  // The box is shown for every kind in range except Networks, Units, Direct IO and Routing.
  b.ignoreUnused = kind >= 0 && kind < kDcpKinds && kind != kDcpKindNetworks && kind != kDcpKindUnits &&
                   kind != kDcpKindDirectIo && kind != kDcpKindRouting;
  b.showRates = kind == kDcpKindDigIns || kind == kDcpKindScripts;
  b.showNames = kind >= kDcpKindUnits && kind <= kDcpKindDirectIo;
  return b;
}

// For example, a sample width of 20 gives 40, and a width of 50 gives 62.
int DcpColumnWidth(int textWidth) { return std::max(textWidth + 12, 40); }

}  // namespace monitor
