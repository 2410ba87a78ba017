// Environment every test binary starts with, whether run by ctest or by
// hand: where the built programs are, and the offscreen platform for Qt.
#include <cstdlib>

void SetUpTestEnvironment() {
  setenv("CORVANE_BIN_DIR", CORVANE_TEST_BIN_DIR, 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
