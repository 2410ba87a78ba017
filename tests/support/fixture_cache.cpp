#include "tests/support/fixture_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/files.h"

namespace testsupport {
namespace {

// FNV-1a: a stable name for the program's identity, not a security measure.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  return hash;
}

// "" when the running program cannot be identified.
std::string ProgramIdentity() {
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  struct stat info {};
  if (error || stat(exe.c_str(), &info) != 0) return "";
  return exe.string() + "|" + std::to_string(info.st_size) + "|" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec);
}

std::string CacheFile(const std::string& name) {
  const char* binDir = std::getenv("CORVANE_BIN_DIR");
  const std::string identity = ProgramIdentity();
  if (binDir == nullptr || *binDir == '\0' || identity.empty()) return "";
  const std::filesystem::path folder = std::filesystem::path(binDir).parent_path() / "fixture_cache";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return "";
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(Fnv1a(identity)));
  return (folder / (name + "-" + key)).string();
}

}  // namespace

std::string CachedFixture(const std::string& name, const std::function<std::string()>& make) {
  const std::string file = CacheFile(name);
  std::string bytes;
  if (!file.empty() && platform::ReadWholeFile(file, bytes)) return bytes;
  bytes = make();
  // Two processes may make the same entry at once; each writes a whole file
  // and renames it into place, so a reader sees one of them complete.
  if (!file.empty() && !::testing::Test::HasFailure()) platform::WriteFileAtomic(file, bytes);
  return bytes;
}

}  // namespace testsupport
