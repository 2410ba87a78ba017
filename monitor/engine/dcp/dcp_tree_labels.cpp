// The texts of the captured tree's card and I/O items.
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "monitor/engine/common/line_fields.h"

namespace monitor {

// Card 2 with code 5 reads "Card 2 - 005". A code that differs from the one at creation adds "
// (should be 7)", or " (should be Blank)" when that code was 0. Only when the two codes agree is a
// live unit's card that is not live marked missing.
std::string DcpCardLabel(const sysdef::CardNode& card, bool unitLive) {
  std::string text = Format("Card %d - %03d", static_cast<int>(card.number), static_cast<int>(card.code));
  if (card.codeAsCreated != card.code)
    text += card.codeAsCreated == 0 ? " (should be Blank)" : Format(" (should be %d)", static_cast<int>(card.codeAsCreated));
  else if (unitLive && !(card.flags & sysdef::kNodeLive))
    text += " (missing)";
  return text;
}

std::string DcpIoLabel(const sysdef::TreeIoEntry& entry) {
  // I/O numbers are shown counting from 1.
  return Format("I/O %d [%s]", static_cast<int>(entry.number) + 1, sysdef::TreeIoKindName(static_cast<int>(entry.kind)));
}

void DcpMonitorEngine::InsertCardItems(sysdef::UnitNode& unit) {
  MonitorTreeView* v = views_[static_cast<std::size_t>(kCapturedView)];
  // Cards go only into the captured view, and only under a unit that already has an item there.
  if (!v || unit.items[kCapturedView] == 0) return;
  const bool live = (unit.flags & sysdef::kNodeLive) != 0;
  for (int c = 0; c < unit.CardCount() && c < 256; ++c) {
    sysdef::CardNode& card = *unit.CardAt(c);
    // Cards that are already shown are skipped, so a repeat call adds only new ones.
    if (card.item != 0) continue;
    auto record = std::make_unique<ItemRecord>();
    record->kind = kItemCard;
    record->node = &card;
    const TreeItem item = v->Insert(unit.items[kCapturedView], DcpCardLabel(card, live), record.get());
    // When the view gives no item, the record is dropped and card.item stays 0, so a later call
    // tries again.
    if (item == 0) continue;
    records_[static_cast<std::size_t>(kCapturedView)][item] = std::move(record);
    card.item = item;
    for (int i = 0; i < card.IoCount(); ++i) {
      sysdef::TreeIoEntry& entry = card.Io(i);
      if (hideUncaptured && !(entry.flags & sysdef::kNodeCaptured)) continue;
      auto io = std::make_unique<ItemRecord>();
      io->kind = kItemIo;
      io->node = &entry;
      io->card = &card;
      // An IoStatus is made only when statusRecords is on and the kind is in range.
      if (statusRecords && entry.kind >= 0 && entry.kind < sysdef::kTreeIoKinds) io->io = std::make_unique<IoStatus>();
      const TreeItem ioItem = v->Insert(item, DcpIoLabel(entry), io.get());
      if (ioItem == 0) continue;
      records_[static_cast<std::size_t>(kCapturedView)][ioItem] = std::move(io);
      entry.item = ioItem;
    }
  }
}

}  // namespace monitor
