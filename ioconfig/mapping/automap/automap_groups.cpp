// The AutoMap group table (automap_groups.h).
#include "ioconfig/mapping/automap/automap_groups.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/buses/native_address.h"

namespace ioconfig {

namespace {

struct KindInfo {
  const char* name;
  int first;
};
constexpr KindInfo kKinds[] = {{"Bit Write", 1},  {"Bit Read", 10001},  {"Byte Write", 40001}, {"Byte Read", 30001},
                               {"Word Write", 40001}, {"Word Read", 30001}, {"Unknown", 0}};

constexpr unsigned kTrace = 27100;

}  // namespace

// Any kind outside 0..6, negative or too large, falls back to entry 6, so the caller gets
// "Unknown" rather than reading past the table.
const char* AutoMapRangeName(int kind) { return kKinds[kind >= 0 && kind <= kAutoMapNoKind ? kind : kAutoMapNoKind].name; }

int AutoMapRangeFirst(int kind) { return kKinds[kind >= 0 && kind <= kAutoMapNoKind ? kind : kAutoMapNoKind].first; }

int AutoMapKindByName(const CString& name) {
  for (int kind = 0; kind < kAutoMapKinds; ++kind) {
    // Only kinds 0..5 are searched, so the text "Unknown" also gives -1.
    if (name.EqualsNoCase(kKinds[kind].name)) return kind;
  }
  return -1;
}

// A plain group places only its own AutoMapID. A combined one unpacks up to four ids, one per byte
// from the lowest, skipping zero bytes: partGroups 0x0302 gives {2, 3}.
std::vector<int> AutoMapGroupRecord::MemberIds() const {
  if (!Combined()) return {autoMapId};
  std::vector<int> ids;
  for (int shift = 0; shift < 32; shift += 8) {
    const int id = (partGroups >> shift) & 0xFF;
    if (id != 0) ids.push_back(id);
  }
  return ids;
}

// Matching ignores letter case, and the earliest position wins when two displays match.
int AutoMapGroupTable::FindDisplay(const CString& display) const {
  for (int p = 0; p < Count(); ++p) {
    if (groups[p].display.EqualsNoCase(display)) return p;
  }
  return -1;
}

// The table is reset first, so a false return leaves it empty rather than half filled.
bool ReadAutoMapCatalogue(sqlite3* catalogue, AutoMapGroupTable& table) {
  table = AutoMapGroupTable{};
  {
    configdb::SqlRows rows(catalogue,
                           "SELECT AutoMapID, Display, DefaultOSRrange, ParamNameID, IOTypeID, Name FROM AutoMapGroups "
                           "ORDER BY ID",
                           kTrace);
    while (rows.Next()) {
      const int id = rows.Int(0);
      // Ids outside 1..99 never become groups, which matches the 0 < AutoMapID < 100 filter of the
      // parameter query below.
      if (id < 1 || id > 99) continue;
      // The check runs before the push, so the 21st valid row empties the table and fails.
      if (table.Count() == kAutoMapMaxGroups) {
        table.groups.clear();
        return false;
      }
      AutoMapGroupRecord group;
      group.autoMapId = id;
      // Catalogue order is kept as keys 0, 2, 4, ...
      group.orderKey = 2 * table.Count();
      // A row without a ParamNameID describes a combined group, and its IOTypeID holds the packed
      // part ids.
      group.partGroups = rows.Int(3) == 0 ? rows.Int(4) : 0;
      group.rangeKind = rows.Int(2);
      // Holds the range until a parameter row of the group replaces it with its direction.
      group.isInput = rows.Int(2);
      group.display = rows.Text(1);
      group.name = rows.Text(5);
      table.groups.push_back(std::move(group));
    }
  }
  // Every group with the row's AutoMapID takes the row's width and direction. Access "W" (any
  // case) marks an output, and any other access marks an input.
  configdb::SqlRows rows(catalogue,
                         "SELECT AutoMapID, Access, DataType FROM AutomapIOParameters_View WHERE (AutoMapID > 0 AND "
                         "AutoMapID < 100)",
                         kTrace + 1);
  while (rows.Next()) {
    const CString access = rows.Text(1);
    for (AutoMapGroupRecord& group : table.groups) {
      if (group.autoMapId != rows.Int(0)) continue;
      group.dataBits = GetDataTypeBits(rows.Text(2));
      group.isInput = access.EqualsNoCase("W") ? 0 : 1;
    }
  }
  for (AutoMapGroupRecord& group : table.groups) {
    if (!group.Combined()) continue;
    // A combined group places its parts' parameters: it starts out of use,
    // with the width of its first part.
    group.enabled = false;
    // The width comes from the part whose id is the counting id. When no part has that id, the
    // group keeps whatever width the view gave it.
    for (const AutoMapGroupRecord& part : table.groups) {
      if (part.autoMapId == group.CountingId()) {
        group.dataBits = part.dataBits;
        break;
      }
    }
  }
  return true;
}

// Needs the scratch copies, and only the counting id's parameters are counted. Parameters that are
// targets of a direct mapping are left out, since they get no address of their own.
void CountAutoMapGroups(sqlite3* scratch, AutoMapGroupTable& table, bool fresh) {
  for (AutoMapGroupRecord& group : table.groups) {
    const CString id = configdb::IntToStr(group.CountingId());
    group.numIos = configdb::SqlQueryInt(scratch,
                                         "SELECT COUNT(*) FROM main.TempIOParams WHERE AutoMapGroup = " + id +
                                             " AND IOParamID NOT IN (SELECT ToIOParamID FROM main.TempDirectMapping "
                                             "WHERE ToIOParamID IS NOT NULL)",
                                         kTrace + 2);
    if (group.numIos == 0) {
      group.minSizeBits = 0;
    } else if (group.dataBits < 0) {
      // Serial arrays: their sizes in bytes, each taken up to whole words.
      int bytes = 0;
      // Every 'size' value of an I/O that has a parameter in the group is summed.
      configdb::SqlRows sizes(scratch,
                              "SELECT Value FROM main.TempIOParams WHERE ParamName = 'size' AND IOID IN (SELECT IOID "
                              "FROM main.TempIOParams WHERE AutoMapGroup = " +
                                  id + ")",
                              kTrace + 3);
      while (sizes.Next()) {
        bytes += std::atoi(sizes.Text(0));
        // Rounds the running total up to even after each array. Sizes 3 and 4 give 4, then 8
        // bytes, so 64 bits.
        bytes += bytes & 1;
      }
      group.minSizeBits = bytes * 8;
    } else {
      // A combined group places one parameter per member for each counted one: 12 parameters of 16
      // bits with 2 members give 384 bits.
      group.minSizeBits = group.numIos * group.dataBits * static_cast<int>(group.MemberIds().size());
    }
    // Only a fresh build overwrites the specified size; a rebuild keeps what the user allocated.
    if (fresh) group.allocateBits = group.minSizeBits;
  }
}

// Exchange sort over at most a few dozen records. Equal keys are not guaranteed to keep their
// order.
void SortAutoMapGroups(AutoMapGroupTable& table) {
  std::vector<AutoMapGroupRecord>& g = table.groups;
  for (std::size_t i = 0; i < g.size(); ++i) {
    for (std::size_t j = i + 1; j < g.size(); ++j) {
      if (g[i].orderKey > g[j].orderKey) std::swap(g[i], g[j]);
    }
  }
}

void RenumberAutoMapGroups(AutoMapGroupTable& table) {
  for (int p = 0; p < table.Count(); ++p) table.groups[p].orderKey = 2 * p + 2;
}

bool RestoreAutoMapSettings(sqlite3* user, int systemId, AutoMapGroupTable& table) {
  // Groups without a stored row then sort behind stored ones whose MapOrder is below 1000.
  for (AutoMapGroupRecord& group : table.groups) group.orderKey += 1000;
  bool matched = false;
  configdb::SqlRows rows(user,
                         "SELECT Description, OsrRange, StartAddr, Allocate, MapOrder FROM TempAutomap WHERE "
                         "SystemID = ? ORDER BY MapOrder",
                         kTrace + 4, {configdb::IntToStr(systemId)});
  while (rows.Next()) {
    const CString name = rows.Text(0);
    auto it = std::find_if(table.groups.begin(), table.groups.end(),
                           [&](const AutoMapGroupRecord& g) { return g.name.EqualsNoCase(name); });
    if (it == table.groups.end()) continue;
    // Matching is by name ignoring case, and rows naming no group are skipped. Any match at all
    // marks the settings as restored.
    matched = true;
    it->enabled = true;
    // A range the combo cannot offer (a damaged or hand-made row) keeps the default.
    if (IsOfferedAutoMapKind(rows.Int(1))) it->rangeKind = rows.Int(1);
    const int start = rows.Int(2);
    // A positive start fixes the address, zero takes the group out of use, and a negative start
    // leaves it following on.
    if (start > 0) {
      it->startAddress = start;
      it->followOn = false;
    } else if (start == 0) {
      it->enabled = false;
    }
    if (rows.Int(3) > 0) {
      it->allocateBits = rows.Int(3);
      it->useMinimum = false;
    }
    it->orderKey = rows.Int(4);
  }
  if (!matched) return false;
  // The range kind outweighs the order: a kind-4 group with key 6 gets 40006 and sorts after an
  // unstored kind-0 group at 1004. The later renumbering then leaves 2, 4, 6, ... in that order.
  for (AutoMapGroupRecord& group : table.groups) group.orderKey = group.orderKey % 10000 + group.rangeKind * 10000;
  SortAutoMapGroups(table);
  RenumberAutoMapGroups(table);
  return true;
}

bool MoveAutoMapGroupUp(AutoMapGroupTable& table, int position) {
  if (position <= 0 || position >= table.Count()) return false;
  // Neighbours of different range kinds are never exchanged, so each kind stays one contiguous
  // block.
  if (table.groups[position - 1].rangeKind != table.groups[position].rangeKind) return false;
  std::swap(table.groups[position - 1], table.groups[position]);
  RenumberAutoMapGroups(table);
  return true;
}

bool MoveAutoMapGroupDown(AutoMapGroupTable& table, int position) {
  if (position < 0 || position + 1 >= table.Count()) return false;
  // Moving a group down is done as moving the next group up, so the same block rule applies.
  return MoveAutoMapGroupUp(table, position + 1);
}

AutoMapEditResult ApplyAutoMapGroupEdit(AutoMapGroupTable& table, int position, const AutoMapGroupEdit& edit) {
  AutoMapEditResult result;
  if (position < 0 || position >= table.Count()) return result;
  result.position = position;
  AutoMapGroupRecord* group = &table.groups[position];
  if (group->enabled != edit.enabled || group->followOn != edit.followOn || group->startAddress != edit.startAddress ||
      group->useMinimum != edit.useMinimum) {
    group->enabled = edit.enabled;
    group->followOn = edit.followOn;
    group->startAddress = edit.startAddress;
    group->useMinimum = edit.useMinimum;
    result.changed = true;
  }
  // With kinds [0,0,1,4,5], moving position 0 to kind 4 finds q = 4. After the erase q becomes 3,
  // giving [0,1,4,new 4,5]. The early return means a size typed with the range change is not
  // applied.
  if (edit.rangeKind >= 0 && edit.rangeKind != group->rangeKind) {
    // Behind the last group of the new kind: before the first of a higher one.
    int q = table.Count();
    for (int p = 0; p < table.Count(); ++p) {
      if (table.groups[p].rangeKind > edit.rangeKind) {
        q = p;
        break;
      }
    }
    AutoMapGroupRecord moved = std::move(table.groups[position]);
    table.groups.erase(table.groups.begin() + position);
    if (q > position) --q;
    moved.rangeKind = edit.rangeKind;
    moved.followOn = true;
    moved.startAddress = 0;
    table.groups.insert(table.groups.begin() + q, std::move(moved));
    RenumberAutoMapGroups(table);
    result.position = q;
    result.rangeChanged = true;
    result.changed = true;
    return result;
  }
  if (edit.sizeUnits != group->AllocateUnits()) {
    // Word ranges store sizes as 16-bit words, so 3 units become 48 bits, which AllocateUnits
    // turns back into 3.
    group->allocateBits = group->rangeKind >= 2 ? edit.sizeUnits * 16 : edit.sizeUnits;
    result.changed = true;
  }
  return result;
}

std::vector<int> OfferedAutoMapKinds(const AutoMapGroupRecord& group) {
  std::vector<int> kinds;
  // An input group has direction 1, so kind 3 is offered 1, 3 and 5. Byte kinds appear only when
  // they are the group's own kind.
  const int direction = group.isInput & 1;
  for (int kind = 0; kind < kAutoMapKinds; ++kind) {
    if (kind == group.rangeKind || kind == direction || kind == direction + 4) kinds.push_back(kind);
  }
  return kinds;
}

}  // namespace ioconfig
