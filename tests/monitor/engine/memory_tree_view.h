/*
 * Implements MonitorTreeView in memory, so engine tests can inspect what the engine inserts. Nodes
 * sit in a map keyed by item id; ids start at 1, so 0 stands for the root and for "no item". Each
 * node keeps its parent and its ordered children, and top-level items have their own list. Tests
 * read the result back through Find, Children, Text and Expanded, and count deletions.
 */
#pragma once
// A tree control in memory for the engine's views: items sorted by text
// under their parent, as the dialog's controls keep them.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "monitor/engine/common/monitor_view.h"

namespace monitor {

class MemoryTreeView final : public MonitorTreeView {
public:
  struct Node {
    std::string text;
    ItemRecord* record = nullptr;
    TreeItem parent = 0;
    std::vector<TreeItem> children;
    bool expanded = false;
  };

  // Top-level items keep insertion order; a child goes before the first sibling with greater text,
  // so siblings stay sorted and equal texts keep their insertion order; for example, "I/O 2"
  // inserted under "I/O 1" and "I/O 3" lands between them.
  TreeItem Insert(TreeItem parent, const std::string& text, ItemRecord* record) override {
    const TreeItem item = next_++;
    nodes_[item] = Node{text, record, parent, {}, false};
    std::vector<TreeItem>& siblings = parent == 0 ? top_ : nodes_[parent].children;
    if (parent == 0) {
      siblings.push_back(item);
    } else {
      auto at = std::find_if(siblings.begin(), siblings.end(),
                             [&](TreeItem other) { return nodes_[other].text > text; });
      siblings.insert(at, item);
    }
    return item;
  }
  // Removes only the item's own node and its place among its siblings; its children's nodes stay
  // in the map. Unknown items are ignored and not counted.
  void Delete(TreeItem item) override {
    const auto at = nodes_.find(item);
    if (at == nodes_.end()) return;
    ++deletions;
    std::vector<TreeItem>& siblings = at->second.parent == 0 ? top_ : nodes_[at->second.parent].children;
    std::erase(siblings, item);
    nodes_.erase(at);
  }
  void Expand(TreeItem item) override {
    if (nodes_.count(item)) nodes_[item].expanded = true;
  }
  TreeItem Parent(TreeItem item) override { return nodes_.count(item) ? nodes_[item].parent : 0; }
  TreeItem FirstChild(TreeItem item) override {
    // Item 0 yields the first top-level item.
    const std::vector<TreeItem>& c = item == 0 ? top_ : nodes_[item].children;
    return c.empty() ? 0 : c.front();
  }
  TreeItem NextSibling(TreeItem item) override {
    if (!nodes_.count(item)) return 0;
    const std::vector<TreeItem>& s = nodes_[item].parent == 0 ? top_ : nodes_[nodes_[item].parent].children;
    const auto at = std::find(s.begin(), s.end(), item);
    return at == s.end() || at + 1 == s.end() ? 0 : *(at + 1);
  }
  ItemRecord* Record(TreeItem item) override { return nodes_.count(item) ? nodes_[item].record : nullptr; }
  void SetText(TreeItem item, const std::string& text) override {
    if (nodes_.count(item)) nodes_[item].text = text;
  }

  std::size_t Size() const { return nodes_.size(); }
  std::string Text(TreeItem item) const { return nodes_.count(item) ? nodes_.at(item).text : std::string(); }
  bool Expanded(TreeItem item) const { return nodes_.count(item) && nodes_.at(item).expanded; }
  // The item whose text is `text` (first found), 0 when none.
  TreeItem Find(const std::string& text) const {
    for (const auto& [item, node] : nodes_)
      if (node.text == text) return item;
    return 0;
  }
  // The texts of an item's children in order.
  std::vector<std::string> Children(TreeItem item) const {
    std::vector<std::string> out;
    // at() throws for an item that is not in the map.
    for (TreeItem c : item == 0 ? top_ : nodes_.at(item).children) out.push_back(nodes_.at(c).text);
    return out;
  }
  int deletions = 0;

private:
  std::map<TreeItem, Node> nodes_;
  std::vector<TreeItem> top_;
  TreeItem next_ = 1;
};

}  // namespace monitor
