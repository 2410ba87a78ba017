// Fuzz target: the Elgal card file reader and the match of a host's point
// listing lines. The first byte picks the link type and the kind of the
// card the listing lines are matched against. Whatever the bytes, every
// point's setting names one of the seven networks and a port below 32, and
// each set point has exactly one link in its group's list.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "hostcfg/logic/elgal/elgal_card_file.h"
#include "hostcfg/logic/elgal/elgal_read.h"

namespace {

void CheckCards(const hostcfg::ElgalCardTable& cards, const hostcfg::ElgalLinkLists& lists) {
  int linked = 0;
  for (const auto& card : cards) {
    if (!card) std::abort();
    for (int f = 0; f < card->PointCount(); ++f) {
      const sysdef::ElgalPoint& p = card->Point(f);
      if (p.network < 0 || p.network > 6 || p.port < 0 || p.port >= 32 || p.unit < 0 || p.unit > 255) std::abort();
      if (!p.Linked()) continue;
      ++linked;
      const hostcfg::ElgalPointPlace place = card->PlaceOf(f);
      if (!lists[static_cast<std::size_t>(place.group)].FindByPoint(card->Slot(), place.unit, place.index)) std::abort();
    }
  }
  int links = 0;
  for (const auto& list : lists)
    for (auto* l = list.first(); l; l = l->newer) ++links;
  if (links != linked) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const devicelink::DeviceType linkTypes[] = {devicelink::DeviceType::HostV1, devicelink::DeviceType::Kestrum,
                                              devicelink::DeviceType::TwoWireHost};
  const devicelink::DeviceType linkType = linkTypes[(data[0] & 3) % 3];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  {
    hostcfg::ElgalCardSet set;
    std::istringstream in(text);
    if (hostcfg::ReadElgalCardFileHeader(in) == hostcfg::ElgalFileHeader::Header)
      hostcfg::LoadElgalCardFile(in, set.cards, set.linkLists, linkType);
    else
      for (int s = 0; s < hostcfg::kElgalSlots; ++s)
        hostcfg::CreateElgalCard(hostcfg::kElgalEmpty, s, set.cards, set.linkLists, linkType);
    CheckCards(set.cards, set.linkLists);
  }
  // The same lines as a host's listing of one card, in slot 3.
  hostcfg::ElgalCardSet set;
  for (int s = 0; s < hostcfg::kElgalSlots; ++s)
    hostcfg::CreateElgalCard(s == 3 ? (data[0] >> 2) % 5 : 0, s, set.cards, set.linkLists, linkType);
  hostcfg::ElgalCard& card = *set.cards[3];
  int expected = 0;
  std::size_t start = 0;
  while (start <= text.size() && expected < card.PointCount()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    hostcfg::ElgalCard::Setting s;
    if (card.MatchReplyLine(text.substr(start, end - start), expected, s)) card.StorePoint(expected++, s.kind, s.unit, s.port);
    start = end + 1;
  }
  CheckCards(set.cards, set.linkLists);
  return 0;
}
