/*
 * Loads, shows and saves one unit's settings. Open reads the unit's kind from TempBaseUnit and
 * that kind's tabs from the catalogue. It then fills values_, indexed by SettingItemID 1 to 12,
 * with catalogue defaults and overwrites them with stored TempUnitSetting values; the Dout and Din
 * tabs instead get scratch tick tables built from the unit's I/O points. ShowTab rebuilds page_
 * for one tab, while ChooseRow and SyncTicks fold the user's choices back into values_ and the
 * tick tables. Save replaces all the unit's TempUnitSetting rows in one change. Open must come
 * first, because every later step reads the kind, tabs, values and tables it fills.
 */
#include "ioconfig/settings/unit_setup_model.h"

#include <cstdlib>

#include "configdb/lookups/record_lookups.h"
#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/sql_batch.h"
#include "ioconfig/settings/setting_lists.h"
#include "platform/version_compare.h"

namespace ioconfig::settings {
namespace {

constexpr unsigned kTrace = 57200;
// The Dout and Din ticks are stored under these two item IDs as card and I/O rows with no value;
// neither is in kItems.
constexpr int kDoutItem = 13;
constexpr int kDinItem = 14;
constexpr const char* kDoutTable = "UnitSetting_Dout";
constexpr const char* kDinTable = "UnitSetting_Din";

// The valued setting items: their catalogue name (as the catalogue spells
// it), tab and row. The stored rows carry these SettingItemIDs.
struct Item {
  int id;
  const char* name;
  int tab;
  int row;
};
// Each (tab, row) pair appears once, so ItemAt finds at most one item. Every id is at most 12 and
// indexes values_ directly.
constexpr Item kItems[] = {
    {6, "General_OutPower", 1, 1},  {5, "General_FireVoltage", 1, 2}, {1, "Battery_Good", 2, 1},
    {2, "Battery_Warn", 2, 2},      {3, "Battery_Low", 2, 3},         {4, "Battery_Failed", 2, 4},
    {8, "CommCheck_Idle:", 5, 1},   {9, "CommCheck_Output", 5, 2},    {10, "Rate_Increases", 6, 1},
    {11, "Rate_Decreases", 6, 2},   {12, "After Timeout", 6, 3},      {7, "RateWindow", 6, 4},
};

// Items 1 to 6 hold volts and milliwatts, 7 to 12 whole numbers.
bool IsWhole(int item) { return item >= 7; }

// 0 means no valued item, e.g. for any row of tab 3 or 4. ChooseRow treats 0 as nothing to change.
int ItemAt(int tab, int row) {
  for (const Item& item : kItems) {
    if (item.tab == tab && item.row == row) return item.id;
  }
  return 0;
}

// Upper case, because the catalogue query compares against upper(UnitType). kNone gives the empty
// word, but LoadSettingsTabs returns before using it.
const char* KindWord(UnitKind kind) {
  switch (kind) {
    case UnitKind::kBase: return "BASEUNIT";
    case UnitKind::kDcp: return "DCPUNIT";
    case UnitKind::kNonDcp252: return "NONDCP252";
    case UnitKind::kNonDcp253: return "NONDCP253";
    case UnitKind::kNone: break;
  }
  return "";
}

// Whole items go through atoi, so "2.7" gives 2. Text that is not a number gives 0 either way.
double Number(const std::string& text, bool whole) {
  return whole ? static_cast<double>(std::atoi(text.c_str())) : std::atof(text.c_str());
}

}  // namespace

// Only a non-base unit that can be SAF is split by firmware. A CompareVersions result of zero or
// less against "2.52" gives kNonDcp252; any other result gives kNonDcp253.
UnitKind UnitKindOf(bool isBase, bool canBeSaf, const std::string& firmwareVersion) {
  if (isBase) return UnitKind::kBase;
  if (!canBeSaf) return UnitKind::kDcp;
  return platform::CompareVersions(firmwareVersion, "2.52") <= 0 ? UnitKind::kNonDcp252 : UnitKind::kNonDcp253;
}

void UnitSetupModel::Open() {
  // Zeroing first means items of tabs the kind lacks hold 0, and Save skips items 1 to 6 while
  // they are 0.
  values_.fill(0.0);
  LoadUnitKind();
  LoadSettingsTabs();
  modified_ = false;
  LoadItemDefaults();
  LoadStoredSettings();
}

void UnitSetupModel::LoadUnitKind() {
  kind_ = UnitKind::kNone;
  configdb::SqlRows rows(db_.user,
                         "SELECT IsBase, CanBeSAF, FirmwareVersion FROM TempBaseUnit WHERE UnitID = " +
                             configdb::IntToStr(unitId_),
                         kTrace + 1);
  // A unit with no TempBaseUnit row stays kNone, so it gets no tabs.
  if (rows.Next()) kind_ = UnitKindOf(rows.Int(0) != 0, rows.Int(1) != 0, rows.Text(2).str());
}

void UnitSetupModel::LoadSettingsTabs() {
  tabs_.clear();
  if (kind_ == UnitKind::kNone) return;
  configdb::SqlRows rows(db_.catalogue,
                         "SELECT TabID, TabName, LabelString FROM UnitSettings_View WHERE upper(UnitType) = ? "
                         "ORDER BY TabID",
                         kTrace + 2, {CString(KindWord(kind_))});
  while (tabs_.size() < 6 && rows.Next()) tabs_.push_back({rows.Int(0), rows.Text(1).str(), rows.Text(2).str()});
}

bool UnitSetupModel::HasTab(int tabId) const {
  for (const Tab& tab : tabs_) {
    if (tab.id == tabId) return true;
  }
  return false;
}

void UnitSetupModel::LoadItemDefaults() {
  for (const Item& item : kItems) {
    // Items of tabs the kind lacks keep the 0 left by Open.
    if (!HasTab(item.tab)) continue;
    const CString value = configdb::SqlQueryText(
        db_.catalogue, "SELECT DefValue FROM UnitSettingItems WHERE ItemName = ?", kTrace + 3, {CString(item.name)});
    values_[static_cast<std::size_t>(item.id)] = Number(value.str(), IsWhole(item.id));
  }
  // The last argument is the initial Tick of every row: outputs start ticked, inputs not.
  if (HasTab(3)) CreateTickTable(kDoutTable, "DO", 1);
  if (HasTab(4)) CreateTickTable(kDinTable, "DI", 0);
}

void UnitSetupModel::CreateTickTable(const char* table, const char* ioType, int tick) {
  // An existing table is kept as it is, so a second Open does not add its rows twice.
  if (configdb::TableExists(db_.scratch, table)) return;
  const CString name(table);
  configdb::SqlExec(db_.scratch,
                    "CREATE TABLE " + name +
                        " (ID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CardNumber INTEGER, IONumber INTEGER, "
                        "Tick INTEGER)",
                    kTrace + 4);
  // DISTINCT gives one row per card and I/O pair. The user database is reached from the scratch
  // connection through the UserDB prefix.
  configdb::SqlExec(db_.scratch,
                    "INSERT INTO " + name + " (CardNumber, IONumber, Tick) SELECT DISTINCT CardNumber, IONumber, " +
                        configdb::IntToStr(tick) + " FROM UserDB.IOParams_View WHERE UnitID = " +
                        configdb::IntToStr(unitId_) + " AND IOType = '" + ioType + "' ORDER BY CardNumber, IONumber",
                    kTrace + 5);
}

bool UnitSetupModel::HasStoredSetting(int item) const {
  return configdb::SqlQueryInt(db_.user,
                               "SELECT COUNT(*) FROM TempUnitSetting WHERE UnitID = " + configdb::IntToStr(unitId_) +
                                   " AND SettingItemID = " + configdb::IntToStr(item),
                               kTrace + 6) > 0;
}

void UnitSetupModel::LoadStoredSettings() {
  const CString unit = configdb::IntToStr(unitId_);
  for (const Item& item : kItems) {
    // Only items with a stored row replace their default, so a stored 0 stays 0.
    if (!HasTab(item.tab) || !HasStoredSetting(item.id)) continue;
    const CString value = configdb::SqlQueryText(db_.user,
                                                 "SELECT SettingValue FROM TempUnitSetting WHERE UnitID = " + unit +
                                                     " AND SettingItemID = " + configdb::IntToStr(item.id),
                                                 kTrace + 7);
    values_[static_cast<std::size_t>(item.id)] = Number(value.str(), IsWhole(item.id));
  }
  // Stored tick rows replace the first ticks: outputs all ticked, inputs none.
  auto ticksOf = [&](int tab, int item, const char* table) {
    // The table is rewritten only when the item has at least one stored tick row. Then exactly the
    // stored pairs end up ticked; e.g. one stored Dout row for card 1, I/O 2 leaves only that
    // output ticked.
    if (!HasTab(tab) || !HasStoredSetting(item)) return;
    configdb::SqlExec(db_.scratch,
                      "UPDATE " + CString(table) +
                          " SET Tick = CASE WHEN EXISTS (SELECT 1 FROM UserDB.TempUnitSetting s WHERE s.UnitID = " +
                          unit + " AND s.SettingItemID = " + configdb::IntToStr(item) + " AND s.CardNumber = " +
                          table + ".CardNumber AND s.IONumber = " + table + ".IONumber) THEN 1 ELSE 0 END",
                      kTrace + 8);
  };
  ticksOf(3, kDoutItem, kDoutTable);
  ticksOf(4, kDinItem, kDinTable);
}

int UnitSetupModel::RegionMaxPower() const {
  const int systemId = configdb::GetUnitSystemId(db_.user, unitId_);
  return configdb::SqlQueryInt(db_.user,
                               "SELECT v.MaxPower FROM SysDB.RadioCompliance_View v JOIN TempRadioSetting r ON "
                               "v.RegionName = r.Region WHERE r.SystemID = " +
                                   configdb::IntToStr(systemId),
                               kTrace + 9);
}

const UnitSetupModel::Page& UnitSetupModel::ShowTab(int index) {
  // An out-of-range index gives an empty page with tabId 0. ChooseRow and SyncTicks then do
  // nothing, since ItemAt finds no item and the tab is not 3 or 4.
  if (index < 0 || index >= static_cast<int>(tabs_.size())) {
    page_ = Page();
    return page_;
  }
  const Tab& tab = tabs_[static_cast<std::size_t>(index)];
  // Layout runs first, because the fill steps below overwrite the entries and selections it sets.
  LayoutItemRows(tab.id);
  page_.caption = tab.label;
  switch (tab.id) {
    case 1:
      FillPowerList(RegionMaxPower());
      FillFireVoltageList();
      break;
    case 2: FillBatteryLists(); break;
    case 3: FillTickList(kDoutTable, "Dout"); break;
    case 4: FillTickList(kDinTable, "Din"); break;
    case 5:
      FillCommCheckList(1);
      FillCommCheckList(2);
      break;
    case 6:
      for (int row = 1; row <= 4; ++row) FillDinReportingList(row);
      break;
    default: break;
  }
  return page_;
}

// The tab's rows as the catalogue names them; a row keeps its default as its
// only entry until its fill step replaces the list. A held value is never
// replaced by the default here: defaults apply only to items without a
// stored row (LoadItemDefaults), so a stored 0 stays 0.
void UnitSetupModel::LayoutItemRows(int tabId) {
  // The page is reset so that rows, ticks and the caption of the previous tab do not linger.
  page_ = Page();
  page_.tabId = tabId;
  configdb::SqlRows rows(db_.catalogue,
                         "SELECT LabelString, Unit, DefValue FROM UnitSettingItems WHERE TabID = " +
                             configdb::IntToStr(tabId) + " AND upper(ItemType) = 'COMBO' ORDER BY DispOrder",
                         kTrace + 10);
  int n = 0;
  // At most four COMBO items per tab are used, in DispOrder; further ones are ignored.
  while (n < 4 && rows.Next()) {
    Row& row = page_.rows[static_cast<std::size_t>(n++)];
    row.shown = true;
    row.label = rows.Text(0).str();
    row.unit = rows.Text(1).str();
    const std::string def = rows.Text(2).str();
    if (!def.empty()) {
      row.entries = {def};
      row.selected = 0;
    }
  }
  // A tab with no COMBO items, such as the Dout and Din tabs, shows the tick list instead of rows.
  page_.tickList = n == 0;
}

void UnitSetupModel::FillPowerList(int maxPower) {
  Row& row = page_.rows[0];
  row.entries.clear();
  // With no region the power list stays empty, which NeedsFirstSave reads as nothing to save yet.
  row.selected = -1;
  if (maxPower <= 0) return;
  double& power = values_[6];
  // A held power of 0 becomes 1 before matching, and values_ keeps that 1.
  if (power == 0.0) power = 1.0;
  for (double p : PowerSteps(maxPower)) row.entries.push_back(PowerValueText(p) + " mW");
  // Entries are matched by their text, e.g. the held value formatted with " mW" appended. With no
  // match the first entry is selected, but the held value is left unchanged.
  const int at = IndexOf(row.entries, PowerValueText(power) + " mW");
  row.selected = at >= 0 ? at : 0;
}

void UnitSetupModel::FillFireVoltageList() {
  const int maximum = configdb::SqlQueryInt(
      db_.catalogue, "SELECT MaxValue FROM UnitSettingItems WHERE ItemName = 'General_FireVoltage'", kTrace + 11);
  const int minimum = configdb::SqlQueryInt(
      db_.catalogue, "SELECT MinValue FROM UnitSettingItems WHERE ItemName = 'General_FireVoltage'", kTrace + 12);
  // A missing or non-positive bound keeps the row's default-only entry from layout.
  if (maximum <= 0 || minimum <= 0) return;
  Row& row = page_.rows[1];
  // The bounds go in as tenths, e.g. a maximum of 30 and a minimum of 20 become 300 and 200.
  row.entries = TenthsDown(maximum * 10, minimum * 10);
  const int at = IndexOf(row.entries, VoltText(values_[5]));
  row.selected = at >= 0 ? at : (row.entries.empty() ? -1 : 0);
}

void UnitSetupModel::FillBatteryLists() {
  const double top = configdb::SqlQueryDouble(
      db_.catalogue, "SELECT MaxValue FROM UnitSettingItems WHERE ItemName = 'Battery_Good'", kTrace + 13);
  const double floor = configdb::SqlQueryDouble(
      db_.catalogue, "SELECT MinValue FROM UnitSettingItems WHERE ItemName = 'Battery_Failed'", kTrace + 14);
  // Without a positive catalogue bound, 8.0 and 4.0 are used. All four held thresholds are passed
  // in, so each list depends on the others; this is why ChooseRow rebuilds them after any battery
  // choice.
  const BatteryLists lists =
      MakeBatteryLists(ToTenths(top > 0 ? top : 8.0), ToTenths(floor > 0 ? floor : 4.0), ToTenths(values_[1]),
                       ToTenths(values_[2]), ToTenths(values_[3]), ToTenths(values_[4]));
  const std::vector<std::string>* entries[4] = {&lists.good, &lists.warn, &lists.low, &lists.failed};
  for (int n = 0; n < 4; ++n) {
    Row& row = page_.rows[static_cast<std::size_t>(n)];
    row.entries = *entries[n];
    // Unlike the other rows there is no fallback: a held value missing from its list leaves the
    // row unselected (-1).
    row.selected = IndexOf(row.entries, VoltText(values_[static_cast<std::size_t>(n + 1)]));
  }
}

void UnitSetupModel::FillCommCheckList(int rowNumber) {
  configdb::SqlRows rows(db_.catalogue,
                         "SELECT MaxValue, MinValue, Step FROM UnitSettingItems WHERE TabID = 5 AND DispOrder = " +
                             configdb::IntToStr(rowNumber),
                         kTrace + 15);
  if (!rows.Next()) return;
  // The columns are read as MaxValue, MinValue, Step, and passed on as minimum, maximum, step.
  std::vector<std::string> entries = CommCheckEntries(rows.Int(1), rows.Int(0), rows.Int(2));
  // An empty list keeps the row's default-only entry from layout.
  if (entries.empty()) return;
  Row& row = page_.rows[static_cast<std::size_t>(rowNumber - 1)];
  row.entries = std::move(entries);
  // Row 1 reads item 8 and row 2 item 9, through ItemAt.
  const int at = IndexOf(row.entries, CommCheckText(static_cast<int>(values_[static_cast<std::size_t>(
                                          ItemAt(5, rowNumber))])));
  row.selected = at >= 0 ? at : 0;
}

void UnitSetupModel::FillDinReportingList(int rowNumber) {
  configdb::SqlRows rows(db_.catalogue,
                         "SELECT MaxValue, MinValue, Step FROM UnitSettingItems WHERE TabID = 6 AND DispOrder = " +
                             configdb::IntToStr(rowNumber),
                         kTrace + 16);
  if (!rows.Next()) return;
  // Rows 1 to 4 read items 10, 11, 12 and 7, through ItemAt.
  std::vector<std::string> entries = DinReportingEntries(rows.Int(1), rows.Int(0), rows.Int(2));
  if (entries.empty()) return;
  Row& row = page_.rows[static_cast<std::size_t>(rowNumber - 1)];
  row.entries = std::move(entries);
  const int at = IndexOf(row.entries, DinReportingText(static_cast<int>(values_[static_cast<std::size_t>(
                                          ItemAt(6, rowNumber))])));
  row.selected = at >= 0 ? at : 0;
}

void UnitSetupModel::FillTickList(const char* table, const char* prefix) {
  page_.ticks.clear();
  configdb::SqlRows rows(db_.scratch,
                         "SELECT CardNumber, IONumber, Tick FROM " + CString(table) + " ORDER BY CardNumber, IONumber",
                         kTrace + 17);
  while (rows.Next()) {
    const int card = rows.Int(0);
    const int io = rows.Int(1);
    // Each tick keeps its card and I/O numbers for SyncTicks. A row counts as ticked only when
    // Tick is exactly 1.
    page_.ticks.push_back(
        {prefix + std::to_string(card) + "." + std::to_string(io), card, io, rows.Int(2) == 1});
  }
}

bool UnitSetupModel::ChooseRow(int rowNumber, const std::string& text) {
  if (rowNumber < 1 || rowNumber > 4) return false;
  const int tab = page_.tabId;
  const int item = ItemAt(tab, rowNumber);
  if (item == 0) return false;
  double value = 0;
  // The text is converted by tab. Tab 5 uses CommCheckMinutes, where a negative result means
  // unreadable and the choice is ignored. Tab 6 uses DinReportingValue. The rest use atof, which
  // reads the leading number, e.g. "100 mW" gives 100.
  if (tab == 5) {
    const int minutes = CommCheckMinutes(text);
    if (minutes < 0) return false;
    value = minutes;
  } else if (tab == 6) {
    value = DinReportingValue(text);
  } else {
    value = std::atof(text.c_str());
  }
  double& held = values_[static_cast<std::size_t>(item)];
  // An equal value returns false, so the close-up that follows a selection change does not report
  // a second change.
  if (value == held) return false;
  held = value;
  Row& row = page_.rows[static_cast<std::size_t>(rowNumber - 1)];
  // The selection is set by text before any rebuild; the rebuilds below then select by the new
  // held value.
  row.selected = IndexOf(row.entries, text);
  if (tab == 2) FillBatteryLists();
  if (tab == 5) FillCommCheckList(rowNumber);
  if (tab == 6) FillDinReportingList(rowNumber);
  return true;
}

bool UnitSetupModel::SyncTicks(const std::vector<bool>& checks) {
  if (page_.tabId != 3 && page_.tabId != 4) return false;
  const CString table(page_.tabId == 3 ? kDoutTable : kDinTable);
  bool changed = false;
  // Checks pair with ticks by position, and extra entries on either side are ignored. The list
  // must therefore be in page order, as ShowRows fills it.
  for (std::size_t i = 0; i < page_.ticks.size() && i < checks.size(); ++i) {
    Tick& tick = page_.ticks[i];
    if (tick.ticked == checks[i]) continue;
    // The row by its card and I/O numbers as read, never parsed back from
    // the entry's text.
    configdb::SqlExec(db_.scratch,
                      "UPDATE " + table + " SET Tick = " + configdb::IntToStr(checks[i] ? 1 : 0) +
                          " WHERE CardNumber = " + configdb::IntToStr(tick.card) +
                          " AND IONumber = " + configdb::IntToStr(tick.io),
                      kTrace + 18);
    tick.ticked = checks[i];
    changed = true;
  }
  return changed;
}

// Item 1 is Battery_Good. rows[0] belongs to whatever page is shown, and it is the power list only
// on tab 1.
bool UnitSetupModel::NeedsFirstSave() const { return !HasStoredSetting(1) && !page_.rows[0].entries.empty(); }

bool UnitSetupModel::Save() {
  struct Statement {
    int item;
    std::string value;
    int card = -1;
    int io = -1;
  };
  // All rows are collected before the change starts, so the reads from the scratch tables stay
  // outside it.
  std::vector<Statement> rows;
  auto add = [&](int item, const std::string& value) { rows.push_back({item, value}); };
  auto ticked = [&](const char* table, int item) {
    // With no table, because the tab is absent or the tables were dropped, no tick rows are saved
    // for that item.
    if (!configdb::TableExists(db_.scratch, table)) return;
    configdb::SqlRows ticks(db_.scratch,
                            "SELECT CardNumber, IONumber FROM " + CString(table) +
                                " WHERE Tick = 1 ORDER BY CardNumber, IONumber",
                            kTrace + 19);
    while (ticks.Next()) rows.push_back({item, std::string(), ticks.Int(0), ticks.Int(1)});
  };
  for (const Tab& tab : tabs_) {
    switch (tab.id) {
      case 1:
        // Items 1 to 6 are written only when positive; a 0 leaves the item with no stored row.
        if (values_[6] > 0) add(6, PowerValueText(values_[6]));
        if (values_[5] > 0) add(5, VoltText(values_[5]));
        break;
      case 2:
        for (int item = 1; item <= 4; ++item) {
          if (values_[static_cast<std::size_t>(item)] > 0) add(item, VoltText(values_[static_cast<std::size_t>(item)]));
        }
        break;
      case 3: ticked(kDoutTable, kDoutItem); break;
      case 4: ticked(kDinTable, kDinItem); break;
      case 5:
        // Items 7 to 12 are always written, 0 included, as whole numbers, e.g. 2.0 becomes "2".
        for (int item : {8, 9}) add(item, std::to_string(static_cast<int>(values_[static_cast<std::size_t>(item)])));
        break;
      case 6:
        for (int item : {10, 11, 12, 7}) {
          add(item, std::to_string(static_cast<int>(values_[static_cast<std::size_t>(item)])));
        }
        break;
      default: break;
    }
  }
  const CString unit = configdb::IntToStr(unitId_);
  // The lambda returns false at the first statement that fails, and RunAsOneChange then gives a
  // nonzero result.
  const int failed = RunAsOneChange(db_.user, kTrace + 30, [&] {
    // All of the unit's rows are deleted before inserting. An item not collected above, e.g. a
    // power of 0, loses any stored row it had.
    if (configdb::SqlExec(db_.user, "DELETE FROM TempUnitSetting WHERE UnitID = " + unit, kTrace + 40) != 0) {
      return false;
    }
    for (const Statement& row : rows) {
      const CString item = configdb::IntToStr(row.item);
      // A card of -1 marks a value row, whose value is bound as a parameter. Any other card marks
      // a tick row, which stores the card and I/O numbers and no value.
      const int result =
          row.card < 0
              ? configdb::SqlExec(db_.user,
                                  "INSERT INTO TempUnitSetting (UnitID, SettingItemID, SettingValue) VALUES (" + unit +
                                      ", " + item + ", ?)",
                                  kTrace + 41, {CString(row.value)})
              : configdb::SqlExec(db_.user,
                                  "INSERT INTO TempUnitSetting (UnitID, SettingItemID, CardNumber, IONumber) VALUES (" +
                                      unit + ", " + item + ", " + configdb::IntToStr(row.card) + ", " +
                                      configdb::IntToStr(row.io) + ")",
                                  kTrace + 42);
      if (result != 0) return false;
    }
    return true;
  });
  if (failed != 0) {
    // The flag is cleared even if an earlier Save, such as the first save on opening, had set it.
    modified_ = false;
    configdb::ReportError("The unit settings could not be saved; nothing was changed. ", failed, __FILE__, __LINE__);
    return false;
  }
  modified_ = true;
  return true;
}

void UnitSetupModel::DropTickTables() {
  // IF EXISTS lets this run for units lacking either tab, and run more than once.
  configdb::SqlExec(db_.scratch, "DROP TABLE IF EXISTS UnitSetting_Dout", kTrace + 50);
  configdb::SqlExec(db_.scratch, "DROP TABLE IF EXISTS UnitSetting_Din", kTrace + 51);
}

}  // namespace ioconfig::settings
