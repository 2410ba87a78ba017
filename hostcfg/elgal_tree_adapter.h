#pragma once
// The Elgal card tree on the dialog's tree control: each item's record is
// kept here and freed, children first, when the item goes; the mapping
// designer reads the same items through ElgalCardTree.
#include <map>
#include <memory>

#include "hostcfg/logic/elgal/elgal_card.h"
#include "hostcfg/logic/designer/elgal_map.h"
#include "ui/dialog.h"

namespace hostcfg {

// The tree's image list: an item's picture and its selected form.
constexpr int kElgalItemImage = 0;
constexpr int kElgalSelectedImage = 1;

class ElgalTreeAdapter final : public ElgalTreeView, public ElgalCardTree {
public:
  ElgalTreeAdapter(ui::Dialog& dialog, int treeId) : dialog_(dialog), id_(treeId) {}

  // Gives the tree its two item pictures; once its window exists.
  void LoadImages();

  ElgalItem InsertItem(const std::string& text, ElgalItem parent, std::unique_ptr<ElgalTreeRecord> record,
                       bool sorted) override;
  void SetItemText(ElgalItem item, const std::string& text) override;
  void DeleteItem(ElgalItem item) override;
  void DeleteAllItems() override;
  void SelectItem(ElgalItem item) override;
  std::vector<ElgalTreeItem> Items() const override;

  const ElgalTreeRecord* Record(ui::TreeItem item) const;
  // The records from the item up to its card's.
  std::vector<const ElgalTreeRecord*> Upwards(ui::TreeItem item) const;
  std::size_t RecordCount() const { return records_.size(); }

private:
  ui::TreeCtrl Tree() const { return dialog_.Tree(id_); }
  void FreeRecords(ui::TreeItem item);
  std::vector<ElgalTreeItem> ItemsUnder(ui::TreeItem parent) const;

  ui::Dialog& dialog_;
  int id_;
  std::map<ui::TreeItem, std::unique_ptr<ElgalTreeRecord>> records_;
};

}  // namespace hostcfg
