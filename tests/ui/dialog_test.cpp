// The dialog framework on real widgets: message map, notifications from
// code and from the user, timers, private messages across threads, modal
// ends, owner-data lists and the tree walk.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/dialog.h"
#include "ui/interaction.h"
#include "ui/ui_calls.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

enum : int { kEdit = 10, kCombo = 11, kCheck = 12, kTab = 13, kList = 14, kTree = 15, kRadio1 = 16, kRadio2 = 17 };

DialogTemplate TestTemplate() {
  // In this list the combo is controls[1] and the report list is controls[6]. Tests below change
  // their styles by those positions.
  return DialogTemplate{901, "Framework", 8, 260, 200,
                        {Ctl(kEdit, ControlKind::Edit, "", 5, 5, 100, 12),
                         Ctl(kCombo, ControlKind::Combo, "", 5, 20, 100, 60, kSorted),
                         Ctl(kCheck, ControlKind::CheckBox, "Check", 5, 36, 80, 10),
                         Ctl(kTab, ControlKind::Tab, "", 110, 5, 140, 14),
                         Ctl(kRadio1, ControlKind::Radio, "One", 5, 50, 50, 10, kGroup),
                         Ctl(kRadio2, ControlKind::Radio, "Two", 60, 50, 50, 10),
                         Ctl(kList, ControlKind::ReportList, "", 5, 64, 250, 100, kOwnerData),
                         Ctl(kTree, ControlKind::Tree, "", 110, 20, 140, 40),
                         Ctl(IDOK, ControlKind::DefPushButton, "OK", 60, 180, 50, 14),
                         Ctl(IDCANCEL, ControlKind::PushButton, "Cancel", 150, 180, 50, 14)}};
}

class Recorder : public Dialog {
public:
  Recorder() : Dialog(TestTemplate(), nullptr, "Recorder") {
    // Five codes for each of six controls make 30 handlers. Each logs its (code, id) pair, so any
    // of these notifications lands in events.
    for (int code : {EN_CHANGE, CBN_SELCHANGE, CBN_CLOSEUP, BN_CLICKED, TCN_SELCHANGE})
      for (int id : {kEdit, kCombo, kCheck, kTab, kRadio1, kRadio2})
        On(code, id, [this, code, id] { events.push_back({code, id}); });
  }
  std::vector<std::pair<int, int>> events;
  std::vector<std::pair<int, int>> commands;
  std::vector<int> timers;

protected:
  bool OnCommand(int id, int code) override {
    commands.push_back({id, code});
    // Passing the command on keeps the framework's own handling, so OK and Cancel still end the
    // dialog.
    return Dialog::OnCommand(id, code);
  }
  void OnTimer(int id) override { timers.push_back(id); }
};

TEST(Dialog, ExistsWithoutWindowUntilCreated) {
  Recorder dialog;
  EXPECT_FALSE(dialog.HasWindow());
  EXPECT_FALSE(dialog.Edit(kEdit).IsValid());
  // Without a window no timer can start, so 0 is returned.
  EXPECT_EQ(dialog.SetTimer(1, 100), 0);
  std::vector<std::string> logged;
  SetDialogLogger([&](const std::string& text) { logged.push_back(text); });
  ASSERT_TRUE(dialog.Create());
  // The hook is cleared at once, because it captures a local vector that later dialogs must not
  // reach.
  SetDialogLogger(nullptr);
  EXPECT_EQ(logged, std::vector<std::string>{"Dialog Recorder"});
  EXPECT_TRUE(dialog.Edit(kEdit).IsValid());
  // Create leaves the dialog hidden until ShowWindow is called.
  EXPECT_FALSE(dialog.IsWindowVisible());
  dialog.ShowWindow(true);
  EXPECT_TRUE(dialog.IsWindowVisible());
  dialog.DestroyWindow();
  EXPECT_FALSE(dialog.HasWindow());
}

TEST(Dialog, ChangesFromCodeNotifyOnlyForEditText) {
  Recorder d;
  ASSERT_TRUE(d.Create());
  // Four mixed-case items go into a sorted combo; their order is checked further down.
  d.Combo(kCombo).AddString("beta");
  d.Combo(kCombo).AddString("Alpha");
  d.Combo(kCombo).AddString("gamma");
  d.Combo(kCombo).AddString("BETA2");
  d.Tab(kTab).InsertItem(0, "First");
  d.Tab(kTab).InsertItem(1, "Second");
  // Notifications from the setup are cleared, so only the changes below count.
  d.events.clear();

  d.Combo(kCombo).SetCurSel(2);
  d.Button(kCheck).SetCheck(true);
  d.Tab(kTab).SetCurSel(1);
  // Index 1 of the radio group that starts at kRadio1, that is "Two".
  d.CheckRadio(kRadio1, 1);
  EXPECT_TRUE(d.events.empty());
  EXPECT_EQ(d.GetCheckedRadio(kRadio1), 1);
  EXPECT_TRUE(d.Button(kCheck).GetCheck());
  EXPECT_EQ(d.Tab(kTab).GetCurSel(), 1);

  // Edit text is the exception: set from code it still notifies. It also reaches OnCommand as
  // (kEdit, EN_CHANGE).
  d.SetItemText(kEdit, "from code");
  EXPECT_EQ(d.events, (std::vector<std::pair<int, int>>{{EN_CHANGE, kEdit}}));
  EXPECT_EQ(d.commands.back(), (std::pair<int, int>{kEdit, EN_CHANGE}));
  d.events.clear();

  // The same changes made by the user notify.
  ASSERT_TRUE(user::ChooseItem(d, kCombo, 0));
  ASSERT_TRUE(user::Click(d, kCheck));
  ASSERT_TRUE(user::SelectTab(d, kTab, 0));
  ASSERT_TRUE(user::Click(d, kRadio1));
  EXPECT_EQ(d.events, (std::vector<std::pair<int, int>>{
                          {CBN_SELCHANGE, kCombo}, {CBN_CLOSEUP, kCombo}, {BN_CLICKED, kCheck}, {TCN_SELCHANGE, kTab}, {BN_CLICKED, kRadio1}}));
  EXPECT_FALSE(d.Button(kCheck).GetCheck());
  // Clicking "One" makes index 0 the checked radio.
  EXPECT_EQ(d.GetCheckedRadio(kRadio1), 0);

  // Sorted without regard to case.
  std::vector<std::string> order;
  for (int i = 0; i < d.Combo(kCombo).GetCount(); ++i) order.push_back(d.Combo(kCombo).GetItemText(i));
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "beta", "BETA2", "gamma"}));
  // Exact search also ignores case, so "GAMMA" finds index 3.
  EXPECT_EQ(d.Combo(kCombo).FindStringExact("GAMMA"), 3);

  // A disabled control cannot be used by the user.
  d.Item(kCheck).Enable(false);
  // The click on the disabled control is refused and returns false.
  EXPECT_FALSE(user::Click(d, kCheck));
}

TEST(Dialog, FocusedControlAndPressedLook) {
  Recorder d;
  ASSERT_TRUE(d.Create());
  // The focus is known within the dialog whether or not its window is active.
  d.Item(kCombo).SetFocus();
  EXPECT_EQ(d.GetFocusId(), kCombo);
  d.Item(kEdit).SetFocus();
  EXPECT_EQ(d.GetFocusId(), kEdit);
  d.commands.clear();
  EXPECT_FALSE(d.Button(IDOK).GetState());
  // SetState only changes the pressed look.
  d.Button(IDOK).SetState(true);
  EXPECT_TRUE(d.Button(IDOK).GetState());
  d.Button(IDOK).SetState(false);
  EXPECT_FALSE(d.Button(IDOK).GetState());
  EXPECT_TRUE(d.commands.empty()) << "showing it pressed clicks nothing";
}

TEST(Dialog, EditableComboCloseBoxAndEscape) {
  DialogTemplate t = TestTemplate();
  // Assigning kEditable replaces the combo's kSorted style rather than adding to it.
  t.controls[1].style = kEditable;
  class Closing : public Dialog {
  public:
    explicit Closing(DialogTemplate t) : Dialog(std::move(t)) {}
    int closes = 0, cancels = 0;
    void OnClose() override {
      ++closes;
      Dialog::OnClose();
    }
    void OnCancel() override {
      ++cancels;
      Dialog::OnCancel();
    }
  } d(t);
  testsupport::ScriptedUi script;
  std::string edited;
  d.On(CBN_EDITCHANGE, kCombo, [&] { edited = d.GetItemText(kCombo); });
  // The script runs once the "Framework" dialog is up inside DoModal.
  script.ExpectDialog("Framework", [](Dialog& dialog) {
    ASSERT_TRUE(user::TypeText(dialog, kCombo, "COM7"));
    // The close box leads to one OnClose and one OnCancel, and DoModal returns IDCANCEL.
    ASSERT_TRUE(user::PressCloseBox(dialog));
  });
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(edited, "COM7");
  EXPECT_EQ(d.closes, 1);
  EXPECT_EQ(d.cancels, 1);
  // The same object runs a second modal session. This time Escape reaches OnCancel without
  // OnClose.
  script.ExpectDialog("Framework", [](Dialog& dialog) { ASSERT_TRUE(user::PressEscape(dialog)); });
  EXPECT_EQ(d.DoModal(), IDCANCEL);
  EXPECT_EQ(d.closes, 1);
  EXPECT_EQ(d.cancels, 2);
}

// A window without a system menu offers no close box: nothing the user can
// press there reaches OnClose or the Cancel command.
TEST(Dialog, WithoutSystemMenuThereIsNoCloseBox) {
  class Counting : public Dialog {
  public:
    explicit Counting(DialogTemplate t) : Dialog(std::move(t)) {}
    int closes = 0;
    void OnClose() override {
      ++closes;
      Dialog::OnClose();
    }
  };
  DialogTemplate t = TestTemplate();
  // Turning off the system menu takes away the close box.
  t.systemMenu = false;
  Counting bare(t);
  ASSERT_TRUE(bare.Create());
  bare.ShowWindow(true);
  // The press finds no close box and returns false, and the dialog stays visible.
  EXPECT_FALSE(user::PressCloseBox(bare));
  EXPECT_EQ(bare.closes, 0);
  EXPECT_TRUE(bare.IsWindowVisible());

  Counting usual(TestTemplate());
  ASSERT_TRUE(usual.Create());
  usual.ShowWindow(true);
  EXPECT_TRUE(user::PressCloseBox(usual));
  EXPECT_EQ(usual.closes, 1);
}

TEST(Dialog, RefusedTimerIdIsRetriedWithTheStep) {
  Recorder d;
  ASSERT_TRUE(d.Create());
  // The policy refuses id 1 and grants every other id.
  SetTimerPolicy([](int id) { return id != 1; });
  EXPECT_EQ(d.SetTimer(1, 10), 0);
  // Id 1 is refused, so the next try is 1 + 29 = 30.
  const int id = d.StartTimerFrom(1, 10, 29);
  SetTimerPolicy(nullptr);
  EXPECT_EQ(id, 30);
  // With the policy gone, id 0 is still refused, so the step gives 0 + 29 = 29.
  EXPECT_EQ(d.StartTimerFrom(0, 10, 29), 29);  // id 0 is never granted
  // Both timers must fire while events are pumped.
  EXPECT_TRUE(PumpUntil([&] { return d.timers.size() >= 2; }, 5000));
  // Both kills succeed on running timers, after which 30 is no longer held.
  EXPECT_TRUE(d.KillTimer(30));
  EXPECT_TRUE(d.KillTimer(29));
  EXPECT_FALSE(d.HasTimer(30));
}

TEST(Dialog, MessagesPostedFromAThreadArriveInOrderOnTheUiThread) {
  Recorder d;
  constexpr unsigned kMsg = WM_APP + 7;
  std::vector<int> received;
  std::set<std::thread::id> threads;
  // The handler is added before Create, while the dialog has no window.
  d.OnMessage(kMsg, [&](WParam w, LParam l) {
    received.push_back(static_cast<int>(w));
    threads.insert(std::this_thread::get_id());
    return l;
  });
  // Posting needs no window: the hidden service dialog receives them too.
  std::thread worker([&] {
    // A single worker sends 200 posts, each tagged with its index in WParam.
    for (int i = 0; i < 200; ++i) d.PostMessage(kMsg, static_cast<WParam>(i), 0);
  });
  worker.join();
  // Posted messages run only when this thread pumps; by now the worker has finished posting.
  EXPECT_TRUE(PumpUntil([&] { return received.size() == 200; }, 5000));
  std::vector<int> expected(200);
  for (int i = 0; i < 200; ++i) expected[static_cast<std::size_t>(i)] = i;
  EXPECT_EQ(received, expected);
  // Only the test's own thread ran the handler.
  EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(Dialog, SendFromWorkerReturnsTheHandlersResultAndEndDialogWorksFromAWorker) {
  testsupport::ScriptedUi script;
  Recorder d;
  constexpr unsigned kAsk = WM_USER + 10;
  std::atomic<bool> handled{false};
  d.OnMessage(kAsk, [&](WParam w, LParam l) -> LResult {
    handled = true;
    // For w 4 and l 2 the reply is 4 * 100 + 2 = 402.
    return static_cast<LResult>(w) * 100 + l;
  });
  std::atomic<LResult> reply{0};
  std::thread worker;
  // The worker starts inside the script, once the dialog is modal, so SendMessage has a running
  // loop to answer it.
  script.ExpectDialog("Framework", [&](Dialog& dialog) {
    worker = std::thread([&] {
      reply = dialog.SendMessage(kAsk, 4, 2);  // blocks until the UI thread has handled it
      EXPECT_TRUE(handled.load());
      // Ending the dialog from the worker makes DoModal return 77.
      dialog.EndDialog(77);
    });
  });
  EXPECT_EQ(d.DoModal(), 77);
  // The worker is joined only after DoModal, because it stayed blocked until the modal loop
  // handled its message.
  worker.join();
  EXPECT_EQ(reply.load(), 402);
}

// OnInitDialog starts a worker that is done before the modal loop runs: its
// call is queued before the loop starts, yet the script must still see the
// dialog open, as OnInitDialog left it, before the worker's call closes it.
class QuickWorkerDlg : public Dialog {
public:
  QuickWorkerDlg() : Dialog(TestTemplate(), nullptr, "QuickWorkerDlg") {}
  bool workerCallRan = false;

protected:
  bool OnInitDialog() override {
    SetItemText(kEdit, "working");
    // The promise is local to this call; the wait below keeps it alive until the worker has set
    // it.
    std::promise<void> posted;
    worker_.Start([this, &posted] {
      // Post queues the lambda to run on the UI thread, not in the worker.
      Post([this] {
        workerCallRan = true;
        SetItemText(kEdit, "done");
        EndDialog(IDOK);
      });
      posted.set_value();
    });
    // Because nothing pumps here, the posted call stays queued and the dialog opens showing
    // "working".
    posted.get_future().wait();  // no pumping: the call stays queued
    return true;
  }

private:
  WorkerThread worker_;
};

TEST(Dialog, ScriptSeesTheDialogOpenBeforeAWorkerStartedInInitFinishes) {
  testsupport::ScriptedUi script;
  QuickWorkerDlg d;
  bool seen = false;
  script.ExpectDialog("Framework", [&](Dialog& dialog) {
    seen = true;
    // The script runs before the queued call, so the flag is still false and the text is the one
    // OnInitDialog set.
    EXPECT_FALSE(d.workerCallRan);
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetItemText(kEdit), "working");
  });
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_TRUE(seen);
  EXPECT_TRUE(d.workerCallRan);
}

// An OnInitDialog that pumps events itself: the script still sees the
// dialog only once OnInitDialog has returned and the window is up.
class PumpingInitDlg : public Dialog {
public:
  PumpingInitDlg() : Dialog(TestTemplate(), nullptr, "PumpingInitDlg") {}

protected:
  bool OnInitDialog() override {
    // Events pumped here must not hand the dialog to the script early; the script must still see
    // "ready".
    PumpEvents(20);
    SetItemText(kEdit, "ready");
    return true;
  }
};

TEST(Dialog, ScriptSeesTheDialogAfterAnInitThatPumpsEvents) {
  testsupport::ScriptedUi script;
  PumpingInitDlg d;
  script.ExpectDialog("Framework", [&](Dialog& dialog) {
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetItemText(kEdit), "ready");
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(d.DoModal(), IDOK);
}

// Rows "row:column" made on request, counting what was asked.
class CountingRows : public RowSource {
public:
  // Appends count rows starting at first, each with cells "row:0" and "row:1", and widens the
  // range of rows asked for.
  bool ReadRows(int first, int count, std::vector<RowCells>* rows) override {
    ++calls;
    asked += count;
    lowest = std::min(lowest, first);
    highest = std::max(highest, first + count - 1);
    for (int row = first; row < first + count; ++row)
      rows->push_back({std::to_string(row) + ":0", std::to_string(row) + ":1"});
    return true;
  }
  void Reset() {
    calls = asked = 0;
    // Any real row is below 1 << 30 and above -1, so the first read sets both bounds.
    lowest = 1 << 30;
    highest = -1;
  }
  int calls = 0, asked = 0, lowest = 1 << 30, highest = -1;
};

TEST(Dialog, OwnerDataListReadsOnePageAScreen) {
  Recorder d;
  ASSERT_TRUE(d.Create());
  ReportCtrl list = d.Report(kList);
  list.InsertColumn(0, "Address", ReportCtrl::kAlignLeft, 90);
  list.InsertColumn(1, "Name", ReportCtrl::kAlignLeft, 120);
  CountingRows rows;
  // The list reads rows from the source only when it paints them.
  list.SetRowSource(&rows);
  list.SetItemCount(100000);
  d.ShowWindow(true);
  testsupport::TempFolder temp;
  // Saving the screenshot paints the list, which makes it fetch the visible rows.
  ASSERT_TRUE(d.SaveScreenshot(temp.Path() + "/list.png"));  // paints the list
  const int perPage = list.GetCountPerPage();
  ASSERT_GT(perPage, 3);
  EXPECT_EQ(list.GetItemCount(), 100000);
  EXPECT_EQ(rows.calls, 1) << "one call for the first screen";
  EXPECT_EQ(rows.lowest, 0);
  // The one call asks for at most 64 rows or the page plus two, whichever is larger.
  EXPECT_LE(rows.asked, std::max(64, perPage + 2));

  rows.Reset();
  list.ScrollToTop(60000);
  ASSERT_TRUE(d.SaveScreenshot(temp.Path() + "/list2.png"));
  EXPECT_EQ(list.GetTopIndex(), 60000);
  EXPECT_EQ(rows.calls, 1) << "a jump is one call";
  EXPECT_GE(rows.lowest, 60000);
  // Row 60001 was on the screen just painted, so its text comes without another read.
  EXPECT_EQ(list.GetItemText(60001, 1), "60001:1");
  EXPECT_EQ(rows.calls, 1) << "what is on screen comes from the cache";

  // Scrolling a line at a time asks once a page, not once a line.
  rows.Reset();
  // Moves the top down one row at a time across a full page.
  for (int top = 60001; top < 60001 + perPage; ++top) {
    list.ScrollToTop(top);
    ASSERT_TRUE(d.SaveScreenshot(temp.Path() + "/list3.png"));
  }
  EXPECT_LE(rows.calls, 2);

  // Keyboard search goes to the owner, which answers with the row.
  d.OnNotify(LVN_ODFINDITEM, kList, [](Notify& n) { n.result = std::stoi(n.text); });
  ASSERT_TRUE(user::TypeSearch(d, kList, "1234"));
  // Row 1234 must lie within the visible page after the search.
  EXPECT_EQ(list.GetTopIndex() <= 1234 && 1234 < list.GetTopIndex() + perPage + 1, true);
  // The source is detached here because rows is destroyed before the dialog.
  list.SetRowSource(nullptr);
}

TEST(Dialog, StoredReportRowsSelectionAndHeaderClicks) {
  DialogTemplate t = TestTemplate();
  // Dropping kOwnerData makes the list store its rows itself.
  t.controls[6].style = kNoStyle;
  Dialog d(t);
  ASSERT_TRUE(d.Create());
  ReportCtrl list = d.Report(kList);
  list.InsertColumn(0, "A");
  list.InsertColumn(1, "B", ReportCtrl::kAlignRight);
  for (int i = 0; i < 5; ++i) {
    list.InsertItem(i, "row" + std::to_string(i));
    list.SetItemText(i, 1, std::to_string(i * 10));
    list.SetItemData(i, 1000 + i);
  }
  int clickedColumn = -1, clickedRow = -1;
  d.OnNotify(LVN_COLUMNCLICK, kList, [&](Notify& n) { clickedColumn = n.subItem; });
  d.OnNotify(NM_CLICK, kList, [&](Notify& n) { clickedRow = n.item; });
  EXPECT_EQ(GetFirstSelectedItem(list), -1);
  ASSERT_TRUE(user::ClickColumn(d, kList, 1));
  ASSERT_TRUE(user::ClickRow(d, kList, 3));
  EXPECT_EQ(clickedColumn, 1);
  EXPECT_EQ(clickedRow, 3);
  EXPECT_EQ(GetFirstSelectedItem(list), 3);
  EXPECT_EQ(list.GetSelectionMark(), 3);
  EXPECT_EQ(list.GetItemData(3), 1003);
  // Deleting row 1 moves the later rows up, so "row2" is now at index 1.
  list.DeleteItem(1);
  EXPECT_EQ(list.GetItemText(1, 0), "row2");
  EXPECT_EQ(list.GetColumnAlign(1), ReportCtrl::kAlignRight);
}

TEST(Dialog, TreeWalkExpandAndRightClick) {
  Recorder d;
  ASSERT_TRUE(d.Create());
  TreeCtrl tree = d.Tree(kTree);
  const TreeItem root = tree.InsertItem("System");
  const TreeItem a = tree.InsertItem("Unit A", root);
  const TreeItem c = tree.InsertItem("Unit C", root);
  // Inserting after a puts b between a and c; kFirst then puts "Unit 0" before a.
  const TreeItem b = tree.InsertItem("Unit B", root, a);
  const TreeItem first = tree.InsertItem("Unit 0", root, TreeCtrl::kFirst);
  EXPECT_EQ(tree.GetChild(root), first);
  EXPECT_EQ(tree.GetNextSibling(first), a);
  EXPECT_EQ(tree.GetNextSibling(a), b);
  EXPECT_EQ(tree.GetNextSibling(b), c);
  EXPECT_EQ(tree.GetPrevSibling(c), b);
  EXPECT_EQ(tree.GetParent(b), root);
  EXPECT_EQ(tree.FindChild(root, "Unit C"), c);
  // The count is five: the root and its four children.
  EXPECT_EQ(tree.GetCount(), 5);
  tree.Expand(root, true);
  EXPECT_TRUE(tree.IsExpanded(root));

  TreeItem rightClicked = kNoItem, hilight = kNoItem, selected = kNoItem;
  d.OnNotify(NM_RCLICK, kTree, [&](Notify& n) {
    rightClicked = n.treeItem;
    // This is read inside the handler, because the item carries the drop highlight only during the
    // right-click.
    hilight = tree.GetDropHilight();
  });
  d.OnNotify(TVN_SELCHANGED, kTree, [&](Notify& n) { selected = n.treeItem; });
  tree.Select(a);
  EXPECT_EQ(selected, a);
  ASSERT_TRUE(user::RightClickTreeItem(d, kTree, c));
  EXPECT_EQ(rightClicked, c);
  EXPECT_EQ(hilight, c);
  EXPECT_EQ(tree.GetSelected(), a);  // a right click does not move the selection
  // Once the click is done, the highlight is gone.
  EXPECT_EQ(tree.GetDropHilight(), kNoItem);
  // Deleting the root also removes its children.
  tree.DeleteItem(root);
  EXPECT_EQ(tree.GetCount(), 0);
}

}  // namespace
