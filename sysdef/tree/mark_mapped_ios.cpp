// Which I/Os of the system tree take part in a mapping, a value list or a
// link: the monitors show the others as unused.
#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

void MarkIo(UnitNode* unit, int cardNumber, int ioNumber) {
  if (!unit) return;
  CardNode* card = unit->FindCard(cardNumber);
  if (card && ioNumber >= 0 && ioNumber < card->IoCount()) card->Io(ioNumber).used = 1;
}

}  // namespace

void SystemCompiler::MarkMappedIos(SystemTree* tree) {
  if (!tree) return;
  auto treeUnitOf = [&](std::size_t unitListIndex) -> UnitNode* {
    if (unitListIndex >= mapping.unitList.size()) return nullptr;
    const UnitRecord* record = FindUnitByEsn(mapping.unitList[unitListIndex].esn);
    return record ? tree->FindUnitByEsnText(record->esnText) : nullptr;
  };

  // What the host writes to units.
  for (int range : {0, 2, 4}) {
    for (const auto& [offset, node] : mapping.outputs[static_cast<std::size_t>(range)]) {
      if (node.offset == kEndNodeOffset) break;
      MarkIo(treeUnitOf(node.unitListIndex), node.entry.cardByte, node.entry.ioNumber);
    }
  }

  // What units report, and the DI values the host collects.
  for (std::size_t u = 0; u < mapping.unitList.size(); ++u) {
    UnitNode* unit = treeUnitOf(u);
    if (!unit) continue;
    const UnitListEntry& entry = mapping.unitList[u];
    for (const auto& [word, input] : entry.inputs) MarkIo(unit, input.entry.cardByte, input.entry.ioNumber);
    if (entry.valueNodeCount == 0 || entry.firstValueNode < 0) continue;
    for (std::size_t v = static_cast<std::size_t>(entry.firstValueNode);
         v < mapping.valueNodes.size() && mapping.valueNodes[v].unitListIndex == u; ++v)
      MarkIo(unit, mapping.valueNodes[v].cardIoCode / 32, mapping.valueNodes[v].cardIoCode % 32);
  }

  // Links name their card by its place in the unit's card list.
  if (links.empty()) return;
  for (int n = 0; n < tree->NetworkCount(); ++n) {
    NetNode& network = *tree->NetworkAt(n);
    if (network.id <= 1) continue;
    for (const LinkNode& link : links) {
      if (link.unitListIndex < 1 || link.unitListIndex > mapping.unitList.size()) continue;
      const std::string esnText = EsnText(mapping.unitList[link.unitListIndex - 1u].esn);
      if (!FindUnitByEsnText(esnText)) continue;
      UnitNode* unit = network.FindUnitByEsnText(esnText);
      const int position = link.entry.cardByte;
      if (!unit || position >= unit->CardCount()) continue;
      CardNode& card = *unit->CardAt(position);
      if (link.entry.ioNumber < card.IoCount()) card.Io(link.entry.ioNumber).used = 1;
    }
  }
}

}  // namespace sysdef
