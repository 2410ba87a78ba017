// The Elgal controller cards as the mapping designer sees them (elgal_map.h).
#include "hostcfg/logic/designer/elgal_map.h"

#include <cctype>

#include "hostcfg/logic/designer/map_mode.h"

namespace hostcfg {

namespace {

// Digits from `at`, advancing it; none without a digit or past 9999.
std::optional<int> Digits(const std::string& text, std::size_t& at) {
  // Stores each digit before the bound is checked, so "10000" gives none and a long run of digits
  // cannot overflow.
  int value = 0;
  const std::size_t start = at;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    value = value * 10 + (text[at] - '0');
    if (value > 9999) return std::nullopt;
    ++at;
  }
  // No digit at all, as in "3-" or "3-x", also gives none.
  if (at == start) return std::nullopt;
  return value;
}

// Skips items without data together with their whole subtree. A leaf is coded under its immediate
// parent's text, and a top-level leaf under the empty text, which holds no "di".
void Walk(const std::vector<ElgalTreeItem>& items, const std::string& parent, const ElgalMapContext& context,
          ElgalCodeLists& lists) {
  for (const ElgalTreeItem& item : items) {
    if (!item.hasData) continue;
    if (item.children.empty()) {
      if (const std::optional<int> code = ElgalLeafCode(item.text, parent, context))
        (ElgalRelay(*code) ? lists.relay : lists.din).push_back(*code);
      continue;
    }
    Walk(item.children, item.text, context, lists);
  }
}

}  // namespace

std::optional<int> ElgalLeafCode(const std::string& leaf, const std::string& parent, const ElgalMapContext& context) {
  if (leaf.size() < 3 || leaf[1] != '-' || !std::isdigit(static_cast<unsigned char>(leaf[0]))) return std::nullopt;
  const int slot = leaf[0] - '0';
  if (slot > 7) return std::nullopt;
  std::size_t at = 2;
  const std::optional<int> first = Digits(leaf, at);
  if (!first || *first < 1) return std::nullopt;
  // "3-12" gives index 11; the three-part form "3-2-4" gives (2-1)*4+(4-1) = 7.
  int index = *first - 1;
  if (at < leaf.size()) {
    if (leaf[at] != '-') return std::nullopt;
    ++at;
    const std::optional<int> point = Digits(leaf, at);
    if (!point || *point < 1 || at != leaf.size()) return std::nullopt;
    index = (*first - 1) * 4 + (*point - 1);
  }
  if (index > 0xFF) return std::nullopt;
  const int kind = context.slotKinds[static_cast<std::size_t>(slot)];
  if (kind < 1 || kind > 8) return std::nullopt;
  const bool relay = parent.find("di") == std::string::npos;
  // The index fills bits 0-7, the slot bits 8-10 and kind-1 bits 11-13: "3-12" in a kind-2 slot
  // under a "di" parent gives 11+768+2048 = 2827.
  return index + slot * 256 + (kind - 1) * 2048 + (relay ? kElgalRelayBit : 0);
}

bool ElgalCodeLists::Holds(int code) const {
  for (int c : relay)
    if (c == code) return true;
  for (int c : din)
    if ((c & ~kElgalUsedBit) == code) return true;
  return false;
}

void CollectElgalCodes(const ElgalMapContext& context, ElgalCodeLists& lists) {
  lists.Clear();
  if (context.tree) Walk(context.tree->Items(), "", context, lists);
}

}  // namespace hostcfg
