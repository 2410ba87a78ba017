// The choice dialog and the two progress boxes on real widgets.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "dialogs/action_choice_dlg.h"
#include "dialogs/job_progress_dlg.h"
#include "dialogs/progress_box.h"
#include "dialogs/saving_dlg.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/interaction.h"
#include "ui/user_input.h"

namespace {

using namespace dialogs;

// A line feed adds a line only when text follows it, so the trailing one in "one\ntwo\n" adds
// nothing and each "\r\n" counts once. An empty text still takes one line.
TEST(ActionChoiceLayout, LinesCountOnlyLineFeedsFollowedByText) {
  EXPECT_EQ(SituationLines(""), 1);
  EXPECT_EQ(SituationLines("one"), 1);
  EXPECT_EQ(SituationLines("one\ntwo\n"), 2);
  EXPECT_EQ(SituationLines("a\r\nb\r\nc\r\nd"), 4);
}

// The choice rows are 20 pixels apart, so every shift these layout tests expect is a multiple of
// that step or a share of the 120-pixel situation box.
ChoiceLayout TemplateLayout() {
  ChoiceLayout l;
  l.situationGroup = {10, 10, 310, 130};  // 300 x 120
  l.situationText = {20, 25, 300, 120};
  l.actionsGroup = {10, 140, 310, 360};
  // Row i spans 160+20i to 176+20i, so the eighth row ends at 316, inside the actions group that
  // ends at 360.
  for (int i = 0; i < 8; ++i) l.choices[static_cast<std::size_t>(i)] = {20, 160 + 20 * i, 300, 176 + 20 * i};
  // OK centred; the hidden Cancel one button distance to its left.
  l.ok = {120, 370, 200, 394};
  l.cancel = {70, 370, 150, 394};
  l.dialogWidth = 320;
  l.dialogHeight = 404;
  return l;
}

// With three of the eight choices, the five unused 20-pixel rows are dropped. The actions group's
// bottom, OK and the window each move up 100, while the group's top and the four-line situation
// box stay put.
TEST(ActionChoiceLayout, ThreeChoicesAndFourLinesShrinkByFiveRows) {
  const ChoiceLayout in = TemplateLayout();
  const ChoiceLayout out = LayOutChoices(in, 4, 100, 3, false);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out.choiceVisible[static_cast<std::size_t>(i)], i < 3) << i;
  EXPECT_EQ(out.dialogHeight, in.dialogHeight - 5 * 20);
  EXPECT_EQ(out.ok.top, in.ok.top - 100);
  EXPECT_EQ(out.ok.left, in.ok.left);  // no Cancel, no widening: OK stays centred
  EXPECT_EQ(out.actionsGroup.bottom, in.actionsGroup.bottom - 100);
  EXPECT_EQ(out.actionsGroup.top, in.actionsGroup.top);
  EXPECT_EQ(out.situationGroup.Height(), in.situationGroup.Height());
}

// At seven lines the 120-pixel situation box grows by half, to 180, and everything below it moves
// down the extra 60. All eight choices stay visible.
TEST(ActionChoiceLayout, SevenLinesGrowTheSituationByHalfItsHeight) {
  const ChoiceLayout in = TemplateLayout();
  const ChoiceLayout out = LayOutChoices(in, 7, 100, 8, false);
  EXPECT_EQ(out.situationGroup.Height(), in.situationGroup.Height() * 3 / 2);
  EXPECT_EQ(out.situationText.bottom, in.situationText.bottom + 60);
  EXPECT_EQ(out.choices[0].top, in.choices[0].top + 60);
  EXPECT_EQ(out.ok.top, in.ok.top + 60);
  EXPECT_EQ(out.dialogHeight, in.dialogHeight + 60);
  EXPECT_TRUE(out.choiceVisible[7]);
}

// A width of 150 widens the 300-pixel situation box to 450, so the window, box and choices each
// gain 150. The buttons move by half that, 75, to stay centred, and OK moves a further 50 to clear
// Cancel. Cancel now ends at 225 and OK starts at 245. Their joint middle, (145+325)/2 = 235, is
// half the 470-pixel window.
TEST(ActionChoiceLayout, WidthPercentWidensAndCentresTheButtonsSideBySide) {
  const ChoiceLayout in = TemplateLayout();
  const ChoiceLayout out = LayOutChoices(in, 1, 150, 8, true);
  EXPECT_EQ(out.dialogWidth, in.dialogWidth + 150);  // half a box wider
  EXPECT_EQ(out.situationGroup.Width(), 450);
  EXPECT_EQ(out.choices[0].Width(), in.choices[0].Width() + 150);
  EXPECT_EQ(out.cancel.left, in.cancel.left + 75);
  EXPECT_EQ(out.ok.left, in.ok.left + 75 + 50);
  EXPECT_LE(out.cancel.right, out.ok.left);  // side by side, not overlapping
  const int middle = out.dialogWidth / 2;
  EXPECT_NEAR((out.cancel.left + out.ok.right) / 2, middle, 2);
}

TEST(ActionChoiceDlg, AddAndRemoveChoices) {
  ActionChoiceDlg dlg;
  EXPECT_EQ(dlg.AddChoice("first", 10), 0);
  EXPECT_EQ(dlg.AddChoice("second", 20), 1);
  // An insertion index places the choice there and shifts later ones down, and each text keeps its
  // value as it moves.
  EXPECT_EQ(dlg.AddChoice("new first", 5, 0), 0);
  EXPECT_EQ(dlg.choiceTexts[1], "first");
  EXPECT_EQ(dlg.choiceValues[1], 10);
  EXPECT_EQ(dlg.choiceValues[2], 20);
  // Null and empty texts add nothing and get distinct codes, -2 and -3.
  EXPECT_EQ(dlg.AddChoice(nullptr), -2);
  EXPECT_EQ(dlg.AddChoice(""), -3);
  // An index past the end appends, so 99 lands at position 3.
  EXPECT_EQ(dlg.AddChoice("appended", 1, 99), 3);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(dlg.AddChoice("more"), i);
  // Eight is the limit: a ninth choice gets -1 and the count stays at 8.
  EXPECT_EQ(dlg.AddChoice("ninth"), -1);
  EXPECT_EQ(dlg.choiceCount, 8);
  // Index 8 is one past the last of eight choices, so removing it fails. Removing 0 shifts "first"
  // back to the top.
  EXPECT_EQ(dlg.RemoveChoice(8), -1);
  EXPECT_EQ(dlg.RemoveChoice(0), 0);
  EXPECT_EQ(dlg.choiceTexts[0], "first");
  EXPECT_EQ(dlg.choiceCount, 7);
}

TEST(ActionChoiceDlg, ThreeChoicesHideFiveButtonsAndShrinkTheWindow) {
  ActionChoiceDlg full;
  for (int i = 0; i < 8; ++i) full.AddChoice("choice");
  ASSERT_TRUE(full.Create());
  const int fullHeight = full.GetClientRect().Height();
  // The row step is measured on the live buttons, so the checks below hold whatever pixel sizes
  // the template uses.
  const int rowStep = full.Item(kChoiceButtonIds[1]).GetRect().top - full.Item(kChoiceButtonIds[0]).GetRect().top;
  const int fullOkTop = full.Item(ui::IDOK).GetRect().top;

  ActionChoiceDlg dlg;
  dlg.situationText = "line 1\nline 2\nline 3\nline 4";
  dlg.AddChoice("Retry the connection");
  dlg.AddChoice("Work offline");
  dlg.AddChoice("Exit");
  ASSERT_TRUE(dlg.Create());
  // Only the first three buttons show, carrying the three texts in order.
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(dlg.Item(kChoiceButtonIds[i]).IsVisible(), i < 3) << i;
  EXPECT_EQ(dlg.GetItemText(kChoiceButtonIds[2]), "Exit");
  // Four lines do not grow the situation box, so the only height lost is the five hidden rows.
  EXPECT_EQ(dlg.GetClientRect().Height(), fullHeight - 5 * rowStep);
  EXPECT_EQ(dlg.Item(ui::IDOK).GetRect().top, fullOkTop - 5 * rowStep);
  testsupport::CheckReadableScreenshot(dlg, "ActionChoiceDlg");
}

// The situation is one sentence longer than the box is wide: it wraps onto
// further lines instead of running out of sight behind a scroll bar.
TEST(ActionChoiceDlg, ALongSituationWrapsAtWords) {
  ActionChoiceDlg dlg;
  dlg.situationText = "Tavix Host has no capture. You cannot use the radio system without a capture in the host.";
  dlg.AddChoice("Open the editor");
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(true);
  // Two or more lines show that the sentence wrapped. An empty ClippedControls shows that no
  // control was cut off by the wrapped text.
  EXPECT_GE(dlg.Edit(kChoiceSituationText).GetLineCount(), 2);
  EXPECT_TRUE(dlg.ClippedControls().empty());
  testsupport::CheckReadableScreenshot(dlg, "ActionChoiceDlg_Wrapped");
}

TEST(ActionChoiceDlg, OkWaitsForAChoiceAndCancelLeavesMinusOne) {
  testsupport::ScriptedUi script;
  ActionChoiceDlg dlg;
  dlg.situationText = "The unit does not answer.";
  dlg.AddChoice("Try again", 7);
  dlg.AddChoice("Give up", 9);
  // OK starts disabled while nothing is chosen, so clicking it fails. Picking the second radio
  // enables it.
  script.ExpectDialog("What Action", [](ui::Dialog& d) {
    EXPECT_FALSE(d.Item(ui::IDOK).IsEnabled());
    EXPECT_TRUE(d.Item(ui::IDCANCEL).IsVisible());
    EXPECT_FALSE(ui::user::Click(d, ui::IDOK));
    ASSERT_TRUE(ui::user::Click(d, kChoiceButtonIds[1]));
    EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());
    ASSERT_TRUE(ui::user::Click(d, ui::IDOK));
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  // resultValue carries the chosen choice's value, 9, not its index 1.
  EXPECT_EQ(dlg.resultValue, 9);

  ActionChoiceDlg cancelled;
  cancelled.AddChoice("Only", 3);
  // A default value equal to a choice's value preselects that radio, so OK is enabled at once.
  cancelled.defaultValue = 3;
  script.ExpectDialog("What Action", [](ui::Dialog& d) {
    EXPECT_TRUE(d.Item(ui::IDOK).IsEnabled());  // preselected by the default value
    EXPECT_EQ(d.GetCheckedRadio(kChoiceButtonIds[0]), 0);
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(cancelled.DoModal(), ui::IDCANCEL);
  // Cancel leaves resultValue at -1 even though a default choice was preselected.
  EXPECT_EQ(cancelled.resultValue, -1);
}

TEST(BusyDlg, StartAndSteps) {
  BusyDlg busy;
  ASSERT_TRUE(busy.Create());
  busy.ShowWindow(true);
  // Start sets the caption, the message and the bar's upper limit, here 4.
  busy.Start("Reading", "Reading the unit's configuration. Please wait.", 4);
  EXPECT_EQ(busy.GetCaption(), "Reading");
  EXPECT_EQ(busy.Progress(kBusyProgress).GetUpper(), 4);
  // Step returns the running count, and that count is also the bar's position.
  EXPECT_EQ(busy.Step(), 1);
  EXPECT_EQ(busy.Step(), 2);
  EXPECT_EQ(busy.Progress(kBusyProgress).GetPos(), 2);
  testsupport::CheckReadableScreenshot(busy, "BusyDlg");
  // Starting again resets both the count and the bar to 0.
  busy.Start("Again", "Restarted", 10);
  EXPECT_EQ(busy.Steps(), 0);
  EXPECT_EQ(busy.Progress(kBusyProgress).GetPos(), 0);
}

TEST(SavingDlg, WorkerStepsTenTimesAndSetsTexts) {
  testsupport::ScriptedUi script;
  SavingDlg dlg;
  dlg.stepRange = 10;
  // This private message lets the worker ask the box to close. The handler records the box's state
  // before ending it, because these values are checked after DoModal has returned and the window
  // is gone.
  constexpr unsigned kDone = ui::WM_APP + 1;
  int position = -1;
  std::string status, caption;
  bool cancelEnabled = true;
  dlg.OnMessage(kDone, [&](ui::WParam, ui::LParam) -> ui::LResult {
    position = dlg.Progress(kSavingProgress).GetPos();
    status = dlg.GetItemText(kSavingStatus);
    caption = dlg.GetCaption();
    cancelEnabled = dlg.Item(kSavingCancel).IsEnabled();
    dlg.EndDialog(ui::IDOK);
    return 0;
  });
  dlg.canCancel = true;
  // The worker starts as the box opens; were it to end the box before the
  // box had been seen open, the script's look at it would never come.
  std::atomic<bool> seen{false};
  dlg.worker = [&seen](SavingDlg& d) {
    // The 60-second deadline keeps the worker from waiting forever if the script never sees the
    // box.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!seen && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Ten steps against a stepRange of 10 fill the bar, so the handler reads position 10.
    for (int i = 0; i < 10; ++i) d.StepProgress();
    {
      // The texts are the worker's own and go before the box shows them.
      std::string text = "Writing files", title = "Exporting";
      d.SetTexts(text, title);
    }
    // Cancel is disabled from the worker's side, and the handler must see it disabled.
    d.EnableCancel(false);
    d.PostMessage(kDone);
  };
  script.ExpectDialog("Saving", [&seen](ui::Dialog& d) {
    testsupport::CheckReadableScreenshot(d, "SavingDlg");
    seen = true;
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(position, 10);
  EXPECT_EQ(status, "Writing files");
  EXPECT_EQ(caption, "Exporting");
  EXPECT_FALSE(cancelEnabled);
  // started is false again once DoModal has returned.
  EXPECT_FALSE(dlg.started);
}

TEST(SavingDlg, CancelWithYesSetsTheFlagTheWorkerPolls) {
  testsupport::ScriptedUi script;
  SavingDlg dlg;
  dlg.canCancel = true;
  std::atomic<bool> sawCancel{false};
  dlg.worker = [&](SavingDlg& d) {
    // The worker polls cancelRequested every millisecond for up to five seconds, then ends the box
    // itself with IDCANCEL.
    for (int i = 0; i < 5000 && !d.cancelRequested; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The flag is read before EndDialog, because closing the window clears it.
    sawCancel = d.cancelRequested.load();
    d.EndDialog(ui::IDCANCEL);
  };
  script.ExpectDialog("Saving", [](ui::Dialog& d) { ASSERT_TRUE(ui::user::Click(d, kSavingCancel)); });
  // Answering Yes to the confirmation is what sets cancelRequested; the click alone does not.
  script.ExpectBox("Cancel Operation", ui::IDYES);
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_TRUE(sawCancel);
  EXPECT_FALSE(dlg.cancelRequested);  // cleared with the window
}

TEST(SavingDlg, CancelWhenNotCancellableSaysSoAndDisablesTheButton) {
  testsupport::ScriptedUi script;
  SavingDlg dlg;
  dlg.canCancel = true;
  std::atomic<bool> pastCancellablePart{false};
  dlg.worker = [&](SavingDlg& d) {
    d.canCancel = false;  // the rest cannot be undone
    pastCancellablePart = true;
  };
  bool buttonEnabled = true, flag = true;
  script.ExpectDialog("Saving", [&](ui::Dialog& d) {
    // PumpUntil keeps the dialog's messages flowing for up to 5000 ms while waiting for the worker
    // to clear canCancel, so the click below meets the non-cancellable state.
    ASSERT_TRUE(ui::PumpUntil([&] { return pastCancellablePart.load(); }, 5000));
    // Even past the cancellable part, the user is first asked to confirm and only then told the
    // operation is already completed.
    ASSERT_TRUE(ui::user::Click(d, kSavingCancel));
    buttonEnabled = d.Item(kSavingCancel).IsEnabled();
    flag = static_cast<SavingDlg&>(d).cancelRequested;
    d.EndDialog(ui::IDOK);
  });
  script.ExpectBox("Cancel Operation", ui::IDYES);
  script.ExpectBox("The operation is already completed.", ui::IDOK);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_FALSE(buttonEnabled);
  EXPECT_FALSE(flag);
  const auto boxes = script.Transcript();
  // The transcript is searched rather than indexed: some recorded box must contain "[Not
  // Canceled]".
  EXPECT_NE(std::find_if(boxes.begin(), boxes.end(), [](const std::string& s) { return s.find("[Not Canceled]") != std::string::npos; }), boxes.end());
}

TEST(SavingDlg, NoAnswerKeepsRunning) {
  testsupport::ScriptedUi script;
  SavingDlg dlg;
  dlg.canCancel = true;
  bool flag = true, enabled = false;
  script.ExpectDialog("Saving", [&](ui::Dialog& d) {
    ui::user::Click(d, kSavingCancel);
    flag = static_cast<SavingDlg&>(d).cancelRequested;
    enabled = d.Item(kSavingCancel).IsEnabled();
    d.EndDialog(ui::IDOK);
  });
  // Answering No to the confirmation leaves the flag unset and Cancel still enabled.
  script.ExpectBox("Cancel Operation", ui::IDNO);
  dlg.DoModal();
  EXPECT_FALSE(flag);
  EXPECT_TRUE(enabled);
}

// The job's window goes only when its job ends it: the caption bar offers
// no close box.
TEST(JobProgressDlg, HasNoCloseBox) {
  JobProgressDlg dlg;
  dlg.title = "Saving System to database";
  ASSERT_TRUE(dlg.Create());
  dlg.ShowWindow(true);
  // Pressing the close box fails because there is none, and the window stays visible.
  EXPECT_FALSE(ui::user::PressCloseBox(dlg));
  EXPECT_TRUE(dlg.IsWindowVisible());
}

}  // namespace
