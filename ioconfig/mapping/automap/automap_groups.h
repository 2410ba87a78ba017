#pragma once
// The AutoMap group table: one record per group of bus-mappable parameters
// (every DO 'desired', every AI 'value', ...), built from the catalogue,
// counted on the scratch copies of the edited system and restored from the
// system's stored settings; with the moves the AutoMap tab makes. Storage
// is a vector; the visible limit of 20 groups stays.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

inline constexpr int kAutoMapMaxGroups = 20;
// Range kinds 0..5 (bit, byte and word, outputs even, inputs odd) and 6 for none.
inline constexpr int kAutoMapKinds = 6;
inline constexpr int kAutoMapNoKind = 6;
inline constexpr const char* kTooManyGroupsText = "Too many Automap Groups !";
inline constexpr const char* kTooManyGroupsCaption = "STOP RIGHT THERE";

// "Bit Write" .. "Word Read", "Unknown" for 6 and anything outside 0..6.
const char* AutoMapRangeName(int kind);
// The first address of a kind in Modbus numbering (1, 10001, 40001, 30001,
// 40001, 30001); 0 for none.
int AutoMapRangeFirst(int kind);
// Every range holds 10,000 addresses: no group is planned beyond them, and
// no size, in the range's units, is taken above them.
inline constexpr int kAutoMapRangeAddresses = 10000;
inline bool IsAutoMapBitKind(int kind) { return kind == 0 || kind == 1; }
// The kinds the range combo offers a group: bit and word ranges. Byte kinds
// are planned from addresses the map step cannot place, so they are never
// taken from stored settings or files.
inline bool IsOfferedAutoMapKind(int kind) { return kind == 0 || kind == 1 || kind == 4 || kind == 5; }
// The kind 0..5 whose name equals the text ignoring case; -1 none.
int AutoMapKindByName(const CString& name);

struct AutoMapGroupRecord {
  int autoMapId = 0;
  int dataBits = 0;  // bits of one parameter; -1 variable size (serial arrays)
  int isInput = 0;
  int partGroups = 0;  // a combined group's AutoMapIDs, one per byte, lowest first
  CString name;        // "DOutDesired"
  CString display;     // "DO  Desired"
  bool enabled = true;
  int rangeKind = 0;
  bool followOn = true;
  int startAddress = 0;
  bool useMinimum = true;
  int allocateBits = 0;
  int orderKey = 0;
  int numIos = 0;
  int minSizeBits = 0;
  // The planner's result and what the list shows of it.
  int plannedStart = 0;
  int plannedEnd = 0;
  int plannedSize = 0;
  int minUnits = 0;  // the minimum in the range's units
  CString mapText, sizeText, startText, endText;

  bool Combined() const { return partGroups != 0; }
  // The AutoMapID its parameters are counted by (a combined group's first part).
  int CountingId() const { return Combined() ? (partGroups & 0xFF) : autoMapId; }
  // Every AutoMapID whose parameters the group places.
  std::vector<int> MemberIds() const;
  // The specified size in the units of the group's range (words from kind 2 up).
  int AllocateUnits() const { return rangeKind >= 2 ? (allocateBits + 15) / 16 : allocateBits; }
};

struct AutoMapGroupTable {
  std::vector<AutoMapGroupRecord> groups;  // in list order
  int problems = 0;                        // the planner's problem word
  bool hadMappings = false;                // the system had bus mappings when the tab was built

  bool Built() const { return !groups.empty(); }
  int Count() const { return static_cast<int>(groups.size()); }
  // Position of the first group whose display text equals the text ignoring case; -1 none.
  int FindDisplay(const CString& display) const;
};

// A fresh table from the catalogue's groups in catalogue order, every group
// taking part except combined ones, "Follow on", "Minimum", at its default
// range. False (and an empty table) when the catalogue holds more than 20.
bool ReadAutoMapCatalogue(sqlite3* catalogue, AutoMapGroupTable& table);

// Counts each group's parameters and its minimum size on the scratch copies
// (automap_scratch.h); on a fresh build the specified sizes start at the minimum.
void CountAutoMapGroups(sqlite3* scratch, AutoMapGroupTable& table, bool fresh);

// Restores the system's stored settings (TempAutomap) into a fresh table and
// orders the groups by range, stored ones first in their stored order. False
// when no stored row names any group (the table is then as it was, apart from
// its order keys).
bool RestoreAutoMapSettings(sqlite3* user, int systemId, AutoMapGroupTable& table);

// Exchanges records until the order keys ascend; keys become 2p+2 afterwards
// when renumber is set.
void SortAutoMapGroups(AutoMapGroupTable& table);
void RenumberAutoMapGroups(AutoMapGroupTable& table);

// Up and Dn: only within the block of the group's range kind; false when
// nothing moved.
bool MoveAutoMapGroupUp(AutoMapGroupTable& table, int position);
bool MoveAutoMapGroupDown(AutoMapGroupTable& table, int position);

// What the AutoMap panel's controls say of the selected group.
struct AutoMapGroupEdit {
  bool enabled = true;
  bool followOn = true;
  int startAddress = 0;
  bool useMinimum = true;
  int rangeKind = -1;  // the range combo's choice; -1 none
  int sizeUnits = 0;   // the size typed, in the range's units
};
struct AutoMapEditResult {
  bool changed = false;
  int position = -1;  // where the group is now
  bool rangeChanged = false;
};
// Stores the controls into the group at the position. A new range moves the
// group behind the last group of that kind and resets it to "Follow on".
AutoMapEditResult ApplyAutoMapGroupEdit(AutoMapGroupTable& table, int position, const AutoMapGroupEdit& edit);

// The range kinds the combo offers a group: its own and the bit and word
// ranges of its direction, in kind order.
std::vector<int> OfferedAutoMapKinds(const AutoMapGroupRecord& group);

}  // namespace ioconfig
