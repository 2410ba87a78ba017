// Every dialog the program opens tells the debug log, through the logger
// start-up installs: a stamped block for most, a plain line for the two
// shared dialogs that have always written one.
#include <gtest/gtest.h>

#include <cstdio>

#include "app/corvane_app.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/debug/debug_log_testing.h"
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
  const std::string head = "\r\n[[[Dialog ActionChoiceDlg ";
  const std::size_t at = log.find(head);
  ASSERT_NE(at, std::string::npos) << log;
  int hour = 0, minute = 0, second = 0, day = 0, month = 0, year = 0, used = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at + head.size(), "%d:%2d:%2d %d/%2d/%2d]]]%n", &hour, &minute, &second, &day,
                        &month, &year, &used),
            6)
      << log;
  EXPECT_EQ(log.compare(at + head.size() + used, 2, "\r\n"), 0) << log;
  const std::size_t plain = log.find("Dialog RadioDlg");
  ASSERT_NE(plain, std::string::npos) << log;
  EXPECT_EQ(log.find("[[[Dialog RadioDlg"), std::string::npos) << log;
  devicelink::DebugResetForTests();
}

}  // namespace
