// The Elgal configuration as the dialog edits it, without the window
// (elgal_config.h).
#include "hostcfg/logic/elgal/elgal_config.h"

#include "hostcfg/logic/elgal/elgal_card_file.h"
#include "hostcfg/logic/elgal/elgal_read.h"
#include "hostcfg/logic/text_format.h"

namespace hostcfg {

using devicelink::DeviceType;

namespace {

std::size_t At(int slot) { return static_cast<std::size_t>(slot); }
bool ValidSlot(int slot) { return slot >= 0 && slot < kElgalSlots; }
// Radio and two-wire hosts are offered no analog cards.
bool OffersAnalog(DeviceType linkType) { return linkType != DeviceType::HostV1 && linkType != DeviceType::TwoWireHost; }

}  // namespace

// The table holds an empty card in every slot from the start, but nothing is shown in the tree
// until New, Read or Load.
ElgalConfig::ElgalConfig(DeviceType linkType, ElgalTreeView& tree) : linkType_(linkType), tree_(tree) { FillEmpty(); }

ElgalConfig::~ElgalConfig() {
  // The tree may be gone by now: the cards only forget their items.
  for (auto& card : set_.cards)
    if (card) card->ForgetTreeItems();
  // Cards are reset while the link lists still exist, because a card's links go with it; the lists
  // are cleared only afterwards.
  for (auto& card : set_.cards) card.reset();
  for (auto& list : set_.linkLists) list.Clear();
}

void ElgalConfig::FillEmpty() {
  // Entries are reset first because CreateElgalCard requires the slot's old card to be gone.
  for (auto& card : set_.cards) card.reset();
  for (int s = 0; s < kElgalSlots; ++s) CreateElgalCard(kElgalEmpty, s, set_.cards, set_.linkLists, linkType_);
}

void ElgalConfig::DeleteTreeItems() {
  // The card items are deleted with the tree, so the cards must forget them rather than delete
  // them one by one.
  tree_.DeleteAllItems();
  for (auto& card : set_.cards)
    if (card) card->ForgetTreeItems();
}

void ElgalConfig::DestroyCards() {
  // The table is left with null entries and empty lists, which is what LoadElgalCardFile and
  // ReadElgalCards expect to start from.
  DeleteTreeItems();
  for (auto& card : set_.cards) card.reset();
  for (auto& list : set_.linkLists) list.Clear();
}

void ElgalConfig::ShowCard(int slot) { Card(slot).AddToTree(tree_, false); }

void ElgalConfig::New() {
  DestroyCards();
  FillEmpty();
  for (int s = 0; s < kElgalSlots; ++s) ShowCard(s);
  tree_.SelectItem(Card(0).CardItem());
}

bool ElgalConfig::Read(devicelink::LinkSession& link, ElgalProgress* progress) {
  DestroyCards();
  // The tree is handed to the reader, and no ShowCard call follows here, unlike Load.
  const bool failed = ReadElgalCards(link, linkType_, progress, set_.cards, set_.linkLists, &tree_);
  for (int s = 0; s < kElgalSlots; ++s) {
    // Host and edit marks start equal: the slot number for a card, or -1 for an empty slot.
    // FirstUnprogrammedSlot therefore finds nothing until an edit happens.
    const int mark = Card(s).Kind() != kElgalEmpty ? s : -1;
    state_.hostSlotMarks[At(s)] = mark;
    state_.editSlotMarks[At(s)] = mark;
  }
  return failed;
}

int ElgalConfig::FirstUnprogrammedSlot() const {
  // After Move(1, 3) with a card in 1 and slot 3 empty, edit[1] is -1 while host[1] is 1, so 1 is
  // returned.
  for (int s = 0; s < kElgalSlots; ++s)
    if (state_.hostSlotMarks[At(s)] != state_.editSlotMarks[At(s)]) return s;
  return -1;
}

std::optional<ElgalMenuTarget> ElgalConfig::Resolve(const std::vector<const ElgalTreeRecord*>& upwards) const {
  // `upwards` runs from the clicked item up to its card. The front is the clicked item and the
  // back must be a card record; a null record anywhere gives no target.
  if (upwards.empty() || !upwards.front() || !upwards.back() || upwards.back()->kind != ElgalTreeRecord::Card)
    return std::nullopt;
  ElgalMenuTarget t;
  t.itemKind = upwards.front()->kind;
  t.slot = upwards.back()->slot;
  if (!ValidSlot(t.slot)) return std::nullopt;
  const ElgalCard& card = Card(t.slot);
  for (const ElgalTreeRecord* r : upwards) {
    if (!r) return std::nullopt;
    if (r->kind == ElgalTreeRecord::Unit) t.unit = r->unit;
    if (r->kind == ElgalTreeRecord::Group) t.group = r->group;
  }
  // For a point, the unit, group and index come from its flat index and override any taken from
  // the parents.
  if (t.itemKind == ElgalTreeRecord::Point) {
    t.flatIndex = upwards.front()->flatIndex;
    if (t.flatIndex < 0 || t.flatIndex >= card.PointCount()) return std::nullopt;
    const ElgalPointPlace place = card.PlaceOf(t.flatIndex);
    t.unit = place.unit;
    t.group = place.group;
    t.index = place.index;
  }
  return t;
}

bool ElgalConfig::Move(int from, int to) {
  if (!ValidSlot(from) || !ValidSlot(to) || from == to) return false;
  // The marks travel with the cards, so each slot's difference from the host shows up under
  // FirstUnprogrammedSlot.
  std::swap(state_.editSlotMarks[At(from)], state_.editSlotMarks[At(to)]);
  for (int s : {from, to}) {
    // Each card item is found through its card, so both items are removed before the cards change
    // places.
    tree_.DeleteItem(Card(s).CardItem());
    Card(s).ForgetTreeItems();
  }
  std::swap(set_.cards[At(from)], set_.cards[At(to)]);
  Card(from).SetSlot(from);
  Card(to).SetSlot(to);
  // Links record the slot, so the lists swap the two slots to match the cards' new positions.
  for (auto& list : set_.linkLists) list.SwapSlot(from, to);
  ShowCard(from);
  ShowCard(to);
  tree_.SelectItem(Card(from).CardItem());
  return true;
}

ElgalConfig::TypeChoices ElgalConfig::ChangeTypeChoices(int slot) const {
  TypeChoices c;
  for (int k = 0; k < kElgalKindCount; ++k)
    if (k != kElgalAnalog || OffersAnalog(linkType_)) c.names.push_back(ElgalKindName(k));
  const int kind = Card(slot).Kind();
  c.preselected = kind < static_cast<int>(c.names.size()) ? kind : static_cast<int>(c.names.size()) - 1;
  return c;
}

bool ElgalConfig::ChangeType(int slot, int choice) {
  const TypeChoices c = ChangeTypeChoices(slot);
  if (choice < 0 || choice >= static_cast<int>(c.names.size())) return false;
  // The kind is found by name, not by position, so the missing analog entry does not shift the
  // kinds that follow it.
  const int kind = ElgalKindFromName(c.names[At(choice)]);
  if (kind == Card(slot).Kind() || choice == c.preselected) return false;
  ReplaceCard(slot, kind);
  // The new card starts with every point unset, and its slot is marked unprogrammed.
  Card(slot).ClearPoints(0, Card(slot).PointCount());
  tree_.SelectItem(Card(slot).CardItem());
  state_.editSlotMarks[At(slot)] = -1;
  return true;
}

void ElgalConfig::ReplaceCard(int slot, int kind) {
  tree_.DeleteItem(Card(slot).CardItem());
  // The tree item is deleted before the card is reset, because the item is read from the card.
  set_.cards[At(slot)].reset();  // its links go with it
  CreateElgalCard(kind, slot, set_.cards, set_.linkLists, linkType_);
  ShowCard(slot);
}

void ElgalConfig::Delete(int slot) {
  // Points are cleared first so their links leave the lists before the card is replaced.
  Card(slot).ClearPoints(0, Card(slot).PointCount());
  ReplaceCard(slot, kElgalEmpty);
  tree_.SelectItem(Card(slot).CardItem());
  state_.editSlotMarks[At(slot)] = -1;
}

void ElgalConfig::ClearCard(int slot) {
  Card(slot).ClearPoints(0, Card(slot).PointCount());
  Card(slot).RefreshPointTexts(tree_);
  state_.editSlotMarks[At(slot)] = -1;
}

// With 10 points per unit, unit 2 clears flat indexes 20 to 29. The edit mark is left as it is
// here.
void ElgalConfig::ClearUnit(int slot, int unit) {
  ElgalCard& card = Card(slot);
  card.ClearPoints(unit * card.PerUnit(), card.PerUnit());
  card.RefreshPointTexts(tree_);
}

void ElgalConfig::ClearGroup(int slot, int unit, int group) {
  ElgalCard& card = Card(slot);
  const int first = card.FlatIndex(unit, group, 0);
  // FlatIndex gives -1 when the card has no such unit or group; then nothing is cleared, but the
  // texts are still refreshed.
  if (first >= 0) card.ClearPoints(first, card.GroupCount(group));
  card.RefreshPointTexts(tree_);
}

void ElgalConfig::ClearPoint(int slot, int flatIndex) {
  ElgalCard& card = Card(slot);
  const sysdef::ElgalPoint& p = card.Point(flatIndex);
  sysdef::ElgalPortLinkList& list = set_.linkLists[At(card.PlaceOf(flatIndex).group)];
  // SetPointOnly leaves the old link to its caller, so the link is removed from the point's group
  // list here, before the setting is unset.
  if (p.Linked()) list.RemoveLink(list.FindByPort(p.network, p.unit, p.port));
  card.SetPointOnly(flatIndex, 0, 0, 0);
  card.RefreshPointText(tree_, flatIndex);
}

void ElgalConfig::StorePortEdit(int slot, int flatIndex, int kind, int unit, int portFrom1) {
  ElgalCard& card = Card(slot);
  // The dialog counts ports from 1 and points store them from 0: port 5 is stored as 4.
  card.SetPointOnly(flatIndex, kind, unit, portFrom1 - 1);
  card.RefreshPointText(tree_, flatIndex);
}

ElgalConfig::LoadResult ElgalConfig::Load(std::istream& file) {
  const ElgalFileHeader header = ReadElgalCardFileHeader(file);
  if (header == ElgalFileHeader::Empty) return LoadResult::EmptyFile;
  if (header == ElgalFileHeader::NotHeader) return LoadResult::NotHeader;
  // The header is checked before anything is destroyed, so an empty or foreign file leaves the
  // current cards in place.
  DestroyCards();
  const bool ok = LoadElgalCardFile(file, set_.cards, set_.linkLists, linkType_);
  // Every slot holds a card after a load, even a corrupted one, because unread slots are filled
  // with empty cards.
  for (int s = 0; s < kElgalSlots; ++s) ShowCard(s);
  return ok ? LoadResult::Loaded : LoadResult::Corrupted;
}

bool ElgalConfig::Save(std::ostream& file) const { return SaveElgalCardFile(file, set_.cards); }

ElgalMapContext ElgalConfig::MapContext(const ElgalCardTree* tree) const {
  ElgalMapContext c;
  c.tree = tree;
  c.editSlotMarks = state_.editSlotMarks;
  for (int s = 0; s < kElgalSlots; ++s) c.slotKinds[At(s)] = Card(s).Kind();
  return c;
}

std::string ElgalMoveCaption(const ElgalCard& card) {
  return FormatText("Move %s card from Slot %d", card.KindName(), card.Slot());
}

std::string ElgalMoveGroupText(int slot) { return FormatText("Move Card in Slot %d to:", slot); }

std::string ElgalChangeCaption(const ElgalCard& card) {
  return FormatText("Change Card %d (%s type)", card.Slot(), card.KindName());
}

std::string ElgalQuestion(int command, const ElgalCard& card, const ElgalMenuTarget& t) {
  const char* kind = card.KindName();
  switch (command) {
    case kElgalCmdDelete: return FormatText("Delete %s card in Slot %d.\nAre you sure?", kind, t.slot);
    case kElgalCmdClearCard: return FormatText("Clear settings of %s card in Slot %d.\nAre you sure?", kind, t.slot);
    case kElgalCmdClearUnit:
      // Units and ports are shown from 1, while the slot is shown as stored.
      return FormatText("Clear settings of unit %d in %s card in Slot %d.\nAre you sure?", t.unit + 1, kind, t.slot);
    case kElgalCmdClearGroup:
      return FormatText("Clear settings of all %s ports in %s card in Slot %d.\nAre you sure?",
                        card.GroupName(t.group).c_str(), kind, t.slot);
    case kElgalCmdClearPoint: {
      const std::string of = card.UnitCount() > 1 ? FormatText("unit %d of %s", t.unit + 1, kind) : std::string(kind);
      return FormatText("Clear settings of port %d in %s card in Slot %d.\nAre you sure?", t.index + 1, of.c_str(),
                        t.slot);
    }
    default: return "";
  }
}

std::string ElgalEditTitle(const ElgalCard& card, const ElgalMenuTarget& t) {
  const std::string unitPart = card.UnitCount() > 1 ? FormatText("%d:", t.unit + 1) : std::string();
  // Here the slot is shown from 1: slot 2, unit 0 and index 4 give "3:1:5" on a card with several
  // units, and "3:5" on a card with one.
  return FormatText("Edit %s port %d:%s%d", card.GroupName(t.group).c_str(), t.slot + 1, unitPart.c_str(), t.index + 1);
}

}  // namespace hostcfg
