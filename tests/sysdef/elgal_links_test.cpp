/*
 * Checks ElgalPortLinkList, a two-way chained list of port links running from first() through
 * `newer` to last() and back through `older`. New links are appended at the newest end. Links are
 * removed one at a time or by slot, two slots are swapped, links are found by port or by point,
 * and the list is cleared. Forward walks the chain both ways on every call, so each test also
 * checks the back pointers. The network name table and ElgalPoint::Linked are checked at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysdef/model/elgal_links.h"

namespace {

using sysdef::ElgalPortLink;
using sysdef::ElgalPortLinkList;

// Links are named by slot and point: "s.p".
std::string Name(const ElgalPortLink* link) {
  return std::to_string(link->slot) + "." + std::to_string(link->point);
}

// Every field of the new link is set, subUnit always to 0, and each value is cast to a byte, so
// callers pass values that fit in one.
ElgalPortLink* Add(ElgalPortLinkList& list, int slot, int point, int network = 2, int unit = 9,
                   int port = 0) {
  ElgalPortLink* link = list.AddLink();
  link->slot = static_cast<std::uint8_t>(slot);
  link->subUnit = 0;
  link->point = static_cast<std::uint8_t>(point);
  link->network = static_cast<std::uint8_t>(network);
  link->unit = static_cast<std::uint8_t>(unit);
  link->port = static_cast<std::uint8_t>(port);
  return link;
}

// Walks both ways, so a broken back pointer shows as a mismatch.
std::vector<std::string> Forward(const ElgalPortLinkList& list) {
  std::vector<std::string> names;
  for (const ElgalPortLink* link = list.first(); link != nullptr; link = link->newer)
    names.push_back(Name(link));
  std::vector<std::string> backward;
  for (const ElgalPortLink* link = list.last(); link != nullptr; link = link->older)
    backward.insert(backward.begin(), Name(link));
  // The backward walk is inserted at the front, so it must equal the forward order if every
  // `older` pointer mirrors its `newer` pointer.
  EXPECT_EQ(names, backward);
  return names;
}

struct RemoveCase {
  const char* what;
  int links;
  int removed;  // index of the link removed
  const char* returned;  // name of the older neighbour, "" for null
  std::vector<std::string> left;
};

TEST(ElgalPortLinkList, RemoveLinkKeepsBothEndsRight) {
  const RemoveCase cases[] = {
      {"the only link", 1, 0, "", {}},
      {"the first of three", 3, 0, "", {"0.1", "0.2"}},
      {"the last of three", 3, 2, "0.1", {"0.0", "0.1"}},
      {"the middle of three", 3, 1, "0.0", {"0.0", "0.2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ElgalPortLinkList list;
    std::vector<ElgalPortLink*> links;
    for (int i = 0; i < c.links; ++i) links.push_back(Add(list, 0, i));
    // RemoveLink returns the removed link's older neighbour, which is null when the removed link
    // was the oldest; the cases cover the first, middle, last and only link.
    ElgalPortLink* older = list.RemoveLink(links[c.removed]);
    EXPECT_EQ(older == nullptr ? std::string() : Name(older), c.returned);
    EXPECT_EQ(Forward(list), c.left);
    EXPECT_EQ(list.empty(), c.left.empty());
  }
  ElgalPortLinkList list;
  // Removing null from an empty list returns null.
  EXPECT_EQ(list.RemoveLink(nullptr), nullptr);
}

TEST(ElgalPortLinkList, RemoveSlotTakesEveryLinkOfTheSlotWhateverTheOrder) {
  ElgalPortLinkList list;
  // The slot-4 links sit at the head, in the middle and at the tail, so RemoveSlot must unlink at
  // every position. Links of other slots keep their order.
  for (int point = 0; point < 3; ++point) Add(list, 4, point);
  Add(list, 1, 0);
  Add(list, 4, 3);
  Add(list, 2, 0);
  Add(list, 4, 4);
  list.RemoveSlot(4);
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"1.0", "2.0"}));
  list.RemoveSlot(1);
  list.RemoveSlot(2);
  EXPECT_TRUE(list.empty());
  // Emptying the list must reset the newest end too, not just the oldest.
  EXPECT_EQ(list.last(), nullptr);
}

TEST(ElgalPortLinkList, SwapSlotExchangesOnlyTheTwoSlots) {
  ElgalPortLinkList list;
  Add(list, 2, 0);
  Add(list, 5, 0);
  Add(list, 3, 0);
  // Swapping a slot with itself changes nothing. Swapping 2 and 5 renumbers the links in place, so
  // the first link now reads "5.0" and the second "2.0".
  list.SwapSlot(2, 2);
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"2.0", "5.0", "3.0"}));
  list.SwapSlot(2, 5);
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"5.0", "2.0", "3.0"}));
}

TEST(ElgalPortLinkList, FindReturnsTheOldestMatchAndNeverMatchesOutsideAByte) {
  ElgalPortLinkList list;
  // The second and third links share network 2, unit 12 and port 0, and both finds must return the
  // older one.
  Add(list, 0, 0, 3, 7, 1);
  ElgalPortLink* oldest = Add(list, 1, 5, 2, 12, 0);
  Add(list, 1, 6, 2, 12, 0);
  EXPECT_EQ(list.FindByPort(2, 12, 0), oldest);
  EXPECT_EQ(list.FindByPoint(1, 0, 5), oldest);
  EXPECT_EQ(list.FindByPort(2, 12, 1), nullptr);
  // 268 would match unit 12 if the key were cut to a byte.
  EXPECT_EQ(list.FindByPort(2, 268, 0), nullptr);
  // Cut to a byte, -255 becomes 1 and 261 becomes 5, which would match the slot-1, point-5 link.
  // Both must give null.
  EXPECT_EQ(list.FindByPoint(-255, 0, 0), nullptr);
  EXPECT_EQ(list.FindByPoint(1, 0, 261), nullptr);
}

TEST(ElgalPortLinkList, ClearEmptiesAndTheListCanBeRefilled) {
  ElgalPortLinkList list;
  // Clearing an empty list is allowed.
  list.Clear();
  EXPECT_TRUE(list.empty());
  Add(list, 0, 0);
  Add(list, 0, 1);
  list.Clear();
  EXPECT_EQ(list.first(), nullptr);
  EXPECT_EQ(list.last(), nullptr);
  Add(list, 7, 3);
  EXPECT_EQ(Forward(list), (std::vector<std::string>{"7.3"}));
}

TEST(ElgalNetwork, NamesOnlyTheSevenCodes) {
  const char* expected[] = {"Loc", "Hst", "Rad", "2W1", "2W2", "2W3", "Sen"};
  for (int code = 0; code < sysdef::kElgalNetworkCount; ++code)
    EXPECT_STREQ(sysdef::ElgalNetworkName(code), expected[code]);
  // Codes outside 0 to 6 give null.
  EXPECT_EQ(sysdef::ElgalNetworkName(7), nullptr);
  EXPECT_EQ(sysdef::ElgalNetworkName(-1), nullptr);
  sysdef::ElgalPoint point;
  // A default point is not linked, and setting its port to 1 is enough to link it.
  EXPECT_FALSE(point.Linked());
  point.port = 1;
  EXPECT_TRUE(point.Linked());
}

}  // namespace
