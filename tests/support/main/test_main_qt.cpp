// Test entry point for suites that drive real widgets. The application is
// made offscreen unless the caller chose a platform (a display under Xvfb).
#include <cstdlib>

#include <QApplication>
#include <gtest/gtest.h>

void SetUpTestEnvironment();

int main(int argc, char** argv) {
  SetUpTestEnvironment();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
