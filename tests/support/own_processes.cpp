/*
 * Finds processes by the executable they run. Scan() walks the numeric entries of /proc, reads
 * each one's exe link and keeps the ids the given predicate accepts. Both public functions compare
 * against a canonical form of the path they are given.
 */
#include "tests/support/own_processes.h"

#include <cctype>
#include <filesystem>

namespace testsupport {

namespace {

template <typename Match>
std::vector<int> Scan(Match match) {
  std::vector<int> ids;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::isdigit(static_cast<unsigned char>(name[0]))) continue;
    std::error_code linkError;
    std::string exe = std::filesystem::read_symlink(entry.path() / "exe", linkError).string();
    // A link that cannot be read, such as another user's process or one that ended during the
    // scan, skips that entry.
    if (linkError) continue;
    // A deleted file still running reads "path (deleted)".
    const std::string deleted = " (deleted)";
    // With the suffix stripped, a program replaced on disk while running still matches its path.
    if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
      exe.resize(exe.size() - deleted.size());
    if (match(exe)) ids.push_back(std::stoi(name));
  }
  return ids;
}

std::string Canonical(const std::string& path) {
  std::error_code ec;
  const auto c = std::filesystem::weakly_canonical(path, ec);
  // If canonicalisation fails, the path is used as given.
  return ec ? path : c.string();
}

}  // namespace

std::vector<int> ProcessesRunning(const std::string& path) {
  const std::string wanted = Canonical(path);
  return Scan([&](const std::string& exe) { return exe == wanted; });
}

std::vector<int> ProcessesRunningFrom(const std::string& folder) {
  // The trailing slash stops a folder such as bin from matching a sibling such as bin2.
  const std::string prefix = Canonical(folder) + "/";
  return Scan([&](const std::string& exe) { return exe.compare(0, prefix.size(), prefix) == 0; });
}

}  // namespace testsupport
