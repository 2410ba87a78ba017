// The capture section of the tables: the units in the order the first
// table sorts them, then the table blocks, all in big-endian words.
#include <algorithm>

#include "sysdef/capture/section_writer.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

int SystemCompiler::BuildTablesSection(std::vector<uint8_t>& out) {
  out.clear();
  if (tables.blocks.empty()) return 0;
  const bool byEsn = (tables.blocks[0][kTableFlags] & kTableSortMask) == kTableSortByEsn;
  std::vector<const UnitRecord*> order;
  for (const UnitRecord& unit : units)
    if (unit.networkId > 1 && unit.unitListIndex != 0) order.push_back(&unit);
  std::stable_sort(order.begin(), order.end(), [byEsn](const UnitRecord* a, const UnitRecord* b) {
    return byEsn ? a->esnText < b->esnText : a->name < b->name;
  });

  const int unitCount = otherUnitCount;
  const auto tableCount = static_cast<int>(tables.blocks.size());
  std::size_t tableWords = 0;
  for (const auto& block : tables.blocks) tableWords += block.size();

  SectionWriter put(out);
  put.Word(0x0101);
  put.Word(unitCount);
  int previous = unitCount;
  for (int position = 0; position < unitCount; ++position) {
    // Fewer units than the count: the word before is repeated.
    if (static_cast<std::size_t>(position) < order.size()) previous = order[static_cast<std::size_t>(position)]->unitListIndex;
    put.Word(previous);
  }
  put.Word(static_cast<int>(4 + tableCount + tableWords));
  put.Word(0x0101);
  put.Word(unitCount);
  put.Word(tableCount);
  std::size_t offset = static_cast<std::size_t>(tableCount);
  for (const auto& block : tables.blocks) {
    put.Word(static_cast<int>(offset));
    offset += block.size();
  }
  for (const auto& block : tables.blocks)
    for (uint16_t word : block) put.Word(word);
  return static_cast<int>(out.size());
}

}  // namespace sysdef
