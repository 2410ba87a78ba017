// The card models of the Elgal controller a host serves (elgal_card.h).
#include "hostcfg/logic/elgal/elgal_card.h"

#include "hostcfg/logic/reply_tokens.h"
#include "hostcfg/logic/text_format.h"

namespace hostcfg {

using devicelink::DeviceType;
using devicelink::LinkResult;
using devicelink::LinkSession;

namespace {

// Indexed by card kind; ElgalKindName and ElgalKindFromName read this same table.
const char* const kKindNames[kElgalKindCount] = {"empty", "digital", "digital24", "analog", "crtu"};

// Radio and two-wire hosts have no analog points on their Elgal cards.
bool KeepsAnalog(DeviceType linkType) {
  // Only these two link types lose the analog group; every other type keeps it.
  return linkType != DeviceType::HostV1 && linkType != DeviceType::TwoWireHost;
}

// A setting from a reply or a file: each number as its low byte, as the
// host keeps them; a kind past the networks or a port past the 32 a unit
// has is no setting at all, so the line counts as not matching.
bool TakeSetting(const std::vector<ReplyToken>& t, std::size_t at, ElgalCard::Setting& out) {
  // Three numeric tokens must start at `at`. Each is cut to its low byte, so 0x105 reads as 5. The
  // kind and port are range-checked, but the unit is not.
  if (t.size() < at + 3 || !t[at].number || !t[at + 1].number || !t[at + 2].number) return false;
  const int kind = static_cast<int>(t[at].value & 0xFF);
  const int unit = static_cast<int>(t[at + 1].value & 0xFF);
  const int port = static_cast<int>(t[at + 2].value & 0xFF);
  if (kind >= sysdef::kElgalNetworkCount || port >= kElgalMaxPorts) return false;
  out = {kind, unit, port};
  return true;
}

// A token matches only when it is a number with exactly this value.
bool IsNumber(const ReplyToken& t, int value) { return t.number && t.value == static_cast<uint32_t>(value); }

}  // namespace

// Null for a kind outside the table's range.
const char* ElgalKindName(int kind) { return kind >= 0 && kind < kElgalKindCount ? kKindNames[kind] : nullptr; }

// The match is exact and case-sensitive; a name not in the table gives -1.
int ElgalKindFromName(const std::string& name) {
  for (int k = 0; k < kElgalKindCount; ++k)
    if (name == kKindNames[k]) return k;
  return -1;
}

bool FirstWordIs(const std::string& line, const char* word) {
  // SplitReply numbers each keyword by its place in the list, so keyword 0 is `word` itself.
  const std::vector<ReplyToken> t = SplitReply(line, {word});
  return !t.empty() && t[0].keyword == 0;
}

// getline splits at LF, then every CR in the line is dropped, so lines ending in CR, CR CR or
// nothing read the same. At end of stream or on a read failure this returns false with an empty
// line.
bool ReadElgalFileLine(std::istream& file, std::string& line) {
  line.clear();
  std::string raw;
  if (!std::getline(file, raw)) return false;
  for (char c : raw)
    if (c != '\r' && c != '\n') line.push_back(c);
  return true;
}

// The reader drops every CR, so these lines read back exactly as written.
void WriteElgalFileLine(std::ostream& file, const std::string& text) { file << text << "\r\r\n"; }

ElgalCard::ElgalCard(const Layout& layout, int slot, DeviceType linkType, ElgalLinkLists* lists)
    : slot_(slot),
      kind_(layout.kind),
      counts_(layout.counts),
      names_(layout.names),
      unitCount_(layout.units),
      linkType_(linkType),
      lists_(lists) {
  // The analog count is zeroed before the points are sized, so on those links an analog card holds
  // no points at all.
  if (!KeepsAnalog(linkType)) counts_[2] = 0;
  // points_ holds every unit's points one unit after another. A pointItems_ entry of 0 means that
  // point has no tree item yet.
  const std::size_t n = static_cast<std::size_t>(PerUnit() * unitCount_);
  points_.resize(n);
  pointItems_.assign(n, 0);
}

ElgalCard::~ElgalCard() {
  // Links this card added stay in the shared lists until the card is destroyed; they are found
  // here by slot.
  if (lists_)
    for (sysdef::ElgalPortLinkList& list : *lists_) list.RemoveSlot(slot_);
}

std::string ElgalCard::GroupName(int group) const {
  // Returns "" for a group out of range or a group without a name; the empty card names none.
  return group >= 0 && group < kElgalGroups && names_[group] ? names_[group] : "";
}

ElgalPointPlace ElgalCard::PlaceOf(int flatIndex) const {
  ElgalPointPlace p;
  // Example on a CRTU card (2, 4 and 2 points, 8 per unit): flat index 13 gives unit 1 with
  // remainder 5, which passes the 2 rtudo points and lands on rtudi index 3. A card with no points
  // per unit returns the default place.
  const int per = PerUnit();
  if (per == 0) return p;
  p.unit = flatIndex / per;
  int j = flatIndex % per;
  p.group = 0;
  while (p.group < kElgalGroups - 1 && j >= counts_[p.group]) j -= counts_[p.group++];
  p.index = j;
  return p;
}

int ElgalCard::FlatIndex(int unit, int group, int index) const {
  // Any part out of range gives -1. CRTU unit 1, group 1, index 3 gives 1 * 8 + 2 + 3 = 13.
  if (unit < 0 || unit >= unitCount_ || group < 0 || group >= kElgalGroups || index < 0 || index >= counts_[group])
    return -1;
  int j = index;
  for (int g = 0; g < group; ++g) j += counts_[g];
  return unit * PerUnit() + j;
}

// Changes only the point, not the link lists.
void ElgalCard::SetPointOnly(int flatIndex, int kind, int unit, int port) {
  sysdef::ElgalPoint& p = points_[static_cast<std::size_t>(flatIndex)];
  p.network = kind;
  p.unit = unit;
  p.port = port;
}

void ElgalCard::StorePoint(int flatIndex, int kind, int unit, int port) {
  SetPointOnly(flatIndex, kind, unit, port);
  // Only a linked point gets a link, added to its group's list. Without lists, or when AddLink
  // returns null, the point is stored with no link.
  if (!Point(flatIndex).Linked() || !lists_) return;
  const ElgalPointPlace place = PlaceOf(flatIndex);
  sysdef::ElgalPortLink* link = (*lists_)[static_cast<std::size_t>(place.group)].AddLink();
  if (!link) return;
  // Each field is kept as a single byte.
  link->slot = static_cast<std::uint8_t>(slot_);
  link->subUnit = static_cast<std::uint8_t>(place.unit);
  link->point = static_cast<std::uint8_t>(place.index);
  link->network = static_cast<std::uint8_t>(kind);
  link->unit = static_cast<std::uint8_t>(unit);
  link->port = static_cast<std::uint8_t>(port);
}

void ElgalCard::ClearPoints(int first, int count) {
  // The start is clamped to 0 and the end to the card's point count. The end of the range is still
  // counted from `first` as passed.
  for (int f = first < 0 ? 0 : first; f < first + count && f < PointCount(); ++f) {
    // The link is removed while the point still shows as linked, before the point is zeroed.
    if (Point(f).Linked() && lists_) {
      const ElgalPointPlace place = PlaceOf(f);
      sysdef::ElgalPortLinkList& list = (*lists_)[static_cast<std::size_t>(place.group)];
      list.RemoveLink(list.FindByPoint(slot_, place.unit, place.index));
    }
    SetPointOnly(f, 0, 0, 0);
  }
}

std::string ElgalCard::PointText(int flatIndex, bool bare) const {
  const ElgalPointPlace place = PlaceOf(flatIndex);
  // Unit and index count from 1 here, and the unit part appears only on multi-unit cards. Slot 3,
  // unit 1, index 0 reads "3-2-1", followed by " = name:unit:port+1" when linked, or " = ---"
  // unless bare.
  const std::string unitPart = unitCount_ > 1 ? FormatText("%d-", place.unit + 1) : std::string();
  std::string text = FormatText("%d-%s%d", slot_, unitPart.c_str(), place.index + 1);
  const sysdef::ElgalPoint& p = Point(flatIndex);
  if (p.Linked()) {
    const char* name = sysdef::ElgalNetworkName(p.network);
    text += FormatText(" = %s:%d:%d", name ? name : "?", p.unit, p.port + 1);
  } else if (!bare) {
    text += " = ---";
  }
  return text;
}

std::string ElgalCard::WriteCommand(const std::string& prefix, int flatIndex) const {
  const ElgalPointPlace place = PlaceOf(flatIndex);
  // Unlike PointText, the command sends unit, index and port counted from 0, and the network as a
  // number. Flat index 13 of a CRTU card in slot 3, set to network 0, unit 5, port 7, gives "set
  // rtudi 3-1-3 = 0:5:7".
  const std::string unitPart = unitCount_ > 1 ? FormatText("%d-", place.unit) : std::string();
  const sysdef::ElgalPoint& p = Point(flatIndex);
  return FormatText("%s %s %d-%s%d = %d:%d:%d", prefix.c_str(), GroupName(place.group).c_str(), slot_,
                    unitPart.c_str(), place.index, p.network, p.unit, p.port);
}

bool ElgalCard::MatchReplyLine(const std::string& line, int flatIndex, Setting& out) const {
  const ElgalPointPlace place = PlaceOf(flatIndex);
  // Keyword 0 is the group name and keyword 1 is "=". The line must read group, slot, unit
  // (multi-unit cards only), index, "=", then the three setting numbers, each matching this
  // point's place.
  const std::vector<ReplyToken> t = SplitReply(line, {GroupName(place.group), "="});
  std::size_t i = 0;
  if (t.size() < 2 || t[i++].keyword != 0 || !IsNumber(t[i++], slot_)) return false;
  if (unitCount_ > 1 && (t.size() <= i || !IsNumber(t[i++], place.unit))) return false;
  if (t.size() <= i + 1 || !IsNumber(t[i], place.index) || t[i + 1].keyword != 1) return false;
  return TakeSetting(t, i + 2, out);
}

bool ElgalCard::MatchFileLine(const std::string& line, int flatIndex, Setting& out) const {
  const ElgalPointPlace place = PlaceOf(flatIndex);
  // File lines carry no slot. Keyword 0 is "Unit" (multi-unit cards only), keyword 1 is "=" and
  // keyword 2 is the group name.
  const std::vector<ReplyToken> t = SplitReply(line, {"Unit", "=", GroupName(place.group)});
  std::size_t i = 0;
  if (unitCount_ > 1) {
    if (t.size() < 2 || t[0].keyword != 0 || !IsNumber(t[1], place.unit)) return false;
    i = 2;
  }
  if (t.size() < i + 3 || t[i].keyword != 2 || !IsNumber(t[i + 1], place.index) || t[i + 2].keyword != 1) return false;
  return TakeSetting(t, i + 3, out);
}

LinkResult ElgalCard::ReadPoints(LinkSession& link, ElgalProgress* progress, int& expected, int end) {
  std::string line;
  for (;;) {
    // Each line is up to 128 characters under the per-line timeout. A link failure ends the read
    // with that result.
    const LinkResult r = link.ReadLine(line, 128, kElgalLineTimeoutMs);
    if (r != LinkResult::Ok) return r;
    // An "ok" line ends the listing.
    if (FirstWordIs(line, "ok")) return LinkResult::Ok;
    Setting s;
    // Lines that do not match the next expected point are skipped. `expected` advances only on a
    // match and never past `end`, and callers read it afterwards to tell whether the listing was
    // complete.
    if (expected < end && MatchReplyLine(line, expected, s)) {
      StorePoint(expected, s.kind, s.unit, s.port);
      if (progress) progress->Step();
      ++expected;
    }
  }
}

// A return of true means the read failed or came back short. HostV1 hosts are not asked for a card
// listing: their points are cleared and false is returned.
bool ElgalCard::ReadFromHost(LinkSession& link, ElgalProgress* progress) {
  if (linkType_ == DeviceType::HostV1) {
    ClearPoints(0, PointCount());
    return false;
  }
  std::string command;
  if (linkType_ == DeviceType::Kestrum) command = FormatText("show card %d", slot_);
  else if (linkType_ == DeviceType::TwoWireHost) command = FormatText("elgal show card %d", slot_);
  else return false;
  if (link.Send(command, devicelink::SendFlag::Echo) != LinkResult::Ok) return true;
  int expected = 0;
  if (ReadPoints(link, progress, expected, PointCount()) != LinkResult::Ok) return true;
  // A listing that ends with "ok" before every point was matched counts as failed.
  return expected < PointCount();
}

bool ElgalCard::WriteToHost(LinkSession& link, ElgalProgress* progress) {
  std::string prefix;
  if (linkType_ == DeviceType::Kestrum) prefix = "set";
  else if (linkType_ == DeviceType::TwoWireHost) prefix = "elgal";
  else return false;
  // One command goes out per point, each waiting for the host's ok. The first failure returns
  // true, with the earlier points already sent. Link types without a prefix send nothing and
  // return false.
  for (int f = 0; f < PointCount(); ++f) {
    if (link.SendWaitOk(WriteCommand(prefix, f)) != LinkResult::Ok) return true;
    if (progress) progress->Step();
  }
  return false;
}

int ElgalCard::SaveToFile(std::ostream& file) const {
  // The header line carries the slot and kind. A stream error returns 1; 0 means every line went
  // out.
  WriteElgalFileLine(file, FormatText("Card %d is %s", slot_, KindName()));
  if (!file) return 1;
  for (int f = 0; f < PointCount(); ++f) {
    const ElgalPointPlace place = PlaceOf(f);
    const sysdef::ElgalPoint& p = Point(f);
    // Point lines use the 0-based unit, index and setting numbers that MatchFileLine reads back.
    const std::string unitPart = unitCount_ > 1 ? FormatText("Unit %d ", place.unit) : std::string();
    WriteElgalFileLine(file, FormatText("%s%s %d = %d:%d:%d", unitPart.c_str(), GroupName(place.group).c_str(),
                                        place.index, p.network, p.unit, p.port));
    if (!file) return 1;
  }
  return 0;
}

// Reads exactly one line per point and no header line. The first missing or non-matching line
// returns 1, and the points before it stay stored with their links.
int ElgalCard::LoadFromFile(std::istream& file, ElgalProgress* progress) {
  std::string line;
  for (int f = 0; f < PointCount(); ++f) {
    Setting s;
    if (!ReadElgalFileLine(file, line) || !MatchFileLine(line, f, s)) return 1;
    StorePoint(f, s.kind, s.unit, s.port);
    if (progress) progress->Step();
  }
  return 0;
}

// Builds the card item, unit items (multi-unit cards only), group items (non-empty groups only)
// and point items, each with a record of its kind. The card item is kept.
ElgalItem ElgalCard::AddToTree(ElgalTreeView& tree, bool /*showAll*/) {
  auto card = std::make_unique<ElgalTreeRecord>();
  card->kind = ElgalTreeRecord::Card;
  card->slot = slot_;
  card->cardKind = kind_;
  cardItem_ = tree.InsertItem(FormatText("Card %d - %s", slot_, KindName()), 0, std::move(card), true);
  for (int u = 0; u < unitCount_; ++u) {
    ElgalItem parent = cardItem_;
    if (unitCount_ > 1) {
      auto unit = std::make_unique<ElgalTreeRecord>();
      unit->kind = ElgalTreeRecord::Unit;
      unit->unit = u;
      parent = tree.InsertItem(FormatText("Unit %d", u + 1), cardItem_, std::move(unit), false);
    }
    for (int g = 0; g < kElgalGroups; ++g) {
      if (counts_[g] == 0) continue;
      auto group = std::make_unique<ElgalTreeRecord>();
      group->kind = ElgalTreeRecord::Group;
      group->group = g;
      const ElgalItem groupItem = tree.InsertItem(GroupName(g), parent, std::move(group), false);
      for (int i = 0; i < counts_[g]; ++i) InsertPointItem(tree, groupItem, FlatIndex(u, g, i));
    }
  }
  return cardItem_;
}

ElgalItem ElgalCard::InsertPointItem(ElgalTreeView& tree, ElgalItem parent, int flatIndex) {
  auto record = std::make_unique<ElgalTreeRecord>();
  record->kind = ElgalTreeRecord::Point;
  record->flatIndex = flatIndex;
  const sysdef::ElgalPoint& p = Point(flatIndex);
  record->sourceKind = p.network;
  record->sourceUnit = p.unit;
  record->sourcePort = p.port;
  const ElgalItem item =
      tree.InsertItem(PointText(flatIndex, linkType_ == DeviceType::HostV1), parent, std::move(record), false);
  // Kept so that RefreshPointText can find the item later.
  pointItems_[static_cast<std::size_t>(flatIndex)] = item;
  return item;
}

void ElgalCard::RefreshPointText(ElgalTreeView& tree, int flatIndex) const {
  const ElgalItem item = pointItems_[static_cast<std::size_t>(flatIndex)];
  // Items never inserted, or forgotten, are 0 and skipped. Unlike at insertion, the refreshed text
  // is never bare.
  if (item != 0) tree.SetItemText(item, PointText(flatIndex));
}

void ElgalCard::RefreshPointTexts(ElgalTreeView& tree) const {
  for (int f = 0; f < PointCount(); ++f) RefreshPointText(tree, f);
}

// Zeroes every stored item, so later refreshes skip them all.
void ElgalCard::ForgetTreeItems() {
  cardItem_ = 0;
  pointItems_.assign(pointItems_.size(), 0);
}

// The five kinds: their groups, per-unit counts and units.
ElgalEmptyCard::ElgalEmptyCard(int slot, DeviceType linkType, ElgalLinkLists* lists)
    : ElgalCard({kElgalEmpty, {0, 0, 0}, {nullptr, nullptr, nullptr}, 0}, slot, linkType, lists) {}
ElgalEmptyCard::~ElgalEmptyCard() = default;

// One unit of 16 relay and 8 din points, 24 points in all.
ElgalRelayCard::ElgalRelayCard(int slot, DeviceType linkType, ElgalLinkLists* lists)
    : ElgalCard({kElgalDigital, {16, 8, 0}, {"relay", "din", nullptr}, 1}, slot, linkType, lists) {}
ElgalRelayCard::~ElgalRelayCard() = default;

// One unit of 24 relay24 points.
ElgalRelay24Card::ElgalRelay24Card(int slot, DeviceType linkType, ElgalLinkLists* lists)
    : ElgalCard({kElgalDigital24, {24, 0, 0}, {"relay24", nullptr, nullptr}, 1}, slot, linkType, lists) {}
ElgalRelay24Card::~ElgalRelay24Card() = default;

// 16 ain points, none on HostV1 or two-wire links.
ElgalAinCard::ElgalAinCard(int slot, DeviceType linkType, ElgalLinkLists* lists)
    : ElgalCard({kElgalAnalog, {0, 0, 16}, {nullptr, nullptr, "ain"}, 1}, slot, linkType, lists) {}
ElgalAinCard::~ElgalAinCard() = default;

// 64 units of 2 rtudo, 4 rtudi and 2 rtuai points: 512 points in all, or 384 on links that drop
// analog.
ElgalCrtuCard::ElgalCrtuCard(int slot, DeviceType linkType, ElgalLinkLists* lists)
    : ElgalCard({kElgalCrtu, {2, 4, 2}, {"rtudo", "rtudi", "rtuai"}, 64}, slot, linkType, lists) {}
ElgalCrtuCard::~ElgalCrtuCard() = default;

// On two-wire links each unit is listed by its own command, with the unit counted from 0.
// `expected` runs on across all units, and each listing must reach its unit's last point. Two-wire
// links drop analog, so per is 6: unit 0 must reach 6, unit 1 must reach 12, and so on.
bool ElgalCrtuCard::ReadFromHost(LinkSession& link, ElgalProgress* progress) {
  if (linkType_ != DeviceType::TwoWireHost) return ElgalCard::ReadFromHost(link, progress);
  const int per = PerUnit();
  int expected = 0;
  for (int u = 0; u < unitCount_; ++u) {
    if (link.Send(FormatText("elgal show crtu %d-%d", slot_, u), devicelink::SendFlag::Echo) != LinkResult::Ok)
      return true;
    if (ReadPoints(link, progress, expected, (u + 1) * per) != LinkResult::Ok) return true;
    // The host ended this unit's listing before its last point.
    if (expected < (u + 1) * per) return true;
  }
  return false;
}

ElgalCard* CreateElgalCard(int kind, int slot, ElgalCardTable& cards, ElgalLinkLists& lists, DeviceType linkType) {
  // An unknown kind or a slot outside the table returns null and leaves the table unchanged.
  if (slot < 0 || slot >= kElgalSlots) return nullptr;
  std::unique_ptr<ElgalCard> card;
  switch (kind) {
    case kElgalEmpty: card = std::make_unique<ElgalEmptyCard>(slot, linkType, &lists); break;
    case kElgalDigital: card = std::make_unique<ElgalRelayCard>(slot, linkType, &lists); break;
    case kElgalDigital24: card = std::make_unique<ElgalRelay24Card>(slot, linkType, &lists); break;
    case kElgalAnalog: card = std::make_unique<ElgalAinCard>(slot, linkType, &lists); break;
    case kElgalCrtu: card = std::make_unique<ElgalCrtuCard>(slot, linkType, &lists); break;
    default: return nullptr;
  }
  // Replacing the slot's entry destroys the previous card, whose destructor removes that slot's
  // links; the new card has stored none yet. The table owns the card, and the returned pointer is
  // only borrowed.
  cards[static_cast<std::size_t>(slot)] = std::move(card);
  return cards[static_cast<std::size_t>(slot)].get();
}

}  // namespace hostcfg
