#pragma once
// What the system tree shows of the working copy: the systems (one by name,
// or all in name order) with their units, cards and I/Os, labelled as
// tree_labels.h formats them. Each system's first child is its host item
// ("Host    <bus type>", no children): the item "Configure host" and the
// double click that opens the host configuration are offered on. The host
// unit itself and template units never appear as units; of the units the
// base unit (radio systems) or RTU0 (two-wire systems) comes first. Each
// system is read with one statement per level, whatever its size.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

struct LabelNode {
  CString label;
  std::vector<LabelNode> children;
};

struct TreeSystemRow {
  CString name;
  CString busType;
  CString systemType;  // the catalogue's text: "Tavix System", "2-Wire System"
  int systemTypeId = 0;
  int systemId = 0;
};

// The named system, or every system in name order when the name is empty.
// `db` is the current user connection (catalogue attached as SysDB).
std::vector<TreeSystemRow> ReadTreeSystems(sqlite3* db, const CString& systemName);

// What filling the tree repairs first: the catalogue's default parameters an
// I/O lacks, missing firmware versions, the host record of the system's own
// bus and its host unit.
void RepairSystemForTree(sqlite3* db, sqlite3* catalogue, const TreeSystemRow& system);

// The system's item with its host item, then its units, cards and I/Os.
LabelNode ReadSystemNode(sqlite3* db, const TreeSystemRow& system);

// The I/O items of one card of a unit (CardID below 0 counts as 0).
std::vector<LabelNode> ReadIONodes(sqlite3* db, int unitId, int cardId);

}  // namespace ioconfig
