#pragma once
// Costly fixtures kept on disk for the other processes of the same test
// program. ctest runs every test in a process of its own, so a fixture made
// "once per program" in memory would still be made once per test. Entries
// are keyed by the running program's path, size and modification time: a
// rebuilt program never reads what an older build made.
#include <functional>
#include <string>

namespace testsupport {

// The bytes `make` gives for `name`, read from the cache when this build of
// the program has made them before. What `make` gives while the running test
// has a failure is never kept, so a broken fixture is made again next time.
// Without CORVANE_BIN_DIR (a test program run by hand elsewhere) nothing is
// cached.
std::string CachedFixture(const std::string& name, const std::function<std::string()>& make);

}  // namespace testsupport
