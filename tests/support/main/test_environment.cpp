// Environment every test binary starts with, whether run by ctest or by
// hand: where the built programs are, the offscreen platform for Qt, and a
// runtime folder of its own that goes with the process.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Qt makes /tmp/runtime-<user> when XDG_RUNTIME_DIR is unset and leaves it
// behind; two runs of the suite would share it. Removed at exit by the
// process that made it only: a forked child's exit must not take it away.
void UseOwnRuntimeFolder() {
  if (std::getenv("XDG_RUNTIME_DIR") != nullptr) return;
  static std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corvane-runtime-XXXXXX";
  }();
  static const pid_t owner = ::getpid();
  if (::mkdtemp(folder.data()) == nullptr) return;
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    if (::getpid() == owner) std::filesystem::remove_all(folder, ignored);
  });
}

}  // namespace

void SetUpTestEnvironment() {
  setenv("CORVANE_BIN_DIR", CORVANE_TEST_BIN_DIR, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  UseOwnRuntimeFolder();
}
