// Reading the eight Elgal cards of the connected device (elgal_read.h).
#include "hostcfg/logic/elgal/elgal_read.h"

#include "hostcfg/logic/reply_tokens.h"
#include "hostcfg/logic/text_format.h"

namespace hostcfg {

using devicelink::DeviceType;
using devicelink::LinkResult;
using devicelink::LinkSession;
using devicelink::SendFlag;

namespace {

constexpr SendFlag kListFlags = SendFlag::Echo | SendFlag::Playback;

// A card listing line: -2 none, -1 an unknown kind name, else the kind.
// A two-wire or radio host says "card <slot> <kind>"; a Kestrum unit
// "card <n> is <kind>", whose number must be the slot asked for.
struct CardLine {
  bool found = false;
  int slot = -1;
  std::string name;
};

CardLine ScanCardLine(const std::string& line, bool kestrum) {
  CardLine c;
  // Keyword values are positions in this list, so 1 is "card" and 2 is "is".
  const std::vector<ReplyToken> t = SplitReply(line, {"ok", "card", "is"});
  if (kestrum) {
    // The line must read "card", a number, "is" and then a name that is not a number. For example,
    // "card 3 is <name>" gives slot 3.
    if (t.size() < 4 || t[0].keyword != 1 || !t[1].number || t[2].keyword != 2 || t[3].number) return c;
    c.slot = static_cast<int>(t[1].value);
    c.name = t[3].text;
  } else {
    // The host form is "card", a number and a name, as in "card 3 <name>".
    if (t.size() < 3 || t[0].keyword != 1 || !t[1].number || t[2].number) return c;
    c.slot = static_cast<int>(t[1].value);
    c.name = t[2].text;
  }
  c.found = true;
  return c;
}

bool ReadCardPoints(LinkSession& link, ElgalCard& card, ElgalProgress* progress, ElgalTreeView* tree, bool showAll) {
  // The box restarts for each card, sized by that card's points.
  if (progress) progress->Start("Reading", "Reading Elgal configuration", card.PointCount());
  // A true return from ReadFromHost is a failure, and a card reaches the tree only after its
  // points are read.
  if (card.ReadFromHost(link, progress)) return false;
  if (tree) card.AddToTree(*tree, showAll);
  return true;
}

// Two-wire and radio hosts list all eight slots at once.
bool ReadFromList(LinkSession& link, DeviceType linkType, ElgalProgress* progress, ElgalCardTable& cards,
                  ElgalLinkLists& lists, ElgalTreeView* tree, bool showAll) {
  if (link.Send("elgal card list", kListFlags) != LinkResult::Ok) return false;
  std::array<int, kElgalSlots> kinds{};
  std::string line;
  for (int slot = 0; slot < kElgalSlots; ++slot) {
    for (;;) {
      if (link.ReadLine(line, 128, kElgalLineTimeoutMs) != LinkResult::Ok) return false;
      // An "ok" while a slot's line is awaited leaves that slot empty.
      if (FirstWordIs(line, "ok")) {
        kinds[static_cast<std::size_t>(slot)] = kElgalEmpty;
        break;
      }
      const CardLine c = ScanCardLine(line, false);
      // Lines that are not card lines, or that name a slot other than the one awaited, are
      // skipped.
      if (!c.found || c.slot != slot) continue;
      const int kind = ElgalKindFromName(c.name);
      // An unknown kind name fails the read before any card is made.
      if (kind < 0) return false;
      kinds[static_cast<std::size_t>(slot)] = kind;
      break;
    }
  }
  // Cards are made only once all eight kinds are known, and then read their points in slot order.
  for (int slot = 0; slot < kElgalSlots; ++slot) CreateElgalCard(kinds[static_cast<std::size_t>(slot)], slot, cards, lists, linkType);
  for (auto& card : cards)
    if (!ReadCardPoints(link, *card, progress, tree, showAll)) return false;
  return true;
}

// A Kestrum unit shows one slot at a time.
bool ReadEachSlot(LinkSession& link, DeviceType linkType, ElgalProgress* progress, ElgalCardTable& cards,
                  ElgalLinkLists& lists, ElgalTreeView* tree, bool showAll) {
  bool failed = false;
  std::string line;
  for (int slot = 0; slot < kElgalSlots; ++slot) {
    // Each slot is asked for on its own, and a listing without a card line leaves the slot empty.
    if (link.Send(FormatText("show card %d", slot), kListFlags) != LinkResult::Ok) return false;
    int kind = kElgalEmpty;
    for (;;) {
      if (link.ReadLine(line, 128, kElgalLineTimeoutMs) != LinkResult::Ok) return false;
      if (FirstWordIs(line, "ok")) break;
      const CardLine c = ScanCardLine(line, true);
      if (!c.found) continue;
      // A card line naming any other slot fails the read.
      if (c.slot != slot) return false;
      kind = ElgalKindFromName(c.name);
      if (kind < 0) return false;
      // The rest of this listing; the card asks for it again itself.
      for (;;) {
        if (link.ReadLine(line, 128, kElgalLineTimeoutMs) != LinkResult::Ok) {
          // A time-out in the rest of the listing is only noted. The card is still made and read,
          // and the failure is returned after the last slot.
          failed = true;
          break;
        }
        if (FirstWordIs(line, "ok")) break;
      }
      break;
    }
    ElgalCard* card = CreateElgalCard(kind, slot, cards, lists, linkType);
    if (!ReadCardPoints(link, *card, progress, tree, showAll)) return false;
  }
  return !failed;
}

}  // namespace

bool ReadElgalCards(LinkSession& link, DeviceType linkType, ElgalProgress* progress, ElgalCardTable& cards,
                    ElgalLinkLists& linkLists, ElgalTreeView* tree, bool showAll) {
  // The old cards go and the lists are emptied before anything is sent.
  for (auto& card : cards) card.reset();
  for (auto& list : linkLists) list.Clear();
  bool ok = false;
  // Any other link type reads nothing and counts as failed.
  if (linkType == DeviceType::Kestrum) ok = ReadEachSlot(link, linkType, progress, cards, linkLists, tree, showAll);
  else if (linkType == DeviceType::HostV1 || linkType == DeviceType::TwoWireHost)
    ok = ReadFromList(link, linkType, progress, cards, linkLists, tree, showAll);
  // Whether the read failed or not, every slot still without a card gets an empty one, so the
  // table is full on return.
  for (int slot = 0; slot < kElgalSlots; ++slot)
    if (!cards[static_cast<std::size_t>(slot)]) CreateElgalCard(kElgalEmpty, slot, cards, linkLists, linkType);
  // The result is inverted: true means the read failed.
  return !ok;
}

}  // namespace hostcfg
