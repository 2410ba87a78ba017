#include "platform/profile.h"

#include <atomic>
#include <cstdlib>
#include <memory>
#include <strings.h>

#include "platform/files.h"
#include "platform/paths.h"

namespace platform {
namespace {

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

std::string Trimmed(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

Profile::Profile(std::string path) : path_(std::move(path)) {}

void Profile::LoadLocked() {
  loaded_ = true;
  sections_.clear();
  std::string text;
  if (!ReadWholeFile(path_, text)) return;
  Section* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string name = line.substr(1, line.size() - 2);
      current = FindSection(name);
      if (!current) {
        sections_.push_back(Section{name, {}});
        current = &sections_.back();
      }
      continue;
    }
    auto eq = line.find('=');
    if (eq == std::string::npos || !current) continue;
    std::string key = Trimmed(line.substr(0, eq));
    std::string value = line.substr(eq + 1);
    bool replaced = false;
    for (Entry& e : current->entries) {
      if (SameName(e.key, key)) {
        e.value = value;
        replaced = true;
      }
    }
    if (!replaced) current->entries.push_back(Entry{key, value});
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
  if (!folder.empty()) CreateFolder(folder);
  return WriteFileAtomic(path_, text);
}

Profile::Section* Profile::FindSection(const std::string& name) {
  for (Section& s : sections_) {
    if (SameName(s.name, name)) return &s;
  }
  return nullptr;
}

Profile::Entry* Profile::FindEntry(const std::string& section, const std::string& key) {
  Section* s = FindSection(section);
  if (!s) return nullptr;
  for (Entry& e : s->entries) {
    if (SameName(e.key, key)) return &e;
  }
  return nullptr;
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
  if (Entry* e = FindEntry(section, key)) {
    e->value = clean;
  } else {
    Section* s = FindSection(section);
    if (!s) {
      sections_.push_back(Section{section, {}});
      s = &sections_.back();
    }
    s->entries.push_back(Entry{key, clean});
  }
  return SaveLocked();
}

bool Profile::WriteInt(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool Profile::DeleteValue(const std::string& section, const std::string& key) {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  Section* s = FindSection(section);
  if (!s) return true;
  std::erase_if(s->entries, [&](const Entry& e) { return SameName(e.key, key); });
  return SaveLocked();
}

bool Profile::DeleteSection(const std::string& section) {
  std::lock_guard lock(mutex_);
  if (!loaded_) LoadLocked();
  std::erase_if(sections_, [&](const Section& s) { return SameName(s.name, section); });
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
  LoadLocked();
}

std::string DefaultProfilePath() {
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
  if (Profile* p = g_override.load()) return *p;
  static Profile profile(DefaultProfilePath());
  return profile;
}

void SetAppProfile(Profile* profile) { g_override.store(profile); }

}  // namespace platform
