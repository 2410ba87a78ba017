#pragma once
// The application profile: an INI file standing in for the registry key
// "OstranaLabs". Sections and keys compare without regard to case; every
// write is saved at once, atomically.
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class Profile {
public:
  explicit Profile(std::string path);

  const std::string& Path() const { return path_; }

  std::string GetString(const std::string& section, const std::string& key, const std::string& fallback = "");
  int GetInt(const std::string& section, const std::string& key, int fallback = 0);
  bool HasValue(const std::string& section, const std::string& key);
  // Each returns false when the file could not be saved; the value is kept
  // in memory either way.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInt(const std::string& section, const std::string& key, int value);
  bool DeleteValue(const std::string& section, const std::string& key);
  bool DeleteSection(const std::string& section);
  std::vector<std::string> Keys(const std::string& section);
  std::vector<std::string> Sections();

  // Rereads the file (another process may have written it).
  void Reload();

private:
  struct Entry {
    std::string key;
    std::string value;
  };
  // Names are looked up by their folded form, so that a profile of many
  // keys loads and reads in time proportional to its size; the vectors keep
  // the file's order for saving.
  using NameIndex = std::unordered_map<std::string, std::size_t>;
  struct Section {
    std::string name;
    std::vector<Entry> entries;
    NameIndex keys;
  };

  void LoadLocked();
  bool SaveLocked();
  Section* FindSection(const std::string& name);
  Section& FindOrAddSection(const std::string& name);
  Entry* FindEntry(const std::string& section, const std::string& key);
  static void SetEntry(Section& section, const std::string& key, const std::string& value);

  std::mutex mutex_;
  std::string path_;
  std::vector<Section> sections_;
  NameIndex sectionIndex_;
  bool loaded_ = false;
};

// $CORVANE_PROFILE, else $XDG_CONFIG_HOME/OstranaLabs/Corvane.ini, else
// ~/.config/OstranaLabs/Corvane.ini.
std::string DefaultProfilePath();

// The program's profile at DefaultProfilePath(), made on first use.
Profile& AppProfile();
// Tests point the program's profile somewhere else; nullptr goes back to the
// default one.
void SetAppProfile(Profile* profile);

}  // namespace platform
