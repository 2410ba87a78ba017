// The DCP engine's record and its two trees: the root, the networks and
// the units the host reports, with the records of their items.
#include <cstdio>

#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"
#include "platform/clock.h"

namespace monitor {

using sysdef::NetNode;
using sysdef::UnitNode;

const char* const kDcpRootText = "Tavix System (Live and Captured view)";
const char* const kHostSilentText = "PROBLEM !\n\nCannot communicate with host.\n\nPlease check and retry";

const char* DcpCategoryCommand(int index) {
  static constexpr const char* kCommands[kDcpCategoryCount] = {
      "show nets", "show units", "show rssi", "show temp", "show vbatt", "show diag", "show arecs",
      "show cards", "show di", "show do", "show ai", "show ao", "show hailers fresh", "show stats",
      "check route", "show cfg", "cycle get", "free get", "freq get", "power get"};
  // An index outside the table gives an empty string, not null.
  return index >= 0 && index < kDcpCategoryCount ? kCommands[index] : "";
}

// stop points at this engine's own failed flag, so storing 1 through it, as Poll does when it
// gives up, marks the engine failed. The tree is deleted by the engine only for a non-V3 system.
DcpMonitorEngine::DcpMonitorEngine(sysdef::SystemTree* tree, bool systemIsV3)
    : stop(&failed), tree_(tree), ownsTree_(!systemIsV3) {
  // The first keep-alive is due at once.
  keepAliveClock = platform::GetClock().TickCount() - 12345;
}

DcpMonitorEngine::~DcpMonitorEngine() {
  // Records are cleared first because they point at nodes of the tree deleted below.
  records_[0].clear();
  records_[1].clear();
  if (ownsTree_) delete tree_;
}

// Only looks up: a unit with no facts gives null.
const DcpUnitFacts* DcpMonitorEngine::FindFacts(const UnitNode& unit) const {
  const auto at = facts_.find(&unit);
  return at == facts_.end() ? nullptr : &at->second;
}

std::string DcpMonitorEngine::NetworkLabel(int network) const {
  const auto at = netFacts_.find(network);
  // With no cycle known, the label is just the number; cycle 8 with frequency 0 gives "Network 3
  // (Cycle = 8)".
  if (at == netFacts_.end() || at->second.cycle == 0) return Format("Network %d", network);
  if (at->second.frequency == 0) return Format("Network %d  (Cycle = %u)", network, static_cast<unsigned>(at->second.cycle));
  return Format("Network %d  (Cycle = %u, Freq = %lu)", network, static_cast<unsigned>(at->second.cycle),
                at->second.frequency);
}

namespace {
std::unique_ptr<ItemRecord> Record(int kind, void* node) {
  auto r = std::make_unique<ItemRecord>();
  r->kind = kind;
  r->node = node;
  return r;
}
}  // namespace

TreeItem DcpMonitorEngine::InsertRoot(int view) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  if (!v || !tree_) return 0;
  auto record = Record(kItemRoot, tree_);
  const TreeItem item = v->Insert(MonitorTreeView::kNoParent, kDcpRootText, record.get());
  // The record is kept only if the view gave an item; the root item is stored even when it is 0,
  // and then no network goes under that view.
  if (item != 0) records_[static_cast<std::size_t>(view)][item] = std::move(record);
  tree_->items[static_cast<std::size_t>(view)] = item;
  return item;
}

TreeItem DcpMonitorEngine::InsertNetworkItems(NetNode& network) {
  for (int view = 0; view < 2; ++view) {
    MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
    const std::size_t k = static_cast<std::size_t>(view);
    // Skips a view that is missing, already holds this network, or has no root.
    if (!v || network.items[k] != 0 || tree_->items[k] == 0) continue;
    auto record = Record(kItemNetwork, &network);
    const TreeItem item = v->Insert(tree_->items[k], NetworkLabel(network.id), record.get());
    if (item != 0) records_[k][item] = std::move(record);
    network.items[k] = item;
  }
  // Returns the network's item in view 0.
  return network.items[0];
}

void DcpMonitorEngine::InsertUnitItems(NetNode& network, UnitNode& unit) {
  // The network is inserted first, so a unit can be added on its own.
  InsertNetworkItems(network);
  for (int view = 0; view < 2; ++view) {
    MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
    const std::size_t k = static_cast<std::size_t>(view);
    if (!v || unit.items[k] != 0 || network.items[k] == 0) continue;
    auto record = Record(kItemUnit, &unit);
    if (view == kCapturedView && statusRecords) record->unit = std::make_unique<UnitStatus>();
    // Uses the unit's name, or its esnText when the name is empty.
    const std::string text = Format("Unit %d: %s", unit.id, unit.name.empty() ? unit.esnText.c_str() : unit.name.c_str());
    const TreeItem item = v->Insert(network.items[k], text, record.get());
    if (item != 0) records_[k][item] = std::move(record);
    unit.items[k] = item;
    if (view == kCapturedView) InsertCardItems(unit);
  }
}

void DcpMonitorEngine::DeleteChildren(int view, TreeItem item) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  const std::size_t k = static_cast<std::size_t>(view);
  // The first child is taken again each time, since deleting one makes the next one first.
  // Grandchildren go first, and each node forgets its item so it can be inserted again.
  for (TreeItem child = v->FirstChild(item); child != 0; child = v->FirstChild(item)) {
    DeleteChildren(view, child);
    const auto at = records_[k].find(child);
    if (at != records_[k].end()) {
      ItemRecord& r = *at->second;
      if (r.kind == kItemNetwork) static_cast<NetNode*>(r.node)->items[k] = 0;
      if (r.kind == kItemUnit) static_cast<UnitNode*>(r.node)->items[k] = 0;
      if (r.kind == kItemCard) static_cast<sysdef::CardNode*>(r.node)->item = 0;
      if (r.kind == kItemIo) static_cast<sysdef::TreeIoEntry*>(r.node)->item = 0;
      records_[k].erase(at);
    }
    v->Delete(child);
  }
}

void DcpMonitorEngine::DeleteUnitItems(UnitNode& unit) {
  for (int view = 0; view < 2; ++view) {
    const std::size_t k = static_cast<std::size_t>(view);
    MonitorTreeView* v = views_[k];
    if (!v || unit.items[k] == 0) continue;
    DeleteChildren(view, unit.items[k]);
    // The unit's own record and item go after its children.
    records_[k].erase(unit.items[k]);
    v->Delete(unit.items[k]);
    unit.items[k] = 0;
  }
}

void DcpMonitorEngine::ClearTree(int view) {
  const std::size_t k = static_cast<std::size_t>(view);
  MonitorTreeView* v = views_[k];
  if (!v || !tree_) return;
  if (tree_->items[k] != 0) {
    DeleteChildren(view, tree_->items[k]);
    records_[k].erase(tree_->items[k]);
    v->Delete(tree_->items[k]);
    tree_->items[k] = 0;
  }
  // Nodes that kept an item of a deleted root lose it.
  for (int n = 0; n < tree_->NetworkCount(); ++n) {
    NetNode& net = *tree_->NetworkAt(n);
    net.items[k] = 0;
    for (int u = 0; u < net.UnitCount(); ++u) {
      UnitNode& unit = *net.UnitAt(u);
      unit.items[k] = 0;
      if (k != kCapturedView) continue;
      for (int c = 0; c < unit.CardCount(); ++c) {
        sysdef::CardNode& card = *unit.CardAt(c);
        card.item = 0;
        for (int i = 0; i < card.IoCount(); ++i) card.Io(i).item = 0;
      }
    }
  }
}

void DcpMonitorEngine::ExpandAll(int view, TreeItem item) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(view)];
  // Only items that have children are expanded, depth first.
  if (!v || item == 0) return;
  TreeItem child = v->FirstChild(item);
  if (child == 0) return;
  v->Expand(item);
  for (; child != 0; child = v->NextSibling(child)) ExpandAll(view, child);
}

void DcpMonitorEngine::RebuildTrees() {
  // Both views are emptied before either is rebuilt; only the live view is expanded afterwards.
  ClearTree(kCapturedView);
  ClearTree(kLiveView);
  if (!tree_) return;
  InsertRoot(kCapturedView);
  InsertRoot(kLiveView);
  for (int n = 0; n < tree_->NetworkCount() && n < 256; ++n) {
    NetNode& net = *tree_->NetworkAt(n);
    InsertNetworkItems(net);
    for (int u = 0; u < net.UnitCount() && u < 600; ++u) InsertUnitItems(net, *net.UnitAt(u));
  }
  ExpandAll(kLiveView, tree_->items[kLiveView]);
}

}  // namespace monitor
