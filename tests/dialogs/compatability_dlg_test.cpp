// The map files' compatibility alert on real widgets.
#include <gtest/gtest.h>

#include "dialogs/compatability_dlg.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using namespace dialogs;

// Each entry must end in ", ". Text after the last separator, or a text with no separator at all,
// yields no entry.
TEST(CompatabilityAlert, EveryTextIsCutAtItsSeparatorsAndTheTailIsNoEntry) {
  EXPECT_EQ(SplitAlertEntries("Net 3, Unit 0000000000000E05, "),
            (std::vector<std::string>{"Net 3", "Unit 0000000000000E05"}));
  EXPECT_EQ(SplitAlertEntries("Net 3, tail"), (std::vector<std::string>{"Net 3"}));
  EXPECT_TRUE(SplitAlertEntries("").empty());
  EXPECT_TRUE(SplitAlertEntries("no separator").empty());
}

TEST(CompatabilityAlert, ListsTheFourTextsAndOffersTheCompleteLoadOnlyInAdvancedMode) {
  testsupport::ScriptedUi script;
  for (bool advanced : {false, true}) {
    CCompatabilityDlg alert;
    // Two entries here; the list shows them sorted, so "Net 3" comes before the unit.
    alert.fileOnly = "Unit 0000000000000E05, Net 3, ";
    alert.capturedOnly = "Unit 0000000000000B02, ";
    // An empty text leaves its list empty.
    alert.fileMapped = "";
    alert.capturedMapped = "Unit 0000000000000A01 Card 0 IO 2, ";
    alert.warning = "Warning!\n\nSelected file is not 100% compatible with existing Captured system!\n";
    // The load-complete button shows only when it is offered. Hidden, a click on it fails and the
    // script cancels instead.
    alert.offerLoadComplete = advanced;
    script.ExpectDialog("Compatability Alert", [&](ui::Dialog& d) {
      ui::ListBoxCtrl fileOnly = d.ListBox(kCompatFileOnly);
      ASSERT_EQ(fileOnly.GetCount(), 2);
      EXPECT_EQ(fileOnly.GetItemText(0), "Net 3");  // sorted
      EXPECT_EQ(d.ListBox(kCompatCapturedOnly).GetCount(), 1);
      EXPECT_EQ(d.ListBox(kCompatFileMapped).GetCount(), 0);
      EXPECT_EQ(d.ListBox(kCompatCapturedMapped).GetItemText(0), "Unit 0000000000000A01 Card 0 IO 2");
      EXPECT_NE(d.GetItemText(kCompatWarning).find("not 100% compatible"), std::string::npos);
      EXPECT_EQ(d.Item(kCompatLoadComplete).IsVisible(), advanced);
      if (advanced) {
        EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "compatability_alert").empty());
        ASSERT_TRUE(ui::user::Click(d, kCompatLoadComplete));
      } else {
        EXPECT_FALSE(ui::user::Click(d, kCompatLoadComplete));
        ASSERT_TRUE(ui::user::Click(d, ui::IDCANCEL));
      }
    });
    // Clicking load-complete closes the box with kCompatLoadCompleteResult rather than OK.
    EXPECT_EQ(alert.DoModal(), advanced ? kCompatLoadCompleteResult : ui::IDCANCEL);
  }
}

// The lists only show what differs; Enter is "&Yes", the close box "&No",
// and opening stamps the debug log with the dialog's name.
TEST(CompatabilityAlert, ListsTakeNoChoiceEnterIsYesAndTheCloseBoxIsNo) {
  testsupport::ScriptedUi script;
  std::vector<std::string> logged;
  // Opening the dialog writes "Dialog CCompatabilityDlg" through this logger, once per opening.
  // The logger is reset at the end so that it no longer refers to the local vector.
  ui::SetDialogLogger([&](const std::string& text) { logged.push_back(text); });
  for (const bool enter : {true, false}) {
    CCompatabilityDlg alert;
    alert.capturedMapped = "Unit 0000000000000A01 Card 0 IO 2, Unit 0000000000000A01 Card 0 IO 1, ";
    script.ExpectDialog("Compatability Alert", [&](ui::Dialog& d) {
      ui::ListBoxCtrl freed = d.ListBox(kCompatCapturedMapped);
      ASSERT_EQ(freed.GetCount(), 2);
      EXPECT_EQ(freed.GetItemText(0), "Unit 0000000000000A01 Card 0 IO 1");
      // Choosing a row fails and the selection stays -1, because the lists only show entries.
      EXPECT_FALSE(ui::user::ChooseItem(d, kCompatCapturedMapped, 1));
      EXPECT_EQ(freed.GetCurSel(), -1);
      if (enter) {
        // Enter closes the box with IDOK, while the close box gives IDCANCEL.
        ASSERT_TRUE(ui::user::PressKey(d, 0, ui::VK_RETURN));
      } else {
        ASSERT_TRUE(ui::user::PressCloseBox(d));
      }
    });
    EXPECT_EQ(alert.DoModal(), enter ? ui::IDOK : ui::IDCANCEL);
  }
  ui::SetDialogLogger(nullptr);
  EXPECT_EQ(logged, (std::vector<std::string>{"Dialog CCompatabilityDlg", "Dialog CCompatabilityDlg"}));
}

}  // namespace
