// The tree of a loaded system built from its compiled records
// (system_tree_fill.h).
#include "sysdef/tree/system_tree_fill.h"

#include <algorithm>

#include "sysdef/model/esn_text.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

// The base ESN text a network gets when no unit record carries its base ESN.
constexpr const char* kUnknownBaseEsn = "7420000000000000";

// A network the loaded system has: one a file declared, or one that units
// were counted on.
bool NetworkPresent(const NetworkRecord& network) { return network.frequency != 0 || network.unitCount != 0; }

std::string BaseEsnText(const SystemCompiler& model, const NetworkRecord& network) {
  if (const UnitRecord* base = model.FindUnitByEsn(network.baseEsn)) return base->esnText;
  return kUnknownBaseEsn;
}

// Slots whose card kind gives no positive code are skipped, and so is a slot whose number the unit
// already has. ioTotal grows by the entries of each card that was added.
void AddCards(UnitNode& unit, const UnitRecord& record, const SystemCompiler& model, SystemTree& tree) {
  for (int slot = 0; slot < kCardSlots; ++slot) {
    if (CardCodeOfKind(record.cards[static_cast<std::size_t>(slot)].cardKind) <= 0) continue;
    CardNode* card = CardNode::FromRecord(unit, slot, record, model);
    if (!card) continue;
    card->flags |= kNodeCaptured;
    tree.ioTotal += card->IoCount();
    for (int i = 0; i < card->IoCount(); ++i) card->Io(i).flags |= kNodeCaptured;
  }
}

}  // namespace

// Only record networks from id 2 up are counted. With fewer than two present, it returns before
// the tree is cleared.
int LoadTreeFromSystem(SystemTree& tree, const SystemCompiler& model) {
  int present = 0;
  for (std::size_t id = 2; id < model.networks.size(); ++id) present += NetworkPresent(model.networks[id]) ? 1 : 0;
  if (present <= 1) return 0;

  tree.Clear();
  tree.ioTotal = 0;
  // Network 1 is created as the root, and every present network from 2 up follows with parentId 1.
  NetNode* root = AddNetwork(tree, 1);
  root->flags = kNodeCaptured;
  root->parentId = 0;
  for (std::size_t id = 2; id < model.networks.size(); ++id) {
    const NetworkRecord& record = model.networks[id];
    if (!NetworkPresent(record)) continue;
    NetNode* network = AddNetwork(tree, static_cast<int>(id));
    network->flags = kNodeCaptured;
    network->parentId = 1;
    network->baseEsnText = BaseEsnText(model, record);
    network->runningUnitCount = 0;
  }

  for (const UnitRecord& record : model.units) {
    NetNode* network = tree.FindNetwork(record.networkId);
    if (!network) continue;
    // Ids are 8-bit: past 254 units every further one shares id 255.
    network->runningUnitCount = std::min(network->runningUnitCount + 1, 255);
    // Past 254 units the id stays 255, which InsertUnit accepts any number of times, so such units
    // are still added.
    UnitNode* unit = AddUnit(*network, network->runningUnitCount);
    if (!unit) continue;
    // Cut to 16 characters to match the 16-character ESN lookups.
    unit->esnText = record.esnText.substr(0, 16);
    EsnTextToBcd(unit->esnText, unit->esn);
    unit->name = record.name;
    unit->flags |= kNodeCaptured;
    AddCards(*unit, record, model, tree);
  }
  return 0;
}

}  // namespace sysdef
