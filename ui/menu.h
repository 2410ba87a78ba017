#pragma once
// Popup menus as plain data: built from a resource-like list or changed at
// run time, then popped up through the interaction hook (ui/interaction.h).
// An item with a submenu opens it; choosing inside it gives the inner
// item's id. Items are named by a path of texts, "Add > Card" (the texts
// without "&", case ignored, one ">" a level).
#include <initializer_list>
#include <string>
#include <vector>

namespace ui {

struct MenuItem {
  int id = 0;  // 0 with an empty text and no submenu is a separator
  std::string text;
  bool grayed = false;
  bool checked = false;
  std::vector<MenuItem> submenu = {};  // not empty: the item opens these
  bool IsSeparator() const { return id == 0 && text.empty() && submenu.empty(); }
  bool IsSubmenu() const { return !submenu.empty(); }
};

class Menu {
public:
  Menu() = default;
  Menu(std::initializer_list<MenuItem> items) : items_(items) {}

  void Append(int id, const std::string& text) { items_.push_back({id, text}); }
  void AppendSeparator() { items_.push_back({}); }
  // An item that opens the given menu.
  void AppendSubmenu(const std::string& text, const Menu& submenu);
  // position < 0 or beyond the end appends.
  void Insert(int position, int id, const std::string& text);
  // These find the id in submenus too.
  bool Remove(int id);
  bool Rename(int id, const std::string& text);
  bool Gray(int id, bool grayed = true);
  bool Check(int id, bool checked = true);
  void Clear() { items_.clear(); }

  const std::vector<MenuItem>& Items() const { return items_; }
  const MenuItem* Find(int id) const;
  // The enabled item (with an id) whose text, without "&" marks and ignoring
  // case, equals the given text, at the top level; nullptr when none.
  const MenuItem* FindByText(const std::string& text) const;
  // The enabled item at the end of a path ("Add > Card"), through enabled
  // submenus; a path of one text is FindByText. nullptr when the path leads
  // nowhere, or to a submenu rather than an item.
  const MenuItem* FindByPath(const std::string& path) const;
  std::string TextOf(int id) const;
  // Every item a person could choose, as paths: "Delete", "Add > Card".
  std::vector<std::string> Paths() const;

private:
  MenuItem* FindMutable(int id);
  std::vector<MenuItem> items_;
};

// A caption without its "&" mnemonic marks ("&&" stays one "&").
std::string StripMnemonic(const std::string& caption);

}  // namespace ui
