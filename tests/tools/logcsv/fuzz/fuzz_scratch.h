#pragma once
// What the converter's fuzz targets share: a scratch folder of their own to
// convert in, emptied before every input, and the checks every conversion
// must pass whatever the log held.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/paths.h"
#include "tools/logcsv/converter.h"
#include "tools/logcsv/csv_text.h"

namespace logcsv_fuzz {

inline const std::string kLogName = "TavixHostLog-0769000000000042.txt";
inline const std::string kMainCsv = "RefTavixHostLog-0769000000000042.csv";

inline const std::string& ScratchFolder() {
  static const std::string folder = [] {
    std::string path = (std::filesystem::temp_directory_path() / "logcsv_fuzz_XXXXXX").string();
    if (!::mkdtemp(path.data())) std::abort();
    return path;
  }();
  return folder;
}

// The converter works in the current folder and talks on standard output:
// one folder per process, emptied for every input; the talk goes nowhere.
inline void EnterEmptyScratchFolder() {
  static const bool entered = [] {
    if (::chdir(ScratchFolder().c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) std::abort();
    platform::SetCurrentFolder(ScratchFolder());
    // Registered after the folder's name was made, so it runs before that goes.
    std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
    return true;
  }();
  (void)entered;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder()))
    std::filesystem::remove_all(entry.path());
}

inline void WriteInput(const std::string& name, const std::string& text) {
  if (!platform::WriteFileAtomic(platform::ResolvePath(name), text)) std::abort();
}

// After a conversion that ended as a conversion may (0, or 1 with line
// errors): the main CSV is in place, no temporary file is left, and every
// row of every CSV file has its header's column count.
inline void CheckConversion(int rc) {
  if (rc != logcsv::kExitOk && rc != logcsv::kExitLineErrors) std::abort();
  if (!platform::FileExists(platform::ResolvePath(kMainCsv))) std::abort();
  if (platform::FileExists(platform::ResolvePath("RefTavixHostLog-0769000000000042.tmp"))) std::abort();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::CurrentFolder())) {
    if (!entry.is_regular_file() || entry.path().extension() != ".csv") continue;
    std::string text;
    if (!platform::ReadWholeFile(entry.path().string(), text)) std::abort();
    logcsv::CsvReader reader(text);
    std::vector<std::string_view> fields;
    if (!reader.Next(fields)) continue;
    const std::size_t columns = fields.size();
    while (reader.Next(fields))
      if (fields.size() != columns) std::abort();
  }
}

}  // namespace logcsv_fuzz
