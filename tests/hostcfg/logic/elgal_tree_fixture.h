/*
 * Keeps a tree of labelled items in memory for the card models' tests, serving ElgalTreeView's
 * insert, rename, delete and select calls from a map of nodes keyed by item id. Each node owns its
 * record and lists its children's ids in display order, while items whose parent is 0 go in a
 * separate top-level list. Ids are handed out from 1 upward and never reused, so 0 can mean "top
 * level" as a parent and "none" from Child. Deleting an item removes its whole subtree first,
 * freeing each record with its node. Read-only accessors let tests walk the tree by id or by text.
 */
#pragma once
// A card tree in memory behind ElgalTreeView, for the card models' tests:
// items in insertion (or label) order with their records, and a count of
// records alive so a test sees that every deleted item freed its record.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostcfg/logic/elgal/elgal_card.h"

namespace testsupport {

class MemoryElgalTree final : public hostcfg::ElgalTreeView {
public:
  struct Node {
    std::string text;
    hostcfg::ElgalItem parent = 0;
    std::unique_ptr<hostcfg::ElgalTreeRecord> record;
    std::vector<hostcfg::ElgalItem> children;
  };

  // An unsorted item goes at the end. A sorted one goes before the first sibling whose text
  // compares greater, so equal texts keep insertion order: inserting "b" among "a" and "c" places
  // it between them.
  hostcfg::ElgalItem InsertItem(const std::string& text, hostcfg::ElgalItem parent,
                                std::unique_ptr<hostcfg::ElgalTreeRecord> record, bool sorted) override {
    const hostcfg::ElgalItem item = next_++;
    nodes_[item] = Node{text, parent, std::move(record), {}};
    std::vector<hostcfg::ElgalItem>& siblings = parent ? nodes_.at(parent).children : top_;
    auto at = siblings.end();
    if (sorted)
      at = std::find_if(siblings.begin(), siblings.end(), [&](hostcfg::ElgalItem s) { return nodes_.at(s).text > text; });
    siblings.insert(at, item);
    return item;
  }
  void SetItemText(hostcfg::ElgalItem item, const std::string& text) override { nodes_.at(item).text = text; }
  void DeleteItem(hostcfg::ElgalItem item) override {
    if (!nodes_.count(item)) return;
    // Copied because each recursive DeleteItem erases the child from this very vector, which the
    // loop would otherwise still be walking.
    const std::vector<hostcfg::ElgalItem> children = nodes_.at(item).children;
    for (hostcfg::ElgalItem c : children) DeleteItem(c);
    const hostcfg::ElgalItem parent = nodes_.at(item).parent;
    std::vector<hostcfg::ElgalItem>& siblings = parent ? nodes_.at(parent).children : top_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
    nodes_.erase(item);
  }
  void DeleteAllItems() override {
    // Copied for the same reason, since each DeleteItem removes its item from top_.
    const std::vector<hostcfg::ElgalItem> top = top_;
    for (hostcfg::ElgalItem t : top) DeleteItem(t);
  }
  void SelectItem(hostcfg::ElgalItem item) override { selected_ = item; }

  const Node& At(hostcfg::ElgalItem item) const { return nodes_.at(item); }
  bool Exists(hostcfg::ElgalItem item) const { return nodes_.count(item) != 0; }
  const std::vector<hostcfg::ElgalItem>& Top() const { return top_; }
  std::size_t Count() const { return nodes_.size(); }
  hostcfg::ElgalItem Selected() const { return selected_; }
  // The item under `parent` with this text, 0 when none.
  hostcfg::ElgalItem Child(hostcfg::ElgalItem parent, const std::string& text) const {
    for (hostcfg::ElgalItem c : parent ? nodes_.at(parent).children : top_)
      if (nodes_.at(c).text == text) return c;
    return 0;
  }
  std::vector<std::string> TopTexts() const {
    std::vector<std::string> t;
    for (hostcfg::ElgalItem i : top_) t.push_back(nodes_.at(i).text);
    return t;
  }

private:
  std::map<hostcfg::ElgalItem, Node> nodes_;
  std::vector<hostcfg::ElgalItem> top_;
  // Starts at 1, so no item ever gets id 0.
  hostcfg::ElgalItem next_ = 1;
  hostcfg::ElgalItem selected_ = 0;
};

// Counts the progress box's steps and restarts.
class CountingProgress final : public hostcfg::ElgalProgress {
public:
  void Start(const std::string& caption, const std::string& text, int steps) override {
    // Joins caption, text and step count with "|", e.g. "Saving|Saving Elgal configuration|37".
    starts.push_back(caption + "|" + text + "|" + std::to_string(steps));
  }
  void Step() override { ++stepsTaken; }
  std::vector<std::string> starts;
  int stepsTaken = 0;
};

}  // namespace testsupport
