// Every dialog the program opens tells the debug log, through the logger
// start-up installs: a stamped block for most, a plain line for the two
// shared dialogs that have always written one.
#include <gtest/gtest.h>

#include <regex>

#include "app/corvane_app.h"
#include "devicelink/debug_log.h"
#include "devicelink/debug_log_testing.h"
#include "dialogs/action_choice_dlg.h"
#include "dialogs/move_card_dlg.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"
#include "ui/dialog.h"

namespace {

TEST(DialogLogging, TheProgramsLoggerStampsEveryDialogAndWritesTheTwoPlainLines) {
  testsupport::TempFolder temp;
  devicelink::LogSetPaths(temp.Path() + "/corvane_debug.txt", temp.Path() + "/corvane_debug_prev.txt");
  devicelink::LogStart();
  app::InstallDialogStamps();
  {
    dialogs::ActionChoiceDlg choice;
    ASSERT_TRUE(choice.Create());
    dialogs::RadioDlg radio;
    ASSERT_TRUE(radio.Create());
  }
  ui::SetDialogLogger(nullptr);
  devicelink::LogStop();
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(temp.Path() + "/corvane_debug.txt", log));
  // The stamped block: "\r\n[[[<tag> h:mm:ss d/mm/yy]]]\r\n".
  const std::regex stamp("\r\n\\[\\[\\[Dialog ActionChoiceDlg \\d+:\\d\\d:\\d\\d \\d+/\\d\\d/\\d\\d\\]\\]\\]\r\n");
  EXPECT_TRUE(std::regex_search(log, stamp)) << log;
  const std::size_t plain = log.find("Dialog RadioDlg");
  ASSERT_NE(plain, std::string::npos) << log;
  EXPECT_EQ(log.find("[[[Dialog RadioDlg"), std::string::npos) << log;
  devicelink::DebugResetForTests();
}

}  // namespace
