// Test entry point for suites that drive real widgets. The application is
// made offscreen unless the caller chose a platform (a display under Xvfb).
// A fault the UI framework refuses (an unknown control id, a stale tree
// handle, a row past the end) fails the test that made it.
#include <gtest/gtest.h>

#include "ui/application.h"
#include "ui/misuse.h"

void SetUpTestEnvironment();

int main(int argc, char** argv) {
  SetUpTestEnvironment();
  ui::Application app(argc, argv);
  ui::SetMisuseHandler([](const std::string& what) { ADD_FAILURE() << "UI misuse: " << what; });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
