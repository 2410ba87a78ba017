// The Elgal network names and the cross index of card points and network ports
// (elgal_links.h).
#include "sysdef/model/elgal_links.h"

#include <new>

namespace sysdef {

namespace {

bool IsByte(int value) { return value >= 0 && value <= 255; }

// Every int key is first checked to be a byte, so a key outside 0..255 never matches a link.
bool KeyMatches(int a, int b, int c, std::uint8_t x, std::uint8_t y, std::uint8_t z) {
  return IsByte(a) && IsByte(b) && IsByte(c) && a == x && b == y && c == z;
}

}  // namespace

const char* ElgalNetworkName(int code) {
  static const char* const kNames[kElgalNetworkCount] = {"Loc", "Hst", "Rad", "2W1",
                                                         "2W2", "2W3", "Sen"};
  return code >= 0 && code < kElgalNetworkCount ? kNames[code] : nullptr;
}

ElgalPortLinkList::~ElgalPortLinkList() { Clear(); }

// The new link goes at the newest end. The first link added sets both ends of the list.
ElgalPortLink* ElgalPortLinkList::AddLink() {
  auto* link = new (std::nothrow) ElgalPortLink;
  if (link == nullptr) return nullptr;
  link->older = last_;
  if (last_ != nullptr) last_->newer = link;
  last_ = link;
  if (first_ == nullptr) first_ = link;
  return link;
}

// When a neighbour is missing, the list's end pointer moves instead, so first_ and last_ stay
// correct after removing either end.
ElgalPortLink* ElgalPortLinkList::RemoveLink(ElgalPortLink* link) {
  if (link == nullptr) return nullptr;
  ElgalPortLink* older = link->older;
  ElgalPortLink* newer = link->newer;
  if (older != nullptr) older->newer = newer; else first_ = newer;
  if (newer != nullptr) newer->older = older; else last_ = older;
  delete link;
  return older;
}

ElgalPortLink* ElgalPortLinkList::FindByPort(int network, int unit, int port) const {
  for (ElgalPortLink* link = first_; link != nullptr; link = link->newer)
    if (KeyMatches(network, unit, port, link->network, link->unit, link->port)) return link;
  return nullptr;
}

ElgalPortLink* ElgalPortLinkList::FindByPoint(int slot, int subUnit, int point) const {
  for (ElgalPortLink* link = first_; link != nullptr; link = link->newer)
    if (KeyMatches(slot, subUnit, point, link->slot, link->subUnit, link->point)) return link;
  return nullptr;
}

// The else keeps a link just moved from a to b from moving back in the same pass. When a equals b,
// nothing changes.
void ElgalPortLinkList::SwapSlot(int a, int b) {
  for (ElgalPortLink* link = first_; link != nullptr; link = link->newer) {
    if (link->slot == a) link->slot = static_cast<std::uint8_t>(b);
    else if (link->slot == b) link->slot = static_cast<std::uint8_t>(a);
  }
}

// Walks the list once and deletes every link with this slot; links in other slots keep their
// order.
void ElgalPortLinkList::RemoveSlot(int slot) {
  ElgalPortLink* link = first_;
  while (link != nullptr) {
    if (link->slot != slot) {
      link = link->newer;
      continue;
    }
    // The older neighbour survives; after removing the first link, start
    // again from the new first.
    ElgalPortLink* older = RemoveLink(link);
    link = older != nullptr ? older->newer : first_;
  }
}

// Deletes from the oldest link onward; the destructor calls this, so the list frees its links when
// it goes.
void ElgalPortLinkList::Clear() {
  while (first_ != nullptr) {
    ElgalPortLink* next = first_->newer;
    delete first_;
    first_ = next;
  }
  last_ = nullptr;
}

}  // namespace sysdef
