#include "ui/menu.h"

#include <algorithm>
#include <cctype>

namespace ui {

std::string StripMnemonic(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += '&';
      else continue;
      ++i;
      continue;
    }
    out += caption[i];
  }
  return out;
}

namespace {
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

void Menu::Insert(int position, int id, const std::string& text) {
  MenuItem item{id, text};
  if (position < 0 || position >= static_cast<int>(items_.size())) items_.push_back(item);
  else items_.insert(items_.begin() + position, item);
}

bool Menu::Remove(int id) {
  auto it = std::find_if(items_.begin(), items_.end(), [id](const MenuItem& m) { return m.id == id && id != 0; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

const MenuItem* Menu::Find(int id) const {
  for (const MenuItem& item : items_)
    if (item.id == id && id != 0) return &item;
  return nullptr;
}

bool Menu::Rename(int id, const std::string& text) {
  auto* item = const_cast<MenuItem*>(Find(id));
  if (!item) return false;
  item->text = text;
  return true;
}

bool Menu::Gray(int id, bool grayed) {
  auto* item = const_cast<MenuItem*>(Find(id));
  if (!item) return false;
  item->grayed = grayed;
  return true;
}

bool Menu::Check(int id, bool checked) {
  auto* item = const_cast<MenuItem*>(Find(id));
  if (!item) return false;
  item->checked = checked;
  return true;
}

const MenuItem* Menu::FindByText(const std::string& text) const {
  const std::string wanted = StripMnemonic(text);
  for (const MenuItem& item : items_)
    if (item.id != 0 && !item.grayed && EqualNoCase(StripMnemonic(item.text), wanted)) return &item;
  return nullptr;
}

std::string Menu::TextOf(int id) const {
  const MenuItem* item = Find(id);
  return item ? item->text : std::string();
}

}  // namespace ui
