#pragma once
// The system tree: the networks of a radio system, their units, the units'
// cards and the cards' I/Os, as the monitors and the host-capture dialogs
// show them. The loader builds one for the loaded system (LoadTreeFromSystem,
// system_tree_fill.h) and marks the I/Os that take part in a mapping, a value
// list or a link; the monitors build more from what a host reports.
//
// Each list is kept in id (or number) order and owns its nodes. Lists are not
// expected to grow past 256 nodes (the monitors never make more), but
// nothing breaks if they do. A node's owner is null while it is detached.
//
// Nodes may be shown as items of a tree control; the nodes keep those items
// (TreeItem) and the tree keeps two control references. Entries of a card's
// I/O array stay at one address for their whole life, so an item whose data
// points at an entry still points at it after another entry was inserted.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sysdef/model/system_records.h"

namespace sysdef {

class SystemCompiler;
class SystemTree;
class NetNode;
class UnitNode;
class CardNode;

// A tree control the monitors show nodes in; the monitors derive their own.
class TreeControl {
public:
  virtual ~TreeControl() = default;
};
// An item of a tree control; 0 is none.
using TreeItem = std::uintptr_t;

// The monitors' mark of a node built from the loaded system, and of one a
// host reported.
constexpr uint32_t kNodeCaptured = 0x40;
constexpr uint32_t kNodeLive = 0x80;

// I/O kinds (the I/O classes 0..8) and their names.
constexpr int kTreeIoKinds = 9;
const char* TreeIoKindName(int kind);  // "" outside 0..8

struct TreeIoEntry {
  int32_t number = 0;
  int32_t kind = 0;
  int32_t reserved = 0;
  int32_t used = 0;  // set by SystemCompiler::MarkMappedIos
  int32_t monitor[2] = {0, 0};
  int32_t monitorValue = -1;
  TreeItem item = 0;
  uint32_t flags = 0;  // kNodeCaptured
};

class CardNode {
public:
  // A detached card; with `withIos` it holds the fixed I/O set of its code,
  // numbered 0..n-1.
  CardNode(int number, uint32_t code, bool withIos);
  // The card of slot `number` of a compiled unit record, added to `unit`:
  // its code from the slot's card kind and, when `model` is loaded, one
  // entry per I/O of the slot with its I/O class as the kind. Null when the
  // unit has a card of that number.
  static CardNode* FromRecord(UnitNode& unit, int number, const UnitRecord& record, const SystemCompiler& model);
  virtual ~CardNode();
  CardNode(const CardNode&) = delete;
  CardNode& operator=(const CardNode&) = delete;

  int IoCount() const { return static_cast<int>(ios_.size()); }
  TreeIoEntry& Io(int index) { return *ios_[static_cast<std::size_t>(index)]; }
  const TreeIoEntry& Io(int index) const { return *ios_[static_cast<std::size_t>(index)]; }
  // The index of the entry with that number (`add` is cleared). When there
  // is none and `add` is set, a new entry with the number and kind goes in
  // at its place in number order and its index is returned; otherwise -1
  // with `add` cleared.
  int FindOrAddIo(int number, int kind, bool& add);
  TreeControl* GetTreeCtrl() const;
  UnitNode* Owner() const { return owner_; }

  uint32_t monitor[2] = {0, 0};
  TreeItem item = 0;
  uint32_t code = 0;
  uint32_t codeAsCreated = 0;
  uint8_t number = 0;
  uint32_t flags = 0;  // kNodeCaptured

private:
  friend class UnitNode;
  std::vector<std::unique_ptr<TreeIoEntry>> ios_;
  UnitNode* owner_ = nullptr;
};

class UnitNode {
public:
  explicit UnitNode(int id);  // detached
  virtual ~UnitNode();
  UnitNode(const UnitNode&) = delete;
  UnitNode& operator=(const UnitNode&) = delete;

  // Takes the card in number order; false (the card stays the caller's)
  // for a number the unit has.
  bool InsertCard(std::unique_ptr<CardNode>& card);
  // The card with that number, or null; `last` gets the card itself or,
  // when there is none, the last card of the list.
  CardNode* FindCard(int number, CardNode** last = nullptr) const;
  // Destroys the card; false when it is not this unit's.
  bool RemoveCard(CardNode* card);
  int CardCount() const { return static_cast<int>(cards_.size()); }
  CardNode* CardAt(int position) const { return cards_[static_cast<std::size_t>(position)].get(); }
  TreeControl* GetTreeCtrl() const;
  NetNode* Owner() const { return owner_; }

  // Monitor state: cleared at construction but for these three.
  uint16_t monitorWord = 0x8000;
  std::array<uint8_t, 2> monitorBytes = {0xFF, 0xFF};
  uint32_t flags = 0;  // kNodeCaptured, kNodeLive
  uint8_t id = 0;
  std::string name;
  std::string esnText;  // 16 characters
  EsnBytes esn{};
  std::array<TreeItem, 2> items = {0, 0};  // captured and live tree

private:
  friend class NetNode;
  std::vector<std::unique_ptr<CardNode>> cards_;
  NetNode* owner_ = nullptr;
};

class NetNode {
public:
  explicit NetNode(int id);  // detached
  virtual ~NetNode();
  NetNode(const NetNode&) = delete;
  NetNode& operator=(const NetNode&) = delete;

  // Takes the unit before the first unit whose id is equal or greater;
  // false (the unit stays the caller's) for an id the network has, except
  // that id 255 may occur any number of times.
  bool InsertUnit(std::unique_ptr<UnitNode>& unit);
  UnitNode* FindUnitById(int id) const;
  UnitNode* FindUnitByEsnText(std::string_view text) const;  // first 16 characters
  // The first unit whose ESN text ends with `tail` and whose character
  // before that ending has `lowBits` in its two low bits.
  UnitNode* FindUnitByEsnTail(std::string_view tail, int lowBits) const;
  // The lowest id from 1 up that no unit has; 0 when that would be 255 or
  // more.
  int FirstFreeUnitId() const;
  bool RemoveUnit(UnitNode* unit);
  // Takes the unit out of the list whole (its cards stay with it); null
  // when it is not this network's. A monitor renumbers a unit this way.
  std::unique_ptr<UnitNode> DetachUnit(UnitNode* unit);
  int UnitCount() const { return static_cast<int>(units_.size()); }
  UnitNode* UnitAt(int position) const { return units_[static_cast<std::size_t>(position)].get(); }
  TreeControl* GetTreeCtrl() const;
  SystemTree* Owner() const { return owner_; }

  uint8_t id = 0;
  std::array<uint8_t, 4> state = {0, 0, 0xFF, 0xFF};
  uint32_t flags = 0;  // kNodeCaptured
  uint8_t parentId = 0;
  std::string baseEsnText;
  int runningUnitCount = 0;  // the ids LoadTreeFromSystem gives out
  std::array<TreeItem, 2> items = {0, 0};

private:
  friend class SystemTree;
  std::vector<std::unique_ptr<UnitNode>> units_;
  SystemTree* owner_ = nullptr;
};

class SystemTree {
public:
  SystemTree() = default;
  virtual ~SystemTree();
  SystemTree(const SystemTree&) = delete;
  SystemTree& operator=(const SystemTree&) = delete;

  // Destroys every network with its units, cards and I/Os.
  bool Clear();
  // Takes the network in id order; false (it stays the caller's) for an id
  // the tree has.
  bool InsertNetwork(std::unique_ptr<NetNode>& network);
  // The network, or null; `walked` gets the number of networks looked at.
  NetNode* FindNetwork(int id, int* walked = nullptr) const;
  // The unit with that ESN text in the first network that has one.
  UnitNode* FindUnitByEsnText(std::string_view text) const;
  bool RemoveNetwork(NetNode* network);
  int NetworkCount() const { return static_cast<int>(networks_.size()); }
  NetNode* NetworkAt(int position) const { return networks_[static_cast<std::size_t>(position)].get(); }
  TreeControl* GetTreeCtrl() const { return controls[0]; }

  // The position of I/O `io` of card `card` of the unit among its I/Os of
  // the same kind: cards in list order, the count starting afresh at card
  // 0 and again at card 1 and running on over the later cards. -1 when the
  // unit, the card or the I/O is not in the tree.
  int IoOrdinal(std::string_view esnText, int card, int io) const;

  uint32_t monitor[2] = {0, 0};
  std::array<TreeControl*, 2> controls = {nullptr, nullptr};
  std::array<TreeItem, 2> items = {0, 0};
  int ioTotal = 0;  // I/O entries LoadTreeFromSystem made

private:
  std::vector<std::unique_ptr<NetNode>> networks_;
};

// Creates a node in its owner and returns it; null (and nothing made) when
// the owner refuses it.
NetNode* AddNetwork(SystemTree& tree, int id);
UnitNode* AddUnit(NetNode& network, int id);
CardNode* AddCard(UnitNode& unit, int number, uint32_t code, bool withIos);

}  // namespace sysdef
