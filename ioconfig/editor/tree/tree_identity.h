#pragma once
// Finds the system, unit, card and I/O of a tree item again from its labels
// and the working copy, each time afresh: the tree keeps no identities. The
// item is given as the labels from the root down to it. Every text read from
// a label is bound into its statement, never pasted.
#include <vector>

#include "platform/cstring.h"

struct sqlite3;

namespace ioconfig {

// Labels from the root (index 0) down to the item; its depth is size - 1.
using ItemPath = std::vector<CString>;

inline int PathDepth(const ItemPath& path) { return path.empty() ? 0 : static_cast<int>(path.size()) - 1; }

// "" for the root.
CString SystemNameOfPath(const ItemPath& path);
// -1 above unit level; 0 when the working copy has no such unit. A host item
// gives the system's host unit.
int UnitIdOfPath(sqlite3* db, const ItemPath& path);
// -1 above card level; 0 when there is none.
int CardIdOfPath(sqlite3* db, const ItemPath& path);
// 0 for an item that is not an I/O, or when there is none.
int IOIdOfPath(sqlite3* db, const ItemPath& path);

// The unit type and version of the unit with that ESN (first row); empty
// texts when there is none.
struct UnitTypeVersion {
  CString unitType;
  CString version;
};
UnitTypeVersion LookupUnitTypeVersion(sqlite3* db, const CString& esn);
// The description of the system's unit with that ESN; "" when none.
CString UnitDescriptionByEsn(sqlite3* db, const CString& esn, int systemId);

}  // namespace ioconfig
