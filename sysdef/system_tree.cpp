/*
 * Lookups on the plain tree: a unit is found by the first 16 characters of its ESN text, and an
 * I/O is counted among the I/Os of its kind.
 */
#include "sysdef/system_tree.h"

#include <map>

namespace sysdef {

const TreeUnit* SystemTree::FindUnitByEsnText(std::string_view text) const {
  const std::string_view wanted = text.substr(0, 16);
  for (const TreeUnit& unit : units)
    if (unit.esnText == wanted) return &unit;
  return nullptr;
}

int SystemTree::IoOrdinal(std::string_view esnText, int card, int io) const {
  const TreeUnit* unit = FindUnitByEsnText(esnText);
  if (!unit) return -1;
  std::map<int, int> seenOfKind;
  for (const TreeCard& c : unit->cards) {
    // Cards 0 and 1 each restart every per-kind count, so only cards after 1 carry the count
    // forward.
    if (c.number <= 1) seenOfKind.clear();
    for (const TreeIo& i : c.ios) {
      if (c.number == card && i.number == io) return seenOfKind[i.kind];
      ++seenOfKind[i.kind];
    }
  }
  return -1;
}

}  // namespace sysdef
