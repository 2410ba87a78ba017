/*
 * Turns a system's TempHost row and the bus catalogue into the dialog's opening state, checks what
 * OK submits and builds the statements that write it back. Load must run first: it reads the row
 * and fills ranges_ with the catalogue range of every list, box and edit parameter, and the other
 * methods look parameters up there. Each list is filled from the catalogue's options or by
 * stepping through a numeric range, and a long range is passed on to be filled in batches. Save
 * runs the built statements, followed by the caller's own, through RunStatementsAsOneChange, so
 * all of them are kept or undone together.
 */
#include "ioconfig/settings/host_config_model.h"

#include <algorithm>

#include "configdb/workingcopy/host_records.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/settings/host_config_ids.h"

namespace ioconfig {
namespace {

constexpr unsigned kTrace = 45140;
// Reported by Save when the combined change fails.
constexpr const char* kNotCommitted = "Errors occurred, no changes commited to database. ";
// Entries of a large range shown before the rest arrives in batches.
constexpr int kFirstBatch = 1000;

// Pairs a dialog control id with its parameter name, which is at once the catalogue parameter, the
// TempHost column and the key of ranges_.
struct Field {
  int id;
  const char* param;
};
// The lists in the order the dialog fills them.
constexpr Field kLists[] = {{kHcHostId, "BusID"},         {kHcSecondId, "SecondID"},
                            {kHcTxDelay, "TxDelay"},      {kHcTimeOut, "ErrorTimeOut"},
                            {kHcProtocol, "Interface"},   {kHcSpeed, "Speed"},
                            {kHcParity, "Parity"},        {kHcErrorsReportId, "ErrorsReportID"},
                            {kHcRefresh, "RefreshRemotes"}, {kHcPeriod, "MaximumPeriod"},
                            {kHcDout, "DoutDelay"}};
// Check boxes stored as "Yes" or "No" text: Load ticks a box on "Yes" in any case, and
// SaveStatements writes back one of the two words.
constexpr Field kBoxes[] = {{kHcReverseBits, "ReverseBitOrder"},
                            {kHcHiResBattery, "HiResBattery"},
                            {kHcNoTotaliserLog, "DisableTotaliserLogging"},
                            {kHcNoEventLog, "DisableEventLogging"},
                            {kHcDinPeriods, "ReportDinPeriods"}};
// Like Field, with the label Validate puts into its messages.
struct Checked {
  int id;
  const char* param;
  const char* label;
};
// The numbers OK checks against the bus's range, in order.
constexpr Checked kNumbers[] = {{kHcHostId, "BusID", "Bus ID"},           {kHcSecondId, "SecondID", "Second ID"},
                                {kHcTxDelay, "TxDelay", "Tx Delay"},      {kHcTimeOut, "ErrorTimeOut", "Error TimeOut"},
                                {kHcCoil, "CoilOffset", "Coil Offset"},   {kHcInput, "InputOffset", "Input Offset"},
                                {kHcCoil2, "CoilOffset2", "Second Coil Offset"},
                                {kHcInput2, "InputOffset2", "Second Input Offset"}};
// Offset edit boxes: loaded as the text of a number and written back only when their text parses
// as a whole number.
constexpr Field kEdits[] = {
    {kHcCoil, "CoilOffset"}, {kHcInput, "InputOffset"}, {kHcCoil2, "CoilOffset2"}, {kHcInput2, "InputOffset2"}};

// The two-wire group; ApplyBusRules hides all of it unless the system type is 2.
constexpr int kTwoWireControls[] = {kTwGroup,         kTwMaxRtuLabel,      kTwMaxRtu,         kTwSlotsLabel,
                                    kTwSlots,         kTwBitWidthLabel,    kTwBitWidth,       kTwClearLabel,
                                    kTwClearLabel2,   kTwClearDelay,       kTwStaggerLabel,   kTwStagger,
                                    kTwRateLabel,     kTwRate,             kTwTripCurrentLabel, kTwTripCurrent,
                                    kTwTripPeriodLabel, kTwTripPeriod,     kTwRestore};

// The unit follows the maximum directly, so callers put any space inside it: minimum 0, maximum
// 500 and "ms" give "(0 - 500ms)".
std::string RangeText(const BusRange& r, const char* unit) {
  return "(" + std::to_string(r.minimum) + " - " + std::to_string(r.maximum) + unit + ")";
}

// A missing id reads as an empty string rather than failing; each caller decides what empty means.
template <typename Map>
std::string TextOf(const Map& map, int id) {
  const auto it = map.find(id);
  return it == map.end() ? std::string() : it->second;
}

// The second ID is in use only with a default text and a maximum of at least 0; Validate and
// SaveStatements skip it otherwise.
bool SecondIdEnabled(const BusRange& range) { return !range.defaultText.empty() && range.maximum >= 0; }

}  // namespace

// catalogue_ is built from the member request_, not the moved-from parameter, which works because
// request_ is declared before catalogue_.
HostConfigModel::HostConfigModel(HostConfigRequest request)
    : request_(std::move(request)), catalogue_(request_.catalogue, request_.busType) {}

// A parameter the catalogue reports absent, or one not in ranges_, counts as absent, so checks and
// writes skip it.
bool HostConfigModel::Present(const std::string& param) const {
  const auto it = ranges_.find(param);
  return it != ranges_.end() && it->second.present;
}

HostConfigState HostConfigModel::Load(const std::string& templateCaption) {
  row_ = HostRow::Read(request_.user, request_.systemId, request_.busType);
  // Clearing first drops the ranges of an earlier Load, so a second call refreshes the model from
  // scratch.
  ranges_.clear();
  for (const Field& f : kLists) ranges_[f.param] = catalogue_.Range(f.param);
  for (const Field& f : kBoxes) ranges_[f.param] = catalogue_.Range(f.param);
  for (const Field& f : kEdits) ranges_[f.param] = catalogue_.Range(f.param);

  HostConfigState state;
  state.caption = templateCaption + " - " + request_.busType;
  // System type 2 is the two-wire kind; the wider window makes room for the two-wire group, which
  // is hidden on other systems.
  state.twoWire = request_.systemTypeId == 2;
  state.width = state.twoWire ? 720 : 480;
  for (const Field& f : kLists) state.lists.push_back(FillList(f.id, f.param));
  for (const Field& f : kBoxes) {
    // Ticked only when the stored text, or the bus default if none is stored, equals "Yes" in any
    // case; any other text leaves it clear.
    state.boxes[f.id] = CString(row_.Text(f.param, ranges_[f.param])).EqualsNoCase("Yes");
  }
  for (const Field& f : kEdits) {
    const BusRange& r = ranges_[f.param];
    // A present offset without a stored number or a default shows "-1", since Int returns -1 then;
    // an absent one shows empty.
    state.texts[f.id] = r.present ? std::to_string(row_.Int(f.param, r)) : std::string();
  }
  state.texts[kHcHostIdRange] = RangeText(ranges_["BusID"], "");
  state.texts[kHcSecondIdRange] = RangeText(ranges_["SecondID"], "");
  state.texts[kHcTxDelayRange] = RangeText(ranges_["TxDelay"], "ms");
  state.texts[kHcTimeOutRange] = RangeText(ranges_["ErrorTimeOut"], " sec");
  state.texts[kHcRefreshRange] = "(minutes, 0 = off)";
  state.texts[kHcPeriodRange] = "(30 sec - 64 min)";
  state.texts[kHcDoutRange] = "(seconds, 0 = off)";
  // Runs after the range labels are set because it may clear the second ID's label.
  ApplyBusRules(state);
  // Playback is a system-wide flag in TempSystems, not a host column; any nonzero value counts as
  // on.
  state.playback = configdb::SqlQueryInt(request_.user, "SELECT Playback FROM TempSystems WHERE SystemID = " +
                                                            configdb::IntToStr(request_.systemId),
                                         kTrace + 1) != 0;
  return state;
}

// MaximumPeriod stores an option's position, other option lists store the option text, and min/max
// parameters list the steps of their range.
HostListState HostConfigModel::FillList(int listId, const std::string& param) const {
  HostListState list;
  list.listId = listId;
  list.param = param;
  const BusRange& range = ranges_.at(param);
  if (param == "MaximumPeriod") {
    // Stored as the option's position (0 = "30 seconds" ... 7 = "64 minutes").
    list.entries = catalogue_.Options(param);
    const int stored = row_.Int(param, range);
    const int count = static_cast<int>(list.entries.size());
    // A stored position outside the options falls back to the first option, or to none when there
    // are no options: a stored 9 with 8 options selects 0.
    list.selected = stored >= 0 && stored < count ? stored : (count > 0 ? 0 : -1);
    return list;
  }
  if (!catalogue_.IsMinMax(param)) {
    list.entries = catalogue_.Options(param);
    const CString current = row_.Text(param, range);
    // The stored or default text is matched case-insensitively; with no match the first option is
    // selected rather than none.
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
      if (current.EqualsNoCase(list.entries[i].c_str())) {
        list.selected = static_cast<int>(i);
        break;
      }
    }
    if (list.selected < 0 && !list.entries.empty()) list.selected = 0;
    return list;
  }
  const int current = row_.Int(param, range);
  RangeListFill fill(range.minimum, range.maximum, range.step, current, range.defaultValue);
  // Such a fill offers only the default, and the SQL log records the parameter, bus, step and
  // range.
  if (fill.StepInvalid()) {
    configdb::SqlLog("Host parameter " + param + " on " + request_.busType + ": step " + std::to_string(range.step) +
                     " cannot list " + std::to_string(range.minimum) + " to " + std::to_string(range.maximum) +
                     "; only the default " + std::to_string(range.defaultValue) + " is offered\r\n");
  }
  // A deferred range shows its first kFirstBatch entries now and hands on the rest; entry 0 is
  // selected rather than the current value's position.
  if (fill.Deferred()) {
    list.entries = fill.NextBatch(kFirstBatch);
    list.selected = list.entries.empty() ? -1 : 0;
    list.batches = std::move(fill);
    return list;
  }
  // A short range is listed in one call, and the position the fill gives for the current value is
  // selected.
  list.entries = fill.NextBatch(static_cast<int>(fill.Count()));
  list.selected = static_cast<int>(fill.CurrentIndex());
  return list;
}

// A parameter is missing for the bus when its catalogue default text is empty; its controls are
// disabled or hidden, but its list stays in the state.
void HostConfigModel::ApplyBusRules(HostConfigState& state) const {
  auto disable = [&state](std::initializer_list<int> ids) { state.disabled.insert(ids); };
  auto hide = [&state](std::initializer_list<int> ids) { state.hidden.insert(ids); };
  auto missing = [this](const char* param) { return ranges_.at(param).defaultText.empty(); };
  const BusRange& second = ranges_.at("SecondID");
  // With a default but a negative maximum, the second ID is disabled and its label emptied; with
  // no default, the whole second group is hidden further down.
  if (!missing("SecondID") && second.maximum < 0) {
    disable({kHcSecondIdLabel, kHcSecondIdRange, kHcSecondId});
    state.texts[kHcSecondIdRange].clear();
  }
  if (missing("ErrorTimeOut")) disable({kHcTimeOutRange, kHcTimeOutLabel, kHcTimeOut});
  if (missing("CoilOffset")) disable({kHcCoil, kHcInput, kHcCoilLabel, kHcInputLabel});
  if (missing("CoilOffset2")) hide({kHcCoil2, kHcInput2, kHcCoil2Label, kHcInput2Label});
  if (missing("BusID")) disable({kHcHostIdLabel, kHcHostId, kHcHostIdRange});
  if (missing("SecondID")) hide({kHcSecondGroup, kHcSecondIdLabel, kHcSecondIdRange, kHcSecondId});
  // Clearing the tick as well keeps the state from carrying a value the user cannot see or change.
  if (missing("ReverseBitOrder")) {
    state.boxes[kHcReverseBits] = false;
    hide({kHcReverseBits});
  }
  if (missing("Speed")) disable({kHcSpeedLabel, kHcSpeed});
  if (missing("Parity")) disable({kHcParityLabel, kHcParity});
  if (missing("TxDelay")) disable({kHcTxDelayLabel, kHcTxDelay, kHcTxDelayRange});
  // These controls are hidden on every bus, whatever the catalogue gives; the playback flag is
  // still read and written.
  hide({kHcProtocolLabel, kHcProtocol, kHcErrorsReportId, kHcPlaybackGroup, kHcPlayback});
  if (!state.twoWire) state.hidden.insert(std::begin(kTwoWireControls), std::end(kTwoWireControls));
}

// Checks fields in kNumbers order and returns the first failure so that the dialog can focus it;
// absent parameters and a disabled second ID are skipped.
std::optional<HostFieldFailure> HostConfigModel::Validate(const HostConfigEntries& entries) const {
  for (const Checked& c : kNumbers) {
    if (!Present(c.param)) continue;
    const BusRange& range = ranges_.at(c.param);
    if (c.id == kHcSecondId && !SecondIdEnabled(range)) continue;
    const std::string text = TextOf(entries.texts, c.id);
    const std::string label = c.label;
    // The character check comes first, so a text that fails IsNumericText gets the
    // invalid-character message, not the range one.
    if (!configdb::IsNumericText(CString(text), false)) {
      return HostFieldFailure{c.id, label, label + " contains invalid character!"};
    }
    // An empty field counts as 0 and must still fall within the range; a text ParseWholeNumber
    // rejects fails as out of range. With minimum 1, maximum 247 and "300", Bus ID fails with "Bus
    // ID out of range!".
    const std::optional<int> value = text.empty() ? std::optional<int>(0) : ParseWholeNumber(text);
    if (!value || *value < range.minimum || *value > range.maximum) {
      return HostFieldFailure{c.id, label, label + " out of range!"};
    }
  }
  return std::nullopt;
}

std::vector<BoundStatement> HostConfigModel::SaveStatements(const HostConfigEntries& entries) const {
  // The columns are read from the table itself, so a parameter the table lacks is skipped instead
  // of failing the update.
  const std::vector<std::string> columns = TableColumns(request_.user, "TempHost");
  auto hasColumn = [&columns](const std::string& name) {
    return std::find(columns.begin(), columns.end(), name) != columns.end();
  };
  // Only what the catalogue gives this bus is written: a bus without a
  // Host ID keeps the one it has instead of taking 0 from the empty list.
  std::string sets;
  configdb::SqlParams params;
  // Numbers are bound as text and cast in SQL; params are added in the same order as the
  // placeholders, and busType is appended last for the WHERE clause.
  auto set = [&](const std::string& column, const std::string& value, bool number) {
    if (!Present(column) || !hasColumn(column)) return;
    if (!sets.empty()) sets += ", ";
    sets += column + (number ? " = CAST(? AS INTEGER)" : " = ?");
    params.emplace_back(value);
  };
  for (const Field& f : kLists) {
    const std::string param = f.param;
    const std::string text = TextOf(entries.texts, f.id);
    if (param == "SecondID" && !SecondIdEnabled(ranges_.at(param))) continue;
    // The selected position is written rather than the entry text; with no selection (-1) the
    // stored value is left unchanged.
    if (param == "MaximumPeriod") {
      const auto it = entries.selections.find(f.id);
      if (it != entries.selections.end() && it->second >= 0) set(param, std::to_string(it->second), true);
      continue;
    }
    // Unlike the offset edits below, a min/max list with empty text writes 0.
    if (catalogue_.IsMinMax(param)) {
      const std::optional<int> value = text.empty() ? std::optional<int>(0) : ParseWholeNumber(text);
      // An empty list (a range without entries) counts as 0, as OK's check does.
      if (value) set(param, std::to_string(*value), true);
      continue;
    }
    // An option list with empty text leaves its column as it is.
    if (!text.empty()) set(param, text, false);
  }
  for (const Field& f : kBoxes) {
    const auto it = entries.boxes.find(f.id);
    set(f.param, it != entries.boxes.end() && it->second ? "Yes" : "No", false);
  }
  // An empty offset, or one that is not a whole number, leaves its column unchanged.
  for (const Field& f : kEdits) {
    const std::optional<int> value = ParseWholeNumber(TextOf(entries.texts, f.id));
    if (value) set(f.param, std::to_string(*value), true);
  }

  std::vector<BoundStatement> statements;
  const std::string system = std::to_string(request_.systemId);
  // With nothing to set, no row update is built, but the global copies and the playback update
  // still follow.
  if (!sets.empty()) {
    params.emplace_back(request_.busType);
    statements.push_back({"UPDATE TempHost SET " + sets + " WHERE SystemID = " + system + " AND BusType = ?", params});
  }
  // The shared parameters follow into the system's other bus rows, from a
  // row that exists and only for what the catalogue gives this bus.
  for (const std::string& param : catalogue_.GlobalParams()) {
    // The name goes into the SQL text itself, so only plain column names that the table has are
    // used, and each is quoted.
    if (!configdb::IsPlainColumnName(CString(param)) || !hasColumn(param)) continue;
    // Uses the catalogue's range directly, since ranges_ holds only the dialog's own fields.
    if (!catalogue_.Range(param).present) continue;
    const std::string column = "\"" + param + "\"";
    // Copies this bus's value into every other bus row of the system; without the EXISTS guard, a
    // missing row here would make the sub-select write NULL.
    statements.push_back({"UPDATE TempHost SET " + column + " = (SELECT " + column +
                              " FROM TempHost WHERE SystemID = " + system + " AND BusType = ? LIMIT 1) WHERE SystemID = " +
                              system + " AND BusType <> ? AND EXISTS (SELECT 1 FROM TempHost WHERE SystemID = " +
                              system + " AND BusType = ?)",
                          {request_.busType, request_.busType, request_.busType}});
  }
  // Written on every save, whether or not any host column changed.
  statements.push_back({"UPDATE TempSystems SET Playback = " + std::string(entries.playback ? "1" : "0") +
                            " WHERE SystemID = " + system,
                        {}});
  return statements;
}

// The row statements come first and the caller's after them, all in one change, so if one of the
// caller's statements fails the host row is undone too.
bool HostConfigModel::Save(const HostConfigEntries& entries, const std::vector<BoundStatement>& more) const {
  std::vector<BoundStatement> statements = SaveStatements(entries);
  statements.insert(statements.end(), more.begin(), more.end());
  if (RunStatementsAsOneChange(request_.user, statements, kTrace + 10)) return true;
  configdb::ReportError(kNotCommitted, 1, __FILE__, __LINE__);
  return false;
}

// Stops at the first statement whose SqlExec returns nonzero and hands false to RunAsOneChange;
// success is a return of 0 from it.
bool RunStatementsAsOneChange(sqlite3* db, const std::vector<BoundStatement>& statements, unsigned trace) {
  return RunAsOneChange(db, trace, [&] {
           for (const BoundStatement& s : statements) {
             if (configdb::SqlExec(db, s.sql.c_str(), trace + 5, s.params) != 0) return false;
           }
           return true;
         }) == 0;
}

}  // namespace ioconfig
