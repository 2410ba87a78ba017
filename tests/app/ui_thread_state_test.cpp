// State that only the UI thread may touch stops a debug build at once when
// a worker touches it.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "app/identification.h"
#include "app/shell_state.h"
#include "platform/thread_owner.h"
#include "sysdef/state/automation.h"

namespace {

TEST(UiThreadStateDeathTest, AWorkerTouchingUiStateStopsTheProgram) {
  if (!platform::ThreadChecksEnabled()) GTEST_SKIP() << "a release build checks no owners";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* what;
    std::function<void()> touch;
  } cases[] = {
      {"app::Shell\\(\\)", [] { app::Shell().firstRunHint = true; }},
      {"the identity of the connected unit", [] { app::UnitInfo().unitEsn = "x"; }},
      {"sysdef::Automation\\(\\)", [] { sysdef::Automation().step = 1; }},
  };
  for (const Case& c : cases) {
    // On the UI thread nothing happens.
    c.touch();
    EXPECT_DEATH(std::thread(c.touch).join(), std::string(c.what) + " touched from a thread other than the UI thread")
        << c.what;
  }
}

}  // namespace
