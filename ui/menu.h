#pragma once
// Popup menus as plain data: built from a resource-like list or changed at
// run time, then popped up through the interaction hook (ui/interaction.h).
#include <initializer_list>
#include <string>
#include <vector>

namespace ui {

struct MenuItem {
  int id = 0;  // 0 with an empty text is a separator
  std::string text;
  bool grayed = false;
  bool checked = false;
};

class Menu {
public:
  Menu() = default;
  Menu(std::initializer_list<MenuItem> items) : items_(items) {}

  void Append(int id, const std::string& text) { items_.push_back({id, text}); }
  void AppendSeparator() { items_.push_back({}); }
  // position < 0 or beyond the end appends.
  void Insert(int position, int id, const std::string& text);
  bool Remove(int id);
  bool Rename(int id, const std::string& text);
  bool Gray(int id, bool grayed = true);
  bool Check(int id, bool checked = true);
  void Clear() { items_.clear(); }

  const std::vector<MenuItem>& Items() const { return items_; }
  const MenuItem* Find(int id) const;
  // The enabled item whose text, without "&" marks and ignoring case, equals
  // the given text; nullptr when none.
  const MenuItem* FindByText(const std::string& text) const;
  std::string TextOf(int id) const;

private:
  std::vector<MenuItem> items_;
};

// A caption without its "&" mnemonic marks ("&&" stays one "&").
std::string StripMnemonic(const std::string& caption);

}  // namespace ui
