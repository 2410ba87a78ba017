/*
 * Keeps popup menus as nested vectors of MenuItem and answers lookups on them. Lookups by id
 * (Find, Remove, Rename, Gray, Check) search depth first through every submenu, and id 0 never
 * matches, since separators and submenu items carry it. Lookups by text compare captions with
 * their mnemonic marks stripped and case ignored. FindByPath walks one submenu level per
 * ">"-separated part, and Paths builds the same path strings back from the tree, so each path it
 * lists can be found again.
 */
#include "ui/menu.h"

#include <algorithm>
#include <cctype>

namespace ui {

std::string StripMnemonic(const std::string& caption) {
  std::string out;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    // A lone "&" is dropped; "&&" adds one "&" and skips the second, so "Save && &Exit" becomes
    // "Save & Exit". A trailing "&" is dropped too.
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
// Folds case one byte at a time with std::tolower, so only single-byte letters compare without
// case.
bool EqualNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trim(const std::string& s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

void CollectPaths(const std::vector<MenuItem>& items, const std::string& prefix, std::vector<std::string>* out) {
  for (const MenuItem& item : items) {
    // Grayed items, and everything beneath a grayed submenu, are left out, as FindByPath cannot
    // reach them either.
    if (item.IsSeparator() || item.grayed) continue;
    const std::string path = prefix + StripMnemonic(item.text);
    // A submenu adds its text and " > " to the prefix; only leaf items with a nonzero id become
    // paths.
    if (item.IsSubmenu()) CollectPaths(item.submenu, path + " > ", out);
    else if (item.id != 0) out->push_back(path);
  }
}
}  // namespace

// The submenu's items are copied in, so later changes to that Menu do not reach this one.
void Menu::AppendSubmenu(const std::string& text, const Menu& submenu) {
  MenuItem item{0, text};
  item.submenu = submenu.Items();
  items_.push_back(std::move(item));
}

void Menu::Insert(int position, int id, const std::string& text) {
  MenuItem item{id, text};
  if (position < 0 || position >= static_cast<int>(items_.size())) items_.push_back(item);
  else items_.insert(items_.begin() + position, item);
}

bool Menu::Remove(int id) {
  if (id == 0) return false;
  // A generic lambda handed itself so it can recurse. Each item's submenu is searched before the
  // next sibling, and only the first match is erased; returning right after the erase keeps the
  // invalidated iterator unused.
  auto remove = [id](std::vector<MenuItem>& items, auto& self) -> bool {
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (it->id == id) {
        items.erase(it);
        return true;
      }
      if (self(it->submenu, self)) return true;
    }
    return false;
  };
  return remove(items_, remove);
}

const MenuItem* Menu::Find(int id) const {
  auto find = [](const std::vector<MenuItem>& items, int wanted, auto& self) -> const MenuItem* {
    for (const MenuItem& item : items) {
      if (item.id == wanted && wanted != 0) return &item;
      if (const MenuItem* inner = self(item.submenu, wanted, self)) return inner;
    }
    return nullptr;
  };
  return find(items_, id, find);
}

// Find only returns pointers into items_, which this non-const member may change.
MenuItem* Menu::FindMutable(int id) { return const_cast<MenuItem*>(Find(id)); }

bool Menu::Rename(int id, const std::string& text) {
  MenuItem* item = FindMutable(id);
  if (!item) return false;
  item->text = text;
  return true;
}

bool Menu::Gray(int id, bool grayed) {
  MenuItem* item = FindMutable(id);
  if (!item) return false;
  item->grayed = grayed;
  return true;
}

bool Menu::Check(int id, bool checked) {
  MenuItem* item = FindMutable(id);
  if (!item) return false;
  item->checked = checked;
  return true;
}

const MenuItem* Menu::FindByText(const std::string& text) const {
  const std::string wanted = StripMnemonic(text);
  for (const MenuItem& item : items_)
    if (item.id != 0 && !item.grayed && !item.IsSubmenu() && EqualNoCase(StripMnemonic(item.text), wanted)) return &item;
  return nullptr;
}

const MenuItem* Menu::FindByPath(const std::string& path) const {
  const std::vector<MenuItem>* level = &items_;
  const MenuItem* found = nullptr;
  std::size_t start = 0;
  // Looping while start equals the size lets a trailing ">" yield an empty last part: "Add >"
  // reads "Add", then "", and fails.
  while (start <= path.size()) {
    const std::size_t sep = path.find('>', start);
    const std::string part = StripMnemonic(Trim(path.substr(start, sep == std::string::npos ? std::string::npos : sep - start)));
    // level is null when the previous part named a leaf, so "Delete > X" fails here.
    if (!level || part.empty()) return nullptr;
    found = nullptr;
    for (const MenuItem& item : *level)
      if (!item.IsSeparator() && !item.grayed && EqualNoCase(StripMnemonic(item.text), part)) {
        found = &item;
        break;
      }
    if (!found) return nullptr;
    level = found->IsSubmenu() ? &found->submenu : nullptr;
    if (sep == std::string::npos) break;
    start = sep + 1;
  }
  // A path ending on a submenu, or on an item with id 0, gives nullptr.
  return found && !found->IsSubmenu() && found->id != 0 ? found : nullptr;
}

std::string Menu::TextOf(int id) const {
  const MenuItem* item = Find(id);
  return item ? item->text : std::string();
}

std::vector<std::string> Menu::Paths() const {
  std::vector<std::string> paths;
  CollectPaths(items_, "", &paths);
  return paths;
}

}  // namespace ui
