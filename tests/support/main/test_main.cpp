// Test entry point for the suites without windows.
#include <gtest/gtest.h>

void SetUpTestEnvironment();

int main(int argc, char** argv) {
  SetUpTestEnvironment();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
