/*
 * Creates a uniquely named temporary folder with mkdtemp and removes it, contents included, on
 * destruction; also reads a whole file into a string.
 */
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace testsupport {

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the trailing six X characters.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/corvane-test-XXXXXX";
  // If mkdtemp fails, path_ stays empty and the destructor does nothing.
  if (char* made = ::mkdtemp(pattern.data())) path_ = made;
}

TempFolder::~TempFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests may leave read-only files or folders behind.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
  // Errors are collected in ignored and never reported.
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileText(const std::string& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

}  // namespace testsupport
