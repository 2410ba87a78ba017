#include "devicelink/debug_log.h"

#include <gtest/gtest.h>

#include "devicelink/debug_log_testing.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace devicelink;

TEST(DebugLogSmoke, TextReachesTheFileByStop) {
  testsupport::TempFolder dir;
  platform::Profile profile(dir.File("corvane.ini"));
  platform::SetAppProfile(&profile);
  LogSetPaths(dir.File("corvane_debug.txt"), dir.File("corvane_debug_prev.txt"));
  LogStart();
  ASSERT_TRUE(LogIsOpen());
  LogText("one %s\n");
  LogStamp("Exiting Corvane");
  LogStop();
  std::string text = testsupport::ReadFileText(dir.File("corvane_debug.txt"));
  EXPECT_EQ(text.rfind("one %s\n\r\n[[[Exiting Corvane ", 0), 0u) << text;
  DebugResetForTests();
  platform::SetAppProfile(nullptr);
}

}  // namespace
