// Reading back the system a v1 host holds in its capture ("show capture")
// and its I/O mapping with the DI playback map ("show map").
#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_state.h"
#include "monitor/engine/common/line_fields.h"
#include "monitor/engine/v1/node_fields.h"
#include "monitor/engine/v1/system_monitor_engine.h"
#include "platform/message_box.h"
#include "sysdef/state/control_mode.h"

namespace monitor {

using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;
using sysdef::CardNode;
using sysdef::NetNode;
using sysdef::UnitNode;

namespace {

// Caps how many lines one read takes, so a link that keeps sending lines without a "Total=" or
// "ok" line still ends the loop.
constexpr int kMaxListingLines = 200000;  // far beyond 256 networks of 600 units

// ReadCapture and ReadMap parse a listing only when this is true, that is, only on a HostV1 link.
bool IsHostLink() { return devicelink::LinkLinkType() == devicelink::DeviceType::HostV1; }

}  // namespace

// Returns 1 when an earlier step already failed and 0 when there is no tree or no connection,
// since then there is nothing to read. A failed send sets `failed`. Otherwise the listing that the
// command produced is parsed by ReadCaptureListing.
int SystemMonitorEngine::ReadCapture() {
  // The total is reset before any early return, so a count from an earlier read never outlives
  // this call.
  if (tree_) tree_->ioTotal = 0;
  if (failed) return 1;
  if (!tree_ || devicelink::CommsCheckConnected() != 0) return 0;
  KeepAlive();
  LinkSession link;
  (void)link.EnterTerminal();
  if (link.Send("show capture", SendFlag::Echo | SendFlag::Playback) != LinkResult::Ok) {
    failed = 1;
    return 1;
  }
  // On a non-v1 link the command has still been sent, but its listing is not parsed, and the
  // result is the current failure state.
  if (!IsHostLink()) return failed;
  LinkListing source(link);
  return ReadCaptureListing(source);
}

// Rebuilds the tree from nothing: the tree and the unit facts are cleared first. The listing holds
// "Network N" lines, each followed by its "Unit <esn> [c]..." lines. It ends at a "Total=" line,
// which leads to the via check below, or at a line containing "ok", which returns at once.
int SystemMonitorEngine::ReadCaptureListing(ListingSource& source) {
  if (!tree_) return 0;
  tree_->ioTotal = 0;
  tree_->Clear();
  facts_.clear();
  int unitLines = 0;
  std::string line;
  bool haveLine = false;  // a line read ahead that step 4 has to look at
  bool unusable = false;
  for (int count = 0; count < kMaxListingLines && !unusable; ++count) {
    if (!haveLine) {
      if (Stopped()) return 1;
      if (source.ReadLine(line, 128, 10000) != LinkResult::Ok) {
        failed = 1;
        break;
      }
    }
    haveLine = false;
    if (!StartsWith(line, "Network")) {
      // An "ok" before any "Total=" line ends the read at once and skips the via check. If unit
      // lines were already taken, this counts as failure.
      if (Has(line, "ok")) return unitLines > 0 ? 1 : failed.load();
      if (StartsWith(line, "Total=")) break;
      continue;
    }
    // The id starts just after "Network " (8 characters). For example, "Network 12 from Network 3
    // Unit ..." gives 12.
    const std::optional<long> id = NumberAt(line, 8);
    if (!id || *id < 0 || *id > 255) {
      failed = 1;  // a network line too short or out of range: the listing is not trusted
      continue;
    }
    // A null result means the tree cannot take the node, and the whole capture is then dropped
    // below.
    NetNode* net = sysdef::AddNetwork(*tree_, static_cast<int>(*id));
    if (!net) {
      unusable = true;
      break;
    }
    net->flags |= sysdef::kNodeCaptured;
    // Via 0 means the network is reached directly. The base ESN stays as 16 NUL characters unless
    // the line names a gateway unit.
    SetViaNetwork(*net, 0);
    net->baseEsnText.assign(16, '\0');
    // "from Network " is 13 characters long, and the 16-character ESN follows "Unit " (5
    // characters). A via number of 0 or one above 255 leaves the network direct.
    if (const std::size_t from = Find(line, "from Network "); from != kNoPos) {
      const std::optional<long> via = NumberAt(line, from + 13);
      if (via && *via > 0 && *via <= 255) SetViaNetwork(*net, static_cast<int>(*via));
      if (const std::size_t unit = Find(line, "Unit ", from); unit != kNoPos) {
        const std::optional<std::string> esn = TextAt(line, unit + 5, 16);
        if (esn) net->baseEsnText = *esn;
      }
    }
    // The network's unit lines.
    for (;;) {
      if (Stopped()) return 1;
      if (source.ReadLine(line, 128, 10000) != LinkResult::Ok) {
        failed = 1;
        goto listing_end;
      }
      if (!StartsWith(line, "Unit")) break;  // looked at no further
      ++unitLines;
      const std::optional<std::string> esn = TextAt(line, 5, 16);
      if (!esn) {
        failed = 1;
        continue;
      }
      // An ESN already present in this network ends this network's unit lines, so a repeated unit
      // is never added twice.
      if (net->FindUnitByEsnText(*esn)) break;
      // The capture listing carries no unit number, so every captured unit is added with the id
      // 255.
      UnitNode* unit = sysdef::AddUnit(*net, 255);
      if (!unit) {
        unusable = true;
        break;
      }
      unit->esnText = *esn;
      unit->flags |= sysdef::kNodeCaptured;
      std::size_t at = 0;
      // Each of the six slots is a bracketed card code, searched for past the previous bracket.
      // For example, "[12][0][0][7][0][0]" adds code 12 in slot 0 and code 7 in slot 3. A missing
      // bracket or a bad code marks failure and stops this unit's slots.
      for (int slot = 0; slot < 6; ++slot) {
        at = Find(line, "[", at);
        if (at == kNoPos) {
          failed = 1;
          break;
        }
        const std::optional<long> code = NumberAt(line, ++at);
        if (!code || *code < 0) {
          failed = 1;
          break;
        }
        if (*code == 0) continue;
        CardNode* card = sysdef::AddCard(*unit, slot, static_cast<uint32_t>(*code), true);
        if (!card) {
          unusable = true;
          break;
        }
        card->flags |= sysdef::kNodeCaptured;
        for (int i = 0; i < card->IoCount(); ++i) card->Io(i).flags |= sysdef::kNodeCaptured;
        // The total counts every I/O of every captured card.
        tree_->ioTotal += card->IoCount();
      }
    }
  }
listing_end:
  // When a node could not be added, the partial tree is detached instead of being kept half built.
  if (unusable) {
    DetachTree();
    platform::ShowMessageBox(kCaptureUnusableText, "Warning", platform::kMbOk | platform::kMbIconWarning);
    devicelink::LogText("[*Capture not usable]");
    return 1;
  }
  // A network that names itself as via, or names a network missing from the tree, is made direct.
  // This keeps every via pointing at a network that exists.
  for (int n = 0; n < tree_->NetworkCount() && n < 256; ++n) {
    NetNode& net = *tree_->NetworkAt(n);
    const int via = ViaNetwork(net);
    if (via == net.id || (via != 0 && !tree_->FindNetwork(via))) SetViaNetwork(net, 0);
  }
  return failed;
}

int SystemMonitorEngine::ReadMap() {
  // Returns kMapLinkFailure when an earlier step failed. It returns 0 when there is nothing to
  // read: no v1 host link, no tree or no connection.
  if (failed) return kMapLinkFailure;
  if (!IsHostLink() || !tree_ || devicelink::CommsCheckConnected() != 0) return 0;
  KeepAlive();
  LinkSession link;
  if (link.Send("show map", SendFlag::Echo | SendFlag::Playback) != LinkResult::Ok) return kMapLinkFailure;
  LinkListing source(link);
  return ReadMapListing(source);
}

// Every I/O mapping value and every playback slot is zeroed first, so only the lines of this
// listing define the map. The result is the mapping count when it matches "Total=", or else
// kMapCountMismatch, kMapProblem, kMapStopped, kMapLinkFailure or 0.
int SystemMonitorEngine::ReadMapListing(ListingSource& source) {
  if (!tree_) return 0;
  ForEachUnit(*tree_, [](NetNode&, UnitNode& unit) {
    for (int c = 0; c < unit.CardCount() && c < 256; ++c)
      for (int i = 0; i < unit.CardAt(c)->IoCount(); ++i) SetMappingValue(unit.CardAt(c)->Io(i), 0);
  });
  for (PlaybackSlot& slot : playback) slot = PlaybackSlot{};

  // In Elgal mode, remap[m] is the first slot whose position is m, or -1 when no slot has that
  // position. For example, if SlotPosition(2) is 0, then remap[0] is 2.
  std::array<int, 8> remap;
  remap.fill(-1);
  const bool elgal = context_.controlMode == sysdef::kControlElgal && layout_;
  if (elgal)
    for (int m = 0; m < 8; ++m)
      for (int j = 0; j < 8; ++j)
        if (layout_->SlotPosition(j) == m) {
          remap[static_cast<std::size_t>(m)] = j;
          break;
        }

  int mappings = 0;
  NetNode* net = nullptr;
  std::string line;
  auto fill = [&](int slot, const UnitNode& unit, const CardNode& card, int io, int value) {
    // Slot is zero-based and any index outside the playback table is ignored. The current network
    // comes from the last valid "Network" line, and place checks that it is set.
    if (slot < 0 || slot >= kPlaybackSlots) return;
    playback[static_cast<std::size_t>(slot)] = PlaybackSlot{net->id, unit.esnText, card.number, io, value};
  };
  // One mapping line; false when it cannot be placed.
  auto place = [&]() -> bool {
    if (!StartsWith(line, "Unit") || !net) return false;
    const std::optional<std::string> esn = TextAt(line, 5, 16);
    UnitNode* unit = esn ? net->FindUnitByEsnText(*esn) : nullptr;
    // The card is the single digit four characters after "I/O", and the 1-based I/O number starts
    // two characters after that digit. It must lie within the card's IoCount.
    const std::size_t io = Find(line, "I/O");
    if (!unit || io == kNoPos || io + 4 >= line.size()) return false;
    const char digit = line[io + 4];
    if (digit < '0' || digit > '9') return false;
    CardNode* card = unit->FindCard(digit - '0');
    const std::optional<long> number = NumberAt(line, io + 6);
    if (!card || !number || *number < 1 || *number > card->IoCount()) return false;
    const int index = static_cast<int>(*number) - 1;
    sysdef::TreeIoEntry& entry = card->Io(index);
    // In parallel mode the character after "arallel " tells input ('I') from output. The value is
    // read two characters after it for input and three for output. Only inputs fill a playback
    // slot: a value of 4 fills slot index 3.
    if (context_.controlMode == sysdef::kControlParallel) {
      const std::size_t p = Find(line, "arallel ");
      if (p == kNoPos || p + 8 >= line.size()) return false;
      const bool input = line[p + 8] == 'I';
      const std::optional<long> value = NumberAt(line, p + (input ? 10 : 11));
      if (!value) return false;
      SetMappingValue(entry, static_cast<int>(*value));
      ++mappings;
      if (input) fill(static_cast<int>(*value) - 1, *unit, *card, index, static_cast<int>(*value));
      return true;
    }
    const std::size_t put = Find(line, "put");
    if (put == kNoPos) return false;
    const std::optional<long> address = NumberAt(line, put + 4);
    if (!address) return false;
    // The address is made zero-based, so an address that is rejected (w = -1) is stored below as
    // 0, the same as an unmapped I/O.
    long w = *address - 1;
    // Bits 8-10 give a position that is remapped to a slot, and bits 11-13 must equal that slot's
    // kind minus 1. For example, address 0x301 gives w = 0x300 and position 3. With remap[3] = 5
    // and SlotKind(5) = 1, w becomes 0x500 and 0x501 is stored.
    if (elgal) {
      const int p = static_cast<int>((w >> 8) & 7);
      const int slot = remap[static_cast<std::size_t>(p)];
      if (slot >= 0 && ((w >> 11) & 7) == layout_->SlotKind(slot) - 1)
        w = (w & ~0x700L) | (static_cast<long>(slot) << 8);
      else
        w = -1;
    }
    SetMappingValue(entry, static_cast<int>(w + 1));
    ++mappings;
    // A "playback" number after "put" fills that 1-based playback slot with the stored value.
    if (const std::optional<long> slot = NumberAfter(line, "playback", put))
      fill(static_cast<int>(*slot) - 1, *unit, *card, index, static_cast<int>(w + 1));
    return true;
  };

  for (int count = 0; count < kMaxListingLines; ++count) {
    if (Stopped()) return kMapStopped;
    if (source.ReadLine(line, 128, 10000) != LinkResult::Ok) {
      failed = 1;
      break;
    }
    if (Has(line, "show map")) continue;
    // The tail below then returns a count mismatch if any mappings were taken, or else the failure
    // state.
    if (Has(line, "Mapping is not supported")) break;
    // The listed total must equal the mappings placed. For example, "Total=3" with 3 placed
    // returns 3.
    if (StartsWith(line, "Total=")) {
      const std::optional<long> total = NumberAt(line, 6);
      return total && *total - mappings == 0 ? mappings : kMapCountMismatch;
    }
    // A network that is not in the tree falls through to the checks below, so its line counts as a
    // problem line.
    if (StartsWith(line, "Network")) {
      const std::optional<long> id = NumberAt(line, 8);
      NetNode* found = id ? tree_->FindNetwork(static_cast<int>(*id)) : nullptr;
      if (found) {
        net = found;
        continue;
      }
    } else if (StartsWith(line, "Unit") && place()) {
      continue;
    }
    if (Has(line, "ok")) break;
    if (line.empty()) continue;
    // Any other non-empty line stops the read with a warning. This covers an unknown network and a
    // unit line that place rejected.
    platform::ShowMessageBox(kMappingProblemText, "Warning", platform::kMbOk | platform::kMbIconWarning);
    devicelink::LogText("[*Mapping bad]");
    return kMapProblem;
  }
  // Ending without a "Total=" line after some mappings were placed is treated as a count mismatch.
  if (mappings > 0) return kMapCountMismatch;
  return failed ? kMapLinkFailure : 0;
}

}  // namespace monitor
