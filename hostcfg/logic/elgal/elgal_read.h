#pragma once
// Reading the eight Elgal cards of the connected device: their kinds, then
// each card's point settings. The configuration dialog reads them into its
// tree; the two-wire monitor reads them without one, to learn which ports
// of its network serve Elgal points.
//
//   hostcfg::ElgalCardSet set;
//   devicelink::LinkSession link;
//   if (hostcfg::ReadElgalCards(link, devicelink::LinkLinkType(), nullptr, set.cards, set.linkLists, nullptr)) ...
//   bool taken = set.linkLists[0].FindByPort(sysdef::kElgalTwoWire1, rtu, port) != nullptr;
#include "devicelink/link/link_session.h"
#include "hostcfg/logic/elgal/elgal_card.h"

namespace hostcfg {

// Eight cards with the three link lists their points are indexed in. The
// lists come first, so they outlive the cards that remove their links.
struct ElgalCardSet {
  ElgalLinkLists linkLists;
  ElgalCardTable cards;
};

// true on failure (a failed send, a time-out while looking for a card line,
// another slot's card line on a Kestrum unit, an unknown kind, or a card
// that could not read its points); every slot without a card then holds an
// empty one. The lists are emptied first and the table's old cards go.
// `progress` restarts per card ("Reading") and steps per point; `tree`,
// when given, gets each card that was read.
bool ReadElgalCards(devicelink::LinkSession& link, devicelink::DeviceType linkType, ElgalProgress* progress,
                    ElgalCardTable& cards, ElgalLinkLists& linkLists, ElgalTreeView* tree, bool showAll = false);

}  // namespace hostcfg
