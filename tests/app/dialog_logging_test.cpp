// Every dialog the program opens stamps the debug log.
#include <gtest/gtest.h>

#include "app/dialog_logging.h"
#include "devicelink/debug_log.h"
#include "devicelink/debug_log_testing.h"
#include "dialogs/move_card_dlg.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

using dialogs::RadioDlg;
using app::InstallDialogLogging;

TEST(DialogLogging, EveryDialogStampsTheDebugLogWhenItOpens) {
  testsupport::TempFolder temp;
  devicelink::LogSetPaths(temp.Path() + "/corvane_debug.txt", temp.Path() + "/corvane_debug_prev.txt");
  devicelink::LogStart();
  InstallDialogLogging();
  {
    RadioDlg dlg;
    ASSERT_TRUE(dlg.Create());
  }
  ui::SetDialogLogger(nullptr);
  devicelink::LogStop();
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(temp.Path() + "/corvane_debug.txt", log));
  EXPECT_NE(log.find("Dialog RadioDlg"), std::string::npos) << log;
  devicelink::DebugResetForTests();
}

}  // namespace
