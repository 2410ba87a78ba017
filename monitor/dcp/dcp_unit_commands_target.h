#pragma once
// The nodes a DCP monitor menu acts on, found from the item it was opened
// on by walking up its tree: an I/O's card, a card's unit, a unit's network.
#include <optional>

#include "monitor/dcp/dcp_unit_commands.h"

namespace monitor {

struct DcpTarget {
  ItemRecord* record = nullptr;
  int kind = kItemRoot;
  sysdef::NetNode* net = nullptr;
  sysdef::UnitNode* unit = nullptr;
  sysdef::CardNode* card = nullptr;
  sysdef::TreeIoEntry* io = nullptr;
};

// None when the context has no view, no item or no record, or when an
// item's parents are not what its kind needs (an I/O without its card,
// unit and network). UI thread only, like the views.
std::optional<DcpTarget> ResolveTarget(const DcpCommandContext& context);

}  // namespace monitor
