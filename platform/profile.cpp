/*
 * Keeps an INI-style settings file in memory as ordered sections of ordered entries, each list
 * paired with a map from case-folded name to vector position. Every public call takes the mutex
 * and loads the file on first use. Writes and deletes rewrite the whole file atomically from
 * memory, so comments and blank lines from the original file are lost. AppProfile returns one
 * process-wide profile at the default path unless SetAppProfile installed another.
 */
#include "platform/profile.h"

#include <atomic>
#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

// Names compare without regard to the case of ASCII letters.
std::string Folded(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) {
    // Only ASCII letters fold; bytes of other letters compare as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

// The folded names of the items, each to its position: rebuilt after an
// erase moves the later items down.
template <typename Item>
std::unordered_map<std::string, std::size_t> IndexOf(const std::vector<Item>& items, std::string Item::*name) {
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < items.size(); ++i) index.emplace(Folded(items[i].*name), i);
  return index;
}

std::string Trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {}

void Profile::LoadLocked() {
  // Set first, so a missing or unreadable file counts as loaded and empty and is not read again
  // until Reload.
  loaded_ = true;
  sections_.clear();
  sectionIndex_.clear();
  std::string text;
  if (!ReadWholeFile(path_, text)) return;
  Section* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Trimming also strips '\r', so CRLF files parse the same.
    std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      // The text between the brackets is taken untrimmed; a repeated header reopens the earlier
      // section.
      current = &FindOrAddSection(line.substr(1, line.size() - 2));
      continue;
    }
    auto eq = line.find('=');
    // Lines before any section header are dropped.
    if (eq == std::string::npos || !current) continue;
    // The key is trimmed; the value keeps spaces after '=', so "a = b" stores " b". A repeated key
    // overwrites the value in its first position.
    SetEntry(*current, Trimmed(line.substr(0, eq)), line.substr(eq + 1));
  }
}

bool Profile::SaveLocked() {
  std::string text;
  for (const Section& s : sections_) {
    text += "[" + s.name + "]\n";
    for (const Entry& e : s.entries) text += e.key + "=" + e.value + "\n";
    text += "\n";
  }
  std::string folder = DirName(path_);
  // The folder result is not checked; the atomic write decides the return value.
  if (!folder.empty()) CreateFolder(folder);
  return WriteFileAtomic(path_, text);
}

Profile::Section* Profile::FindSection(const std::string& name) {
  const auto found = sectionIndex_.find(Folded(name));
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

Profile::Section& Profile::FindOrAddSection(const std::string& name) {
  // The next position is sections_.size(), used only when the name is new; pointers into sections_
  // stay valid only until a section is added.
  const auto [at, added] = sectionIndex_.try_emplace(Folded(name), sections_.size());
  if (added) sections_.push_back(Section{name, {}, {}});
  return sections_[at->second];
}

Profile::Entry* Profile::FindEntry(const std::string& section, const std::string& key) {
  Section* s = FindSection(section);
  if (!s) return nullptr;
  const auto found = s->keys.find(Folded(key));
  return found == s->keys.end() ? nullptr : &s->entries[found->second];
}

void Profile::SetEntry(Section& section, const std::string& key, const std::string& value) {
  const auto [at, added] = section.keys.try_emplace(Folded(key), section.entries.size());
  if (added) {
    // The first spelling of a key is kept; later writes in another case change only the value.
    section.entries.push_back(Entry{key, value});
  } else {
    section.entries[at->second].value = value;
  }
}

std::string Profile::GetString(const std::string& section, const std::string& key, const std::string& fallback) {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  Entry* e = FindEntry(section, key);
  return e ? e->value : fallback;
}

int Profile::GetInt(const std::string& section, const std::string& key, int fallback) {
  std::string text = GetString(section, key, "");
  if (text.empty()) return fallback;
  char* end = nullptr;
  // strtol skips leading blanks and stops at the first non-digit: "12abc" gives 12, "abc" gives
  // fallback.
  long value = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return fallback;
  return static_cast<int>(value);
}

bool Profile::HasValue(const std::string& section, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  return FindEntry(section, key) != nullptr;
}

bool Profile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // Line breaks would split the entry when the file is read back.
  std::string clean = value;
  for (char& c : clean) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  SetEntry(FindOrAddSection(section), key, clean);
  return SaveLocked();
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool Profile::DeleteValue(const std::string& section, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  Section* s = FindSection(section);
  // A missing section writes nothing and reports success; a missing key in an existing section
  // still rewrites the file.
  if (!s) return true;
  const auto found = s->keys.find(Folded(key));
  if (found == s->keys.end()) return SaveLocked();
  s->entries.erase(s->entries.begin() + static_cast<std::ptrdiff_t>(found->second));
  // Positions after the erased entry shifted down, so the whole map is rebuilt.
  s->keys = IndexOf(s->entries, &Entry::key);
  return SaveLocked();
}

bool Profile::DeleteSection(const std::string& section) {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  const auto found = sectionIndex_.find(Folded(section));
  if (found == sectionIndex_.end()) return SaveLocked();
  sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(found->second));
  sectionIndex_ = IndexOf(sections_, &Section::name);
  return SaveLocked();
}

std::vector<std::string> Profile::Keys(const std::string& section) {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  std::vector<std::string> out;
  if (Section* s = FindSection(section)) {
    for (const Entry& e : s->entries) out.push_back(e.key);
  }
  return out;
}

std::vector<std::string> Profile::Sections() {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  std::vector<std::string> out;
  for (const Section& s : sections_) out.push_back(s.name);
  return out;
}

void Profile::Reload() {
  std::lock_guard lock(mutex_);
  // Rereads the file, discarding the in-memory state and picking up outside edits.
  LoadLocked();
}

std::string DefaultProfilePath() {
  // An empty CORVANE_PROFILE counts as unset.
  if (const char* path = std::getenv("CORVANE_PROFILE"); path && *path) return path;
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    config = xdg;
  } else {
    const char* home = std::getenv("HOME");
    config = JoinPath(home && *home ? home : "/tmp", ".config");
  }
  return JoinPath(config, "OstranaLabs/Corvane.ini");
}

namespace {
std::atomic<Profile*> g_override{nullptr};
}

Profile& AppProfile() {
  // The override is checked on each call; storing nullptr returns to the default profile, whose
  // path is fixed when it is first built.
  if (Profile* p = g_override.load()) return *p;
  static Profile profile(DefaultProfilePath());
  return profile;
}

void SetAppProfile(Profile* profile) { g_override.store(profile); }

}  // namespace platform
