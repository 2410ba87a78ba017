// The unit-state tables of the v1 host firmware: three generations, chosen
// by the host's version.
#include "devicelink/unit/unit_version.h"
#include "monitor/engine/v1/system_monitor_engine.h"

namespace monitor {

// One row per unit state: the text UnitStateName returns and the value UnitStateProgress returns
// for it, looked up by row index.
struct UnitStateRow {
  const char* name;
  int progress;
};

namespace {

// Table for hosts at v1.38 or later, where the raw state is shifted right by two before indexing,
// so four consecutive states share one row. Several names appear on more than one row, such as
// "Absent" at rows 0 and 19.
constexpr UnitStateRow kStates138[] = {
    {"Absent", 0}, {"Discovering", 5}, {"Check ID", 10}, {"Get FW ver", 20}, {"Get HW cfg", 30},
    {"Get IO cfg", 40}, {"Get IO cal", 50}, {"Setup Gateway", 80}, {"Set Gateway", 85}, {"Get Allowed", 100},
    {"Set Time", 100}, {"Get Route", 100}, {"Set Mode", 90}, {"Wait EE", -2}, {"???", -1},
    {"???", -1}, {"Din Format", 95}, {"???", -1}, {"???", -1}, {"Absent", 0},
    {"Hailing", 2}, {"Check Cfg", 75}, {"Old Config", 80}, {"???", -1}, {"Din Format", 95},
    {"Rep Limit", 95}, {"???", -1}, {"???", -1}, {"???", -1}, {"???", -1},
    {"ProgIOS", 30}, {"???", -1}, {"Normal", 100}, {"Checking", -2}, {"Deleting", 10},
    {"Report Route", 100}, {"Set baud", 88},
};
// Ties the table to 37 rows, the same literal SelectUnitStateTable stores in stateRows_; adding or
// removing a row means changing both.
static_assert(sizeof(kStates138) / sizeof(kStates138[0]) == 37);

// Table for hosts from v1.35 up to, but not including, v1.38. Here the raw state is the row index,
// with no shift.
constexpr UnitStateRow kStates135[] = {
    {"Absent", 0}, {"Sa", -1}, {"Sb", -1}, {"Sc", -1}, {"Sd", -1}, {"Se", -1}, {"Sf", -1},
    {"Check ID", 10}, {"Get FW ver", 25}, {"Sg", -1}, {"Req HW cfg", 35}, {"Get HW cfg", 40}, {"Sh", -1},
    {"Req IO cfg", 50}, {"Get IO cfg", 60}, {"Si", -1}, {"Req IO cal", 70}, {"Get IO cal", 80}, {"Sl", -1},
    {"Setup Gateway", 95}, {"Flush", -2}, {"Set Gateway", 98}, {"Sm", -1}, {"Sn", -1}, {"Get Allowed", 100},
    {"Get Allowed", 100}, {"Tj", 100}, {"Get Route", 100}, {"Get Route", 100}, {"Tm", 100}, {"Set Mode", -2},
    {"Set Mode", -2}, {"Sp", -1}, {"Sq", -1}, {"Sr", -1}, {"Ss", -1}, {"St", -1}, {"Su", -1},
    {"Sv", -1}, {"Sw", -1}, {"Sx", -1}, {"Ready", 99}, {"Sy", -1}, {"Sz", -1}, {"S0", -1},
    {"S1", -1}, {"S2", -1}, {"S3", -1}, {"S4", -1}, {"S5", -1}, {"S6", -1}, {"S7", -1},
    {"Normal", 100}, {"S8", -1}, {"S9", -1}, {"Ta", -1}, {"Tb", -1},
};
static_assert(sizeof(kStates135) / sizeof(kStates135[0]) == 57);

// Table for every host version that passes neither check in SelectUnitStateTable, indexed by the
// raw state.
constexpr UnitStateRow kStatesOld[] = {
    {"Absent", 0}, {"Sa", -1}, {"Sb", -1}, {"Sc", -1}, {"Sd", -1}, {"Se", -1}, {"Sf", -1},
    {"Check ID", 10}, {"Get FW ver", 25}, {"Sg", -1}, {"Req HW cfg", 35}, {"Get HW cfg", 40}, {"Sh", -1},
    {"Req IO cfg", 50}, {"Get IO cfg", 60}, {"Si", -1}, {"Sj", -1}, {"Sk", -1}, {"Sl", -1},
    {"Setup Gateway", 95}, {"Sp", -1}, {"Sq", -1}, {"Sr", -1}, {"Ss", -1}, {"St", -1},
    {"Su", -1}, {"Sv", -1}, {"Sw", -1}, {"Sx", -1}, {"Ready", 99}, {"Sy", -1},
    {"Sz", -1}, {"S0", -1}, {"S1", -1}, {"S2", -1}, {"S3", -1}, {"S4", -1},
    {"S5", -1}, {"S6", -1}, {"S7", -1}, {"Normal", 100}, {"S8", -1}, {"S9", -1},
    {"Ta", -1}, {"Tb", -1}, {"Tc", -1}, {"Td", -1}, {"Te", -1}, {"Tf", -1}, {"Tg", -1}, {"Tn", 100},
};
static_assert(sizeof(kStatesOld) / sizeof(kStatesOld[0]) == 51);

}  // namespace

// Tests the newest version first: a v1.38 host also passes the v1.35 test, so reversing the order
// would give it the 57-row table. This must run before UnitStateProgress or UnitStateName can
// return table values; while stateTable_ is null, both take their out-of-range path.
void SystemMonitorEngine::SelectUnitStateTable() {
  const std::string& v = context_.unitVersion;
  if (devicelink::VersionAtLeast(v, "v1.38")) {
    stateTable_ = kStates138;
    // These row counts are written out by hand and must match the static_asserts of the chosen
    // tables.
    stateRows_ = 37;
    stateShift_ = true;
  } else if (devicelink::VersionAtLeast(v, "v1.35")) {
    stateTable_ = kStates135;
    stateRows_ = 57;
    stateShift_ = false;
  } else {
    stateTable_ = kStatesOld;
    stateRows_ = 51;
    stateShift_ = false;
  }
}

int SystemMonitorEngine::UnitStateProgress(int state) const {
  // With the shift on, state 130 gives row 32 ("Normal", 100), and so do states 128, 129 and 131.
  // Without the shift, state 57 on the 57-row table is past the end and is rejected on the next
  // line.
  const int row = stateShift_ ? (state >> 2) : state;
  // Any miss, whether there is no table or the row is negative or too large, returns -123. This
  // value differs from the -1 and -2 that the tables themselves hold.
  if (!stateTable_ || row < 0 || row >= stateRows_) return -123;
  return stateTable_[row].progress;
}

// Always reads the v1.38 table by its plain index, with no shift and whatever table is selected.
// Out of range it returns nullptr.
const char* UnitStateNameV138(int index) {
  constexpr int rows = static_cast<int>(sizeof(kStates138) / sizeof(kStates138[0]));
  return index >= 0 && index < rows ? kStates138[index].name : nullptr;
}

// Out of range this returns -1, the same value many rows of the v1.38 table hold, so the result
// alone does not tell a bad index from such a row.
int UnitStateProgressV138(int index) {
  constexpr int rows = static_cast<int>(sizeof(kStates138) / sizeof(kStates138[0]));
  return index >= 0 && index < rows ? kStates138[index].progress : -1;
}

std::string SystemMonitorEngine::UnitStateName(int state) const {
  const int row = stateShift_ ? (state >> 2) : state;
  if (!stateTable_ || row < 0 || row >= stateRows_) return "???";
  return stateTable_[row].name;
}

}  // namespace monitor
