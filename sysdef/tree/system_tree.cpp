// The system tree's nodes: networks, units, cards and I/Os in id-ordered lists,
// their lookups and the fixed I/O sets of card codes (system_tree.h).
#include "sysdef/tree/system_tree.h"

#include <algorithm>
#include <map>

#include "sysdef/catalogue/card_catalogue.h"
#include "sysdef/model/system_compiler.h"

namespace sysdef {

namespace {

// Indexed by I/O kind, so the order must follow the class numbers 0 to 8.
constexpr const char* kKindNames[kTreeIoKinds] = {"DI", "DO", "AI", "AO", "Int", "VI", "Ser", "Scr", "SIO"};

// The I/O kinds a card of a known code is created with. The 785 card shows
// four analogue inputs here although its variant declares digital inputs:
// this is what the monitors have always drawn for it.
std::vector<int> FixedIoSet(uint32_t code) {
  constexpr int DI = kClassDi, DO = kClassDo, AI = kClassAi;
  // An unknown code gives an empty set, so a card made withIos from it has no I/Os.
  switch (code) {
    case 753: return {DI, DI, DO};
    case 758: return {DI, DI, DO, DO};
    case 770:
    case 785: return {AI, AI, AI, AI};
    case 776: return {DI, DI, DI, AI};
    case 778:
    case 782: return {AI, AI};
    case 779: return {AI};
    case 791: return {AI, AI, AI, AI, AI};
    case 794: return {DI, AI};
    case 826: return {DO, DO};
    case 848: return {DO, DO, DI, DI};
    default: return {};
  }
}

// Matches by pointer identity and destroys the node by erasing its owning pointer. When the node
// is not in the list, nothing is freed.
template <typename Node>
bool Erase(std::vector<std::unique_ptr<Node>>& list, const Node* node) {
  const auto at = std::find_if(list.begin(), list.end(), [node](const auto& p) { return p.get() == node; });
  if (at == list.end()) return false;
  list.erase(at);
  return true;
}

}  // namespace

const char* TreeIoKindName(int kind) { return kind >= 0 && kind < kTreeIoKinds ? kKindNames[kind] : ""; }

// ---- CardNode ---------------------------------------------------------------

CardNode::CardNode(int cardNumber, uint32_t cardCode, bool withIos)
    : code(cardCode), codeAsCreated(cardCode), number(static_cast<uint8_t>(cardNumber)) {
  if (!withIos) return;
  const std::vector<int> kinds = FixedIoSet(cardCode);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    auto entry = std::make_unique<TreeIoEntry>();
    entry->number = static_cast<int32_t>(i);
    entry->kind = kinds[i];
    ios_.push_back(std::move(entry));
  }
}

CardNode::~CardNode() = default;

// A slot number outside 0..kCardSlots-1 gives null before anything is made. A negative code from
// CardCodeOfKind becomes 0.
CardNode* CardNode::FromRecord(UnitNode& unit, int cardNumber, const UnitRecord& record, const SystemCompiler& model) {
  if (cardNumber < 0 || cardNumber >= kCardSlots) return nullptr;
  const CardSlot& slot = record.cards[static_cast<std::size_t>(cardNumber)];
  auto card = std::make_unique<CardNode>(cardNumber, static_cast<uint32_t>(std::max(CardCodeOfKind(slot.cardKind), 0)),
                                         false);
  if (model.loadState == kLoaded) {
    // Takes ioCount consecutive entries from firstIo and numbers them from 0 within the card. For
    // example, firstIo 5 and ioCount 3 give record entries 5, 6 and 7 as I/Os 0, 1 and 2. The loop
    // stops early at the end of the record's entries.
    for (int i = 0; i < slot.ioCount; ++i) {
      const std::size_t at = slot.firstIo + static_cast<std::size_t>(i);
      if (at >= record.ioEntries.size()) break;
      auto entry = std::make_unique<TreeIoEntry>();
      entry->number = i;
      entry->kind = record.ioEntries[at].ioClass;
      card->ios_.push_back(std::move(entry));
    }
  }
  CardNode* made = card.get();
  // When the unit refuses the card, `card` still owns it and destroys it on return, so null is
  // returned instead of `made`.
  return unit.InsertCard(card) ? made : nullptr;
}

// The linear scan depends on ios_ being kept in number order. For example, with numbers 0, 2 and
// 5, looking for 3 stops at index 2, and the new entry is inserted there.
int CardNode::FindOrAddIo(int ioNumber, int kind, bool& add) {
  std::size_t at = 0;
  while (at < ios_.size() && ios_[at]->number < ioNumber) ++at;
  if (at < ios_.size() && ios_[at]->number == ioNumber) {
    add = false;
    return static_cast<int>(at);
  }
  if (!add) return -1;
  auto entry = std::make_unique<TreeIoEntry>();
  entry->number = ioNumber;
  entry->kind = kind;
  // The entries behind it move in the array, not in memory: items that
  // point at them need nothing.
  ios_.insert(ios_.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
  return static_cast<int>(at);
}

TreeControl* CardNode::GetTreeCtrl() const { return owner_ ? owner_->GetTreeCtrl() : nullptr; }

// ---- UnitNode ---------------------------------------------------------------

UnitNode::UnitNode(int unitId) : id(static_cast<uint8_t>(unitId)) {}

UnitNode::~UnitNode() = default;

// The insertion point is the first card whose number is not lower. On success the caller's pointer
// is left empty.
bool UnitNode::InsertCard(std::unique_ptr<CardNode>& card) {
  if (!card) return false;
  auto at = cards_.begin();
  while (at != cards_.end() && (*at)->number < card->number) ++at;
  if (at != cards_.end() && (*at)->number == card->number) return false;
  card->owner_ = this;
  cards_.insert(at, std::move(card));
  return true;
}

// The scan stops at a match. On a miss `seen` ends at the last card, or stays null for an empty
// unit.
CardNode* UnitNode::FindCard(int cardNumber, CardNode** last) const {
  CardNode* seen = nullptr;
  for (const auto& c : cards_) {
    seen = c.get();
    if (c->number == cardNumber) break;
  }
  if (last) *last = seen;
  return seen && seen->number == cardNumber ? seen : nullptr;
}

bool UnitNode::RemoveCard(CardNode* card) { return Erase(cards_, card); }

TreeControl* UnitNode::GetTreeCtrl() const { return owner_ ? owner_->GetTreeCtrl() : nullptr; }

// ---- NetNode ----------------------------------------------------------------

NetNode::NetNode(int networkId) : id(static_cast<uint8_t>(networkId)) {}

NetNode::~NetNode() = default;

bool NetNode::InsertUnit(std::unique_ptr<UnitNode>& unit) {
  if (!unit) return false;
  auto at = units_.begin();
  while (at != units_.end() && (*at)->id < unit->id) ++at;
  // A new unit with id 255 goes in front of any units already holding 255.
  if (at != units_.end() && (*at)->id == unit->id && unit->id != 255) return false;
  unit->owner_ = this;
  units_.insert(at, std::move(unit));
  return true;
}

UnitNode* NetNode::FindUnitById(int unitId) const {
  for (const auto& u : units_)
    if (u->id == unitId) return u.get();
  return nullptr;
}

UnitNode* NetNode::FindUnitByEsnText(std::string_view text) const {
  const std::string_view wanted = text.substr(0, 16);
  for (const auto& u : units_)
    if (std::string_view(u->esnText).substr(0, 16) == wanted) return u.get();
  return nullptr;
}

// The ESN must be longer than the tail so that a character precedes it. Only that character's two
// low bits are compared.
UnitNode* NetNode::FindUnitByEsnTail(std::string_view tail, int lowBits) const {
  for (const auto& u : units_) {
    const std::string& esn = u->esnText;
    if (esn.size() <= tail.size() || !std::string_view(esn).ends_with(tail)) continue;
    const auto before = static_cast<unsigned char>(esn[esn.size() - tail.size() - 1]);
    if ((before & 3) == (lowBits & 3)) return u.get();
  }
  return nullptr;
}

// Relies on units_ being sorted by id. Each id equal to the candidate moves it up by one, and the
// first gap ends the walk. For example, ids 1, 2 and 4 give 3. Repeated 255s do no harm because
// the walk has already left that id.
int NetNode::FirstFreeUnitId() const {
  int candidate = 1;
  for (const auto& u : units_) {
    if (u->id == candidate) ++candidate;
    else if (u->id > candidate) break;
  }
  return candidate >= 255 ? 0 : candidate;
}

bool NetNode::RemoveUnit(UnitNode* unit) { return Erase(units_, unit); }

// Unlike RemoveUnit, the unit survives with its cards. Reinserting it through InsertUnit after
// changing its id keeps the list in order.
std::unique_ptr<UnitNode> NetNode::DetachUnit(UnitNode* unit) {
  const auto at = std::find_if(units_.begin(), units_.end(), [unit](const auto& p) { return p.get() == unit; });
  if (at == units_.end()) return nullptr;
  std::unique_ptr<UnitNode> out = std::move(*at);
  units_.erase(at);
  out->owner_ = nullptr;
  return out;
}

TreeControl* NetNode::GetTreeCtrl() const { return owner_ ? owner_->GetTreeCtrl() : nullptr; }

// ---- SystemTree -------------------------------------------------------------

SystemTree::~SystemTree() = default;

// Always reports success.
bool SystemTree::Clear() {
  networks_.clear();
  return true;
}

bool SystemTree::InsertNetwork(std::unique_ptr<NetNode>& network) {
  if (!network) return false;
  auto at = networks_.begin();
  while (at != networks_.end() && (*at)->id < network->id) ++at;
  if (at != networks_.end() && (*at)->id == network->id) return false;
  network->owner_ = this;
  networks_.insert(at, std::move(network));
  return true;
}

// The count includes the network that was found. On a miss it is the whole list length, capped at
// 256.
NetNode* SystemTree::FindNetwork(int networkId, int* walked) const {
  int count = 0;
  NetNode* found = nullptr;
  for (const auto& n : networks_) {
    ++count;
    if (n->id == networkId) {
      found = n.get();
      break;
    }
  }
  if (walked) *walked = std::min(count, 256);
  return found;
}

UnitNode* SystemTree::FindUnitByEsnText(std::string_view text) const {
  for (const auto& n : networks_)
    if (UnitNode* u = n->FindUnitByEsnText(text)) return u;
  return nullptr;
}

bool SystemTree::RemoveNetwork(NetNode* network) { return Erase(networks_, network); }

// Cards are in number order, so cards 0 and 1 come first. For example, with card 0 holding DI and
// DI, card 1 holding DI, and card 2 holding DI and AI, I/O 0 of card 2 gives 1, because card 1's
// DI is counted and card 0's are not. A kind not seen yet gives 0.
int SystemTree::IoOrdinal(std::string_view esnText, int card, int io) const {
  const UnitNode* unit = FindUnitByEsnText(esnText);
  if (!unit) return -1;
  std::map<int, int> seenOfKind;
  for (int c = 0; c < unit->CardCount(); ++c) {
    const CardNode& node = *unit->CardAt(c);
    if (node.number <= 1) seenOfKind.clear();
    for (int i = 0; i < node.IoCount(); ++i) {
      const TreeIoEntry& entry = node.Io(i);
      if (node.number == card && entry.number == io) return seenOfKind[entry.kind];
      ++seenOfKind[entry.kind];
    }
  }
  return -1;
}

// ---- Making nodes in their owners ------------------------------------------

NetNode* AddNetwork(SystemTree& tree, int id) {
  // If the tree refuses the id, `node` destroys the new network on return and null comes back.
  // AddUnit and AddCard work the same way.
  auto node = std::make_unique<NetNode>(id);
  NetNode* made = node.get();
  return tree.InsertNetwork(node) ? made : nullptr;
}

UnitNode* AddUnit(NetNode& network, int id) {
  auto node = std::make_unique<UnitNode>(id);
  UnitNode* made = node.get();
  return network.InsertUnit(node) ? made : nullptr;
}

CardNode* AddCard(UnitNode& unit, int number, uint32_t code, bool withIos) {
  auto node = std::make_unique<CardNode>(number, code, withIos);
  CardNode* made = node.get();
  return unit.InsertCard(node) ? made : nullptr;
}

}  // namespace sysdef
