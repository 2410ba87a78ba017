// The network, unit, card or I/O a DCP monitor menu acts on, found by
// walking up from its item (dcp_unit_commands_target.h).
#include "monitor/dcp/dcp_unit_commands_target.h"

namespace monitor {

namespace {

// The record of the item's parent when it is of that kind.
ItemRecord* ParentOfKind(MonitorTreeView& view, TreeItem item, int kind, TreeItem& parent) {
  parent = view.Parent(item);
  if (parent == 0) return nullptr;
  ItemRecord* record = view.Record(parent);
  return record && record->kind == kind && record->node ? record : nullptr;
}

}  // namespace

std::optional<DcpTarget> ResolveTarget(const DcpCommandContext& context) {
  if (!context.view || context.item == 0) return std::nullopt;
  MonitorTreeView& view = *context.view;
  DcpTarget t;
  t.record = view.Record(context.item);
  if (!t.record) return std::nullopt;
  t.kind = t.record->kind;
  if (!t.record->node) return t;
  TreeItem at = context.item;
  ItemRecord* r = t.record;
  // Each kind falls through to the one above it, as the prefixes do.
  switch (t.kind) {
    case kItemIo:
      t.io = static_cast<sysdef::TreeIoEntry*>(r->node);
      if (!(r = ParentOfKind(view, at, kItemCard, at))) return std::nullopt;
      [[fallthrough]];
    case kItemCard:
      t.card = static_cast<sysdef::CardNode*>(r->node);
      if (!(r = ParentOfKind(view, at, kItemUnit, at))) return std::nullopt;
      [[fallthrough]];
    case kItemUnit:
      t.unit = static_cast<sysdef::UnitNode*>(r->node);
      if (!(r = ParentOfKind(view, at, kItemNetwork, at))) return std::nullopt;
      [[fallthrough]];
    case kItemNetwork:
      t.net = static_cast<sysdef::NetNode*>(r->node);
      return t;
    default:
      return t;
  }
}

}  // namespace monitor
