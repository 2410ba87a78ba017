// The system tree in the monitor's two views, the records of their items,
// and the removal of nodes together with their items.
#include <cstdio>

#include "devicelink/debug/debug_log.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/v1/node_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/message_box.h"
#include "sysdef/state/control_mode.h"

namespace monitor {

using sysdef::CardNode;
using sysdef::NetNode;
using sysdef::TreeIoEntry;
using sysdef::UnitNode;

// Facts are keyed by node address. The const form never inserts and returns a shared all-zero
// UnitFacts for unknown units; the non-const form below creates a zeroed entry on first use. An
// entry must be erased (ForgetUnit) before its node is freed, or a new node at the same address
// would inherit it.
const UnitFacts& SystemMonitorEngine::Facts(const UnitNode& unit) const {
  static const UnitFacts kNone{};
  const auto at = facts_.find(&unit);
  return at == facts_.end() ? kNone : at->second;
}

UnitFacts& SystemMonitorEngine::Facts(const UnitNode& unit) { return facts_[&unit]; }

ItemRecord* SystemMonitorEngine::RecordOf(int view, TreeItem item) const {
  if (view < 0 || view > 1) return nullptr;
  const auto at = records_[static_cast<std::size_t>(view)].find(item);
  return at == records_[static_cast<std::size_t>(view)].end() ? nullptr : at->second.get();
}

namespace {

// Inserts an item with a fresh record that the engine's table keeps.
TreeItem InsertWithRecord(MonitorTreeView& view, std::map<TreeItem, std::unique_ptr<ItemRecord>>& records,
                          TreeItem parent, const std::string& text, std::unique_ptr<ItemRecord> record) {
  // The table takes the record only when the view returns a non-zero item; otherwise the record is
  // freed on return.
  const TreeItem item = view.Insert(parent, text, record.get());
  if (item != 0) records[item] = std::move(record);
  return item;
}

}  // namespace

TreeItem SystemMonitorEngine::InsertSystemTree(int view, const std::string& rootText) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  if (!v || !tree_) return 0;
  auto record = std::make_unique<ItemRecord>();
  record->kind = kItemRoot;
  record->node = tree_;
  const TreeItem root = InsertWithRecord(*v, records_[static_cast<std::size_t>(view)], MonitorTreeView::kNoParent,
                                         rootText, std::move(record));
  tree_->items[static_cast<std::size_t>(view)] = root;
  // Only networks with via network 0 are placed under the root. Every other network is inserted by
  // InsertNetworkItem under the unit it is reached through.
  for (int n = 0; n < tree_->NetworkCount() && n < 256; ++n)
    if (ViaNetwork(*tree_->NetworkAt(n)) == 0) InsertNetworkItem(view, root, tree_->NetworkAt(n)->id);
  ignoreUnused = 0;  // for one insertion only
  return root;
}

// The network is looked up before the view is checked, so an id missing from the tree raises the
// load-problem box and log line even when the view is absent.
TreeItem SystemMonitorEngine::InsertNetworkItem(int view, TreeItem parent, int networkId) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  NetNode* net = tree_ ? tree_->FindNetwork(networkId) : nullptr;
  if (!net) {
    platform::ShowMessageBox(kLoadProblemText, "Warning", platform::kMbOk | platform::kMbIconWarning);
    devicelink::LogText("[*Problem loading]");
    return 0;
  }
  if (!v) return 0;
  auto record = std::make_unique<ItemRecord>();
  record->kind = kItemNetwork;
  record->node = net;
  const TreeItem item = InsertWithRecord(*v, records_[static_cast<std::size_t>(view)], parent,
                                         Format("Network %d", net->id), std::move(record));
  net->items[static_cast<std::size_t>(view)] = item;
  for (int u = 0; u < net->UnitCount() && u < 600; ++u) {
    UnitNode& unit = *net->UnitAt(u);
    const TreeItem unitItem = InsertUnitItem(view, item, unit);
    // A sub-network shows under the unit it is reached through.
    for (int s = 0; s < tree_->NetworkCount() && s < 256; ++s) {
      NetNode& sub = *tree_->NetworkAt(s);
      // The check for an item already in this view keeps a network from being inserted twice and
      // stops the recursion from looping. A sub-network matches a unit on the first 16 characters
      // of their ESN texts; if the unit is filtered out, the sub-network goes under the network
      // item instead.
      if (&sub == net || ViaNetwork(sub) != net->id || sub.items[static_cast<std::size_t>(view)] != 0) continue;
      if (ViaUnitEsn(sub).substr(0, 16) != unit.esnText.substr(0, 16)) continue;
      InsertNetworkItem(view, unitItem != 0 ? unitItem : item, sub.id);
    }
  }
  return item;
}

bool SystemMonitorEngine::UnitShown(const UnitNode& unit) const {
  // Bit 0 is set for units listed with firmware, bit 1 for captured ones. With mask 2 and value 2
  // only captured units show; with mask 3 and value 1, only listed units that are not captured;
  // with mask 0 and value 0, every unit.
  const int properties = (Facts(unit).listing == 1 ? 1 : 0) | ((unit.flags & sysdef::kNodeCaptured) ? 2 : 0);
  return (properties & unitFilterMask) == unitFilterValue;
}

TreeItem SystemMonitorEngine::InsertUnitItem(int view, TreeItem parent, UnitNode& unit) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  if (!v || !UnitShown(unit)) return 0;
  auto record = std::make_unique<ItemRecord>();
  record->kind = kItemUnit;
  record->node = &unit;
  if (view == kCapturedView && monitorRecords) record->unit = std::make_unique<UnitStatus>();
  const TreeItem item = InsertWithRecord(*v, records_[static_cast<std::size_t>(view)], parent,
                                         "Unit " + unit.esnText, std::move(record));
  unit.items[static_cast<std::size_t>(view)] = item;
  if (view == kLiveView) {
    devicelink::ConsoleWrite(Format("ESN %s=%lX\r\n", unit.esnText.c_str(), static_cast<unsigned long>(item)));
    return item;  // the live view shows no cards
  }
  // At most 256 cards of a unit get items.
  for (int c = 0; c < unit.CardCount() && c < 256; ++c) InsertCardItem(item, *unit.CardAt(c));
  return item;
}

TreeItem SystemMonitorEngine::InsertCardItem(TreeItem parent, CardNode& card) {
  MonitorTreeView* v = views_[kCapturedView];
  if (!v) return 0;
  auto record = std::make_unique<ItemRecord>();
  record->kind = kItemCard;
  record->node = &card;
  const TreeItem item = InsertWithRecord(*v, records_[kCapturedView], parent,
                                         Format("Card %d - %03u", card.number, card.code), std::move(record));
  card.item = item;
  for (int i = 0; i < card.IoCount(); ++i) InsertIoItem(item, card, card.Io(i));
  return item;
}

std::string SystemMonitorEngine::MappingText(const TreeIoEntry& entry) const {
  const int v = MappingValue(entry);
  const int mode = context_.controlMode;
  const bool odd = (entry.kind & 1) != 0;
  if (mode == sysdef::kControlElgal) {
    static constexpr const char* kTypes[4] = {"Din", "Relay", "Ain", "Aout"};
    // The top two bits of the value pick the type, and w = v - 1 holds the rest. For v = 0x1A06:
    // type Din, w = 0x1A05, position (w >> 8) & 7 = 2, and (w >> 11) & 7 = 3 selects the
    // three-part form, so 5 / 4 + 1 = 2 and (5 & 3) + 1 = 2 give "Elgal Din 2-2-2".
    const char* type = kTypes[(static_cast<unsigned>(v) >> 14) & 3];
    const int w = v - 1;
    const int position = (w >> 8) & 7;
    if (((w >> 11) & 7) == 3) return Format("Elgal %s %d-%d-%d", type, position, (w & 0xFF) / 4 + 1, (w & 3) + 1);
    return Format("Elgal %s %d-%d", type, position, (w & 0xFF) + 1);
  }
  if (mode == sysdef::kControlParallel) return Format("Parallel %s%d", odd ? "In" : "Out", v);
  // For v = 0x0203 on an even kind, ((0x202 >> 8) + 1) = 3 and (0x02 + 1) = 3 give "IVC 3 Input
  // 3".
  if (mode == sysdef::kControlIvcMux)
    return Format("%s %d %s %d", "IVC", ((v - 1) >> 8) + 1, odd ? "Output" : "Input", ((v - 1) & 0xFF) + 1);
  return Format("%s %s %d", mode == sysdef::kControlModbus ? "Modbus" : "IVC", odd ? "Output" : "Input", v);
}

TreeItem SystemMonitorEngine::InsertIoItem(TreeItem parent, CardNode& card, TreeIoEntry& entry) {
  MonitorTreeView* v = views_[kCapturedView];
  if (!v) return 0;
  const int value = MappingValue(entry);
  // With ignoreUnused set, unmapped entries get no item; otherwise they read "Unused". Only mapped
  // entries are marked in an Elgal layout.
  if (value == 0 && ignoreUnused) return 0;
  const std::string mapping = value == 0 ? std::string("Unused") : MappingText(entry);
  if (value != 0 && context_.controlMode == sysdef::kControlElgal && layout_) layout_->MarkPointUsed(entry, value);
  auto record = std::make_unique<ItemRecord>();
  record->kind = kItemIo;
  record->node = &entry;
  record->card = &card;
  // Status records are made only for kinds 0 and 1, and only while monitorRecords is set.
  if (monitorRecords && (entry.kind == 0 || entry.kind == 1)) record->io = std::make_unique<IoStatus>();
  const TreeItem item =
      InsertWithRecord(*v, records_[kCapturedView], parent,
                       Format("I/O %d [%s] = %s", entry.number + 1, sysdef::TreeIoKindName(entry.kind), mapping.c_str()),
                       std::move(record));
  entry.item = item;
  return item;
}

int SystemMonitorEngine::AddIoEntry(CardNode& card, int number, int kind) {
  bool add = true;
  const int index = card.FindOrAddIo(number, kind, add);
  // An item is inserted only when the call leaves add true with a valid index and the card already
  // has an item; the index, possibly negative, is returned unchanged.
  if (index >= 0 && add && card.item != 0) InsertIoItem(card.item, card, card.Io(index));
  return index;
}

// Only items with children are expanded, depth-first through every descendant.
void SystemMonitorEngine::ExpandBranch(int view, TreeItem item) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  if (!v || item == 0) return;
  TreeItem child = v->FirstChild(item);
  if (child == 0) return;
  v->Expand(item);
  for (; child != 0; child = v->NextSibling(child)) ExpandBranch(view, child);
}

// Children go first, with all their siblings, so no descendant outlives its parent. Each record
// clears its node's stored handle before the record and the item are deleted. The next sibling is
// read before deletion because the handle is gone afterwards; with withSiblings false, only the
// item and its subtree go.
void SystemMonitorEngine::DeleteItems(int view, TreeItem item, bool withSiblings) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  if (!v) return;
  const std::size_t k = static_cast<std::size_t>(view);
  while (item != 0) {
    const TreeItem next = withSiblings ? v->NextSibling(item) : 0;
    if (const TreeItem child = v->FirstChild(item)) DeleteItems(view, child, true);
    const auto at = records_[k].find(item);
    if (at != records_[k].end()) {
      ItemRecord& r = *at->second;
      switch (r.kind) {
        case kItemRoot: static_cast<sysdef::SystemTree*>(r.node)->items[k] = 0; break;
        case kItemNetwork: static_cast<NetNode*>(r.node)->items[k] = 0; break;
        case kItemUnit: static_cast<UnitNode*>(r.node)->items[k] = 0; break;
        case kItemCard: static_cast<CardNode*>(r.node)->item = 0; break;
        case kItemIo: static_cast<TreeIoEntry*>(r.node)->item = 0; break;
        default: break;
      }
      records_[k].erase(at);
    }
    v->Delete(item);
    item = next;
  }
}

void SystemMonitorEngine::ClearSystemTree(int view) {
  if (!tree_) return;
  DeleteItems(view, tree_->items[static_cast<std::size_t>(view)], false);
}

void SystemMonitorEngine::ForgetUnit(const UnitNode* unit) { facts_.erase(unit); }

// Facts are dropped for this network's own units only.
void SystemMonitorEngine::ForgetNodes(NetNode* network) {
  for (int u = 0; u < network->UnitCount(); ++u) ForgetUnit(network->UnitAt(u));
}

void SystemMonitorEngine::RemoveCard(UnitNode& unit, CardNode* card) {
  DeleteItems(kCapturedView, card->item, false);
  unit.RemoveCard(card);
}

// Handle 0 is the captured view and handle 1 the live one. Both item trees and the facts go before
// the node is removed, so no record or fact keeps its address.
void SystemMonitorEngine::RemoveUnit(NetNode& network, UnitNode* unit) {
  DeleteItems(kCapturedView, unit->items[0], false);
  DeleteItems(kLiveView, unit->items[1], false);
  ForgetUnit(unit);
  network.RemoveUnit(unit);
}

void SystemMonitorEngine::RemoveNetwork(NetNode* network) {
  DeleteItems(kCapturedView, network->items[0], false);
  DeleteItems(kLiveView, network->items[1], false);
  ForgetNodes(network);
  tree_->RemoveNetwork(network);
}

// The views are cleared while the nodes still exist, because DeleteItems writes through the
// records into them. A tree the engine does not own is emptied but not deleted; tree_ is null
// afterwards, so later inserts return 0.
void SystemMonitorEngine::DetachTree() {
  if (!tree_) return;
  ClearSystemTree(kCapturedView);
  ClearSystemTree(kLiveView);
  facts_.clear();
  tree_->Clear();
  if (ownsTree_) delete tree_;
  tree_ = nullptr;
}

}  // namespace monitor
