#pragma once
// The Elgal controller cards as the mapping designer sees them: the card tree
// of the Elgal configuration dialog, its slot marks and card kinds, and the
// point codes its leaves stand for.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hostcfg {

// One item of the Elgal card tree; items without data are not copied.
struct ElgalTreeItem {
  std::string text;
  bool hasData = true;
  std::vector<ElgalTreeItem> children;
};

// The card tree, however its owner keeps it.
class ElgalCardTree {
public:
  virtual ~ElgalCardTree() = default;
  virtual std::vector<ElgalTreeItem> Items() const = 0;
};

struct ElgalMapContext {
  const ElgalCardTree* tree = nullptr;
  std::array<int, 8> editSlotMarks{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int, 8> slotKinds{};  // card kind of each slot, 1-based; 0 none
};

// The code of a leaf ("3-12" or "3-2-4") under a group whose text says
// whether it holds relays (no "di") or Dins; none for a leaf that is not a
// point or names a slot outside 0..7 or a point outside the code's room.
std::optional<int> ElgalLeafCode(const std::string& leaf, const std::string& parent, const ElgalMapContext& context);

// The designer's two code lists; a Din code carries kElgalUsedBit while a
// Tavix DI feeds it.
struct ElgalCodeLists {
  std::vector<int> relay;
  std::vector<int> din;
  void Clear() { relay.clear(); din.clear(); }
  // Without the used mark.
  bool Holds(int code) const;
};

// Walks the context's tree and fills the lists.
void CollectElgalCodes(const ElgalMapContext& context, ElgalCodeLists& lists);

}  // namespace hostcfg
