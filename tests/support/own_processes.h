#pragma once
// Which processes run a given program file: for tests that check that no
// relay or programmer of theirs is left running.
#include <string>
#include <vector>

namespace testsupport {

// Ids of the running processes whose executable is `path` (links resolved).
std::vector<int> ProcessesRunning(const std::string& path);
// Ids of the running processes whose executable lies in `folder`.
std::vector<int> ProcessesRunningFrom(const std::string& folder);

}  // namespace testsupport
