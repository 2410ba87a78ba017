// The channel/slot filter of the Mapping Edit page (combo 1143), which narrows
// the address list to one IVC MUX channel or one Elgal slot
// (channel_slot_filter.h).
#include "ioconfig/addressing/ranges/channel_slot_filter.h"

#include "configdb/sql_helpers.h"
#include "configdb/text_utils.h"
#include "ioconfig/addressing/ranges/address_ranges.h"

namespace ioconfig {
namespace {

// Base of this file's trace codes; the slot query uses +1.
constexpr unsigned kTrace = 61125;

// The point kind a range shows, and the card type that must carry it ("" for
// any card).
struct PointKind {
  const char* ioType;
  const char* cardType;
};

// Chosen by the page's selected range: bit read means DI, and bit write means DO, on any card.
// Word read means AI on an Analog card. Anything else falls through to AI on a CRTU card.
PointKind KindOfRange(const MappingPageState& state) {
  if (state.IsSelected(RangeKind::kBitR)) return {"DI", ""};
  if (state.IsSelected(RangeKind::kBitW)) return {"DO", ""};
  if (state.IsSelected(RangeKind::kWordR)) return {"AI", "Analog"};
  return {"AI", "CRTU"};
}

// For example, "Slot 3  Analog" becomes " Slot 3  Analog " when the slot has points, or "(Slot 3
// Analog)" when it has none.
CString Entry(const CString& text, bool hasPoints) { return hasPoints ? " " + text + " " : "(" + text + ")"; }

// Rows come one per slot and IOType, in slot order. A slot's entry is held in pending until the
// next slot begins, because whether it has points of the kind is known only after all of its rows
// are seen. "All slots" is always valid and comes first.
void AddSlotEntries(sqlite3* scratch, const MappingPageState& state, std::vector<CString>& entries) {
  const PointKind kind = KindOfRange(state);
  CString pending = "All slots";
  bool pendingValid = true;
  int previousSlot = -1;
  configdb::SqlRows rows(scratch,
                         "SELECT Slot, CardType, IOType FROM main.ELGALAddrList WHERE SystemID = " +
                             configdb::IntToStr(state.systemId) + " GROUP BY Slot, IOType ORDER BY Slot",
                         kTrace + 1);
  while (rows.Next()) {
    const int slot = rows.Int(0);
    if (slot != previousSlot) {
      entries.push_back(Entry(pending, pendingValid));
      // The card type shown is the one on the slot's first row.
      pending = CString::Printf("Slot %u  %s", static_cast<unsigned>(slot), rows.Text(1).GetString());
      pendingValid = false;
      previousSlot = slot;
    }
    if (rows.Text(2) == kind.ioType && (*kind.cardType == '\0' || rows.Text(1) == kind.cardType)) {
      pendingValid = true;
    }
  }
  // Flushes the last slot. With no rows at all, only "All slots" is added.
  entries.push_back(Entry(pending, pendingValid));
}

}  // namespace

ChannelSlotFilter FillChannelSlotFilter(const Connections& db, const MappingPageState& state) {
  ChannelSlotFilter filter;
  if (state.busType.EqualsNoCase("IVC MUX")) {
    filter.entries.push_back("All channels");
    const ChannelSpan channels = ReadIvcMuxChannels(db.catalogue, "BusParamsView");
    for (int channel = channels.first; channel <= channels.last; ++channel) {
      filter.entries.push_back("Channel " + configdb::IntToStr(channel));
    }
  } else if (state.busType.EqualsNoCase("ELGAL")) {
    AddSlotEntries(db.scratch, state, filter.entries);
  } else {
    // Any other bus returns the defaults: hidden, with no entries and selection -1.
    return filter;
  }
  filter.visible = !state.reverseView;
  const int remembered = state.lastChannelSlotSelection;
  // A remembered position past the end falls back to the first entry. For example, 5 with three
  // entries selects 0.
  filter.selection = remembered != -1 && remembered < static_cast<int>(filter.entries.size()) ? remembered : 0;
  return filter;
}

}  // namespace ioconfig
