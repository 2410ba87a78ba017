// Fuzz target: the profile INI as another program or a damaged disk may leave
// it. Whatever the bytes, it loads, every section and key it lists reads
// back, one write saves, and a fresh read of the saved file gives the value
// written and every other value as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "platform/profile.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// Every value, under its section and key as the profile lists them.
Values ReadAll(platform::Profile& profile) {
  Values values;
  for (const std::string& section : profile.Sections()) {
    for (const std::string& key : profile.Keys(section)) {
      if (!profile.HasValue(section, key)) std::abort();
      profile.GetInt(section, key, -1);
      values[{section, key}] = profile.GetString(section, key);
    }
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string path = "/tmp/corvane_profile_fuzz_" + std::to_string(getpid()) + ".ini";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  if (size > 0) std::fwrite(data, 1, size, file);
  std::fclose(file);

  Values before;
  {
    platform::Profile profile(path);
    before = ReadAll(profile);
    // The first listed key is written over, else a new one is added.
    std::pair<std::string, std::string> written{"TavixLogs", "Folder"};
    if (!before.empty()) written = before.begin()->first;
    if (!profile.WriteString(written.first, written.second, "written\nover")) std::abort();
    before[written] = "written over";
  }
  platform::Profile reread(path);
  if (ReadAll(reread) != before) std::abort();
  std::remove(path.c_str());
  return 0;
}
