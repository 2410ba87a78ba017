#pragma once
// What the converter's fuzz targets share: a scratch folder of their own to
// convert in, emptied before every input, and the checks every conversion
// must pass whatever the log held. Included by the one source of each
// target's program (it defines LLVMFuzzerInitialize).
#include <fcntl.h>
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
  static const bool prepared = [] {
    // Registered after the folder's name was made, so it runs before that goes.
    std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
    // The converter talks on standard output; libFuzzer reports on standard
    // error, which stays.
    return std::freopen("/dev/null", "w", stdout) != nullptr;
  }();
  if (!prepared) std::abort();
  return folder;
}

// The folder the process was started in, held open: it is where libFuzzer
// reads its corpus and writes what it finds, by the paths it was given.
inline int StartFolder() {
  static const int fd = [] {
    const int opened = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0) std::abort();
    return opened;
  }();
  return fd;
}

// The converter works in the current folder, as it does run from a shell,
// so a conversion has to run inside the scratch folder. libFuzzer reads its
// corpus and writes new inputs between inputs, by relative paths as given:
// a conversion enters the folder, emptied, for as long as this lives, and
// the process is back in its start folder before libFuzzer goes on.
class InEmptyScratchFolder {
public:
  InEmptyScratchFolder() : start_(StartFolder()), savedCurrent_(platform::CurrentFolder()) {
    for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder()))
      std::filesystem::remove_all(entry.path());
    if (::chdir(ScratchFolder().c_str()) != 0) std::abort();
    platform::SetCurrentFolder(ScratchFolder());
  }
  ~InEmptyScratchFolder() {
    platform::SetCurrentFolder(savedCurrent_);
    if (::fchdir(start_) != 0) std::abort();
  }
  InEmptyScratchFolder(const InEmptyScratchFolder&) = delete;
  InEmptyScratchFolder& operator=(const InEmptyScratchFolder&) = delete;

private:
  int start_;
  std::string savedCurrent_;
};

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

// A crash, a timeout or running out of memory is written out while the
// conversion is inside the scratch folder: libFuzzer's artifact paths are
// made absolute against the start folder (its default "./" too), so that a
// reproducer lands where it was asked for, not in a scratch folder that is
// left behind. The flag goes first, before any -ignore_remaining_args=1.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<std::string> args;
  static std::vector<char*> pointers;
  const std::string start = std::filesystem::current_path().string() + "/";
  bool artifactsNamed = false;
  for (int i = 0; i < *argc; ++i) {
    std::string arg = (*argv)[i];
    for (const std::string flag : {"-artifact_prefix=", "-exact_artifact_path="}) {
      if (arg.rfind(flag, 0) != 0) continue;
      artifactsNamed = true;
      if (arg.size() == flag.size() || arg[flag.size()] != '/') arg.insert(flag.size(), start);
    }
    args.push_back(arg);
  }
  if (!artifactsNamed && !args.empty()) args.insert(args.begin() + 1, "-artifact_prefix=" + start);
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(args.size());
  *argv = pointers.data();
  return 0;
}
