// The safety nets of the framework: control ids the template lacks or
// holds twice, fields bound through one table, typed calls from workers
// that outlive their dialog, worker threads joined while the UI goes on,
// and the message of a program started without a display.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/ui/scripted_ui.h"
#include "ui/application.h"
#include "ui/dialog.h"
#include "ui/interaction.h"
#include "ui/queued_calls.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

enum : int { kName = 50, kCount = 51, kFloat = 52, kModeA = 53, kModeB = 54, kPort = 55 };

DialogTemplate FormTemplate() {
  return DialogTemplate{940, "Unit Form", 8, 200, 110,
                        {Ctl(-1, ControlKind::Static, "Name:", 5, 7, 40, 10),
                         Ctl(kName, ControlKind::Edit, "", 50, 5, 100, 12),
                         Ctl(-1, ControlKind::Static, "Count:", 5, 22, 40, 10),
                         Ctl(kCount, ControlKind::Edit, "", 50, 20, 40, 12),
                         Ctl(kFloat, ControlKind::CheckBox, "Floating point", 5, 37, 100, 10),
                         Ctl(kModeA, ControlKind::Radio, "Direct", 5, 52, 60, 10, kGroup),
                         Ctl(kModeB, ControlKind::Radio, "Modem", 70, 52, 60, 10),
                         Ctl(kPort, ControlKind::Combo, "", 5, 67, 80, 60),
                         Ctl(IDOK, ControlKind::DefPushButton, "OK", 40, 90, 50, 14),
                         Ctl(IDCANCEL, ControlKind::PushButton, "Cancel", 110, 90, 50, 14)}};
}

class FormDlg : public Dialog {
public:
  FormDlg() : Dialog(FormTemplate(), nullptr, "FormDlg") {
    BindText(kName, &name);
    BindInt(kCount, &count, 1, 254);
    BindCheck(kFloat, &floating);
    BindRadio(kModeA, &mode);
    BindIndex(kPort, &port);
  }
  std::string name = "Pump";
  int count = 7;
  bool floating = true;
  int mode = 1;
  int port = 2;

protected:
  bool OnInitDialog() override {
    for (const char* p : {"COM1", "COM2", "COM3"}) Combo(kPort).AddString(p);
    return true;
  }
};

TEST(Safety, AnIdTheTemplateLacksIsRefusedAndFailsTheTest) {
  FormDlg d;
  ASSERT_TRUE(d.Create());
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(d.Item(999).IsValid()), "\"Unit Form\" (template 940) has no control 999");
  EXPECT_NONFATAL_FAILURE(d.SetItemText(3282, "x"), "has no control 3282");
  EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(user::Click(d, 998)), "has no control 998");
  // Known ids are quiet, with or without a window.
  EXPECT_TRUE(d.Item(kName).IsValid());
  d.DestroyWindow();
  EXPECT_FALSE(d.Item(kName).IsValid());
  EXPECT_NONFATAL_FAILURE(d.Item(997), "has no control 997");
  // Binding a missing or static id is refused too.
  EXPECT_NONFATAL_FAILURE(d.BindText(-1, &d.name), "BindText: dialog \"Unit Form\" has no control -1 to bind");
}

TEST(Safety, ATemplateHoldingAnIdTwiceFailsTheTest) {
  DialogTemplate t = FormTemplate();
  EXPECT_TRUE(CheckTemplate(t).empty()) << "static texts share -1 freely";
  t.controls.push_back(Ctl(kCount, ControlKind::Edit, "", 100, 20, 40, 12));
  t.controls.push_back(Ctl(0xFFFF, ControlKind::Static, "", 100, 40, 40, 12));
  t.controls.push_back(Ctl(0xFFFF, ControlKind::Static, "", 100, 50, 40, 12));
  const std::vector<std::string> faults = CheckTemplate(t);
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "template 940 \"Unit Form\" holds control id 51 more than once");
  Dialog d(t);
  EXPECT_NONFATAL_FAILURE(d.Create(), "holds control id 51 more than once");
}

TEST(Safety, BoundFieldsAreShownAndReadBackAllOrNone) {
  testsupport::ScriptedUi script;
  FormDlg d;
  script.ExpectDialog("Unit Form", [&](Dialog& dialog) {
    EXPECT_EQ(dialog.GetItemText(kName), "Pump");
    EXPECT_EQ(dialog.GetItemText(kCount), "7");
    EXPECT_TRUE(dialog.Button(kFloat).GetCheck());
    EXPECT_EQ(dialog.GetCheckedRadio(kModeA), 1);
    EXPECT_EQ(dialog.Combo(kPort).GetCurSel(), 2) << "shown after OnInitDialog filled the list";
    user::TypeText(dialog, kName, "Well");
    user::Click(dialog, kFloat);
    user::TypeText(dialog, kCount, "300");
    user::Click(dialog, IDOK);  // refused: nothing is taken, not even the name
    EXPECT_TRUE(dialog.HasWindow());
    EXPECT_EQ(d.name, "Pump");
    EXPECT_TRUE(d.floating);
    user::TypeText(dialog, kCount, "12");
    user::Click(dialog, kModeA);
    user::ChooseItem(dialog, kPort, 0);
    user::Click(dialog, IDOK);
  });
  script.ExpectBox("Please enter an integer between 1 and 254.", IDOK);
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_EQ(d.name, "Well");
  EXPECT_EQ(d.count, 12);
  EXPECT_FALSE(d.floating);
  EXPECT_EQ(d.mode, 0);
  EXPECT_EQ(d.port, 0);
}

TEST(Safety, TypedCallsRunOnTheUiThreadAndStopWithTheDialog) {
  auto d = std::make_unique<FormDlg>();
  ASSERT_TRUE(d->Create());
  const UiChannel channel = d->Channel();
  std::vector<std::string> seen;
  std::thread::id ranOn;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      std::string text = "step " + std::to_string(i);  // the worker's own text, gone before the call runs
      channel.Post([&seen, text] { seen.push_back(text); });
    }
    std::string name;
    EXPECT_TRUE(channel.Send([&] {
      name = "read on " + std::string(IsUiThread() ? "the UI thread" : "a worker");
      ranOn = std::this_thread::get_id();
    }));
    EXPECT_EQ(name, "read on the UI thread");
  });
  // The UI thread handles the calls while the worker waits for its Send.
  ASSERT_TRUE(PumpUntil([&] { return ranOn != std::thread::id(); }, 5000));
  worker.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"step 0", "step 1", "step 2"}));
  EXPECT_EQ(ranOn, std::this_thread::get_id());

  // Calls queued for a dialog that has gone are dropped, and later ones refused.
  bool ran = false;
  ASSERT_TRUE(channel.Post([&] { ran = true; }));
  d.reset();
  PumpEvents(50);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(channel.Alive());
  EXPECT_FALSE(channel.Post([&] { ran = true; }));
  bool sent = true;
  std::thread late([&] { sent = channel.Send([&] { ran = true; }); });
  late.join();
  EXPECT_FALSE(sent);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(UiChannel().Post([] {}));
}

TEST(Safety, JoiningAWorkerKeepsServingItsCalls) {
  FormDlg d;
  ASSERT_TRUE(d.Create());
  WorkerThread worker;
  std::atomic<int> answered{0};
  ASSERT_TRUE(worker.Start([&] {
    for (int i = 0; i < 5; ++i)
      if (d.Send([&] { d.SetItemInt(kCount, i); })) ++answered;
  }));
  EXPECT_FALSE(worker.Start([] {})) << "one worker at a time";
  worker.Join();  // would wait for ever if it stopped handling the Sends
  EXPECT_EQ(answered.load(), 5);
  EXPECT_EQ(d.GetItemText(kCount), "4");
  EXPECT_FALSE(worker.Running());
  EXPECT_TRUE(worker.Start([] {}));
}

// When the application object goes, the calls still waiting are dropped: a
// worker waiting in a Send goes on (told that nothing ran) instead of waiting
// for ever, and one that calls later is refused at once.
TEST(Safety, CallsWaitingWhenTheApplicationGoesAreDroppedAndTheirSendersGoOn) {
  FormDlg d;
  ASSERT_TRUE(d.Create());
  bool ran = false;
  std::atomic<int> sends{0};
  std::atomic<bool> sent{true};
  std::thread waiting([&] {
    ++sends;
    sent = d.Send([&] { ran = true; });
  });
  // Not pumping: the Send stays queued until it is dropped.
  while (sends.load() == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  DropQueuedCalls();
  waiting.join();
  EXPECT_FALSE(sent.load());
  std::thread late([&] { sent = d.Send([&] { ran = true; }); });
  late.join();
  EXPECT_FALSE(sent.load());
  OpenQueuedCalls();
  PumpEvents(50);  // the dropped calls' events find nothing to run
  EXPECT_FALSE(ran);
  std::thread again([&] { sent = d.Send([&] { ran = true; }); });
  EXPECT_TRUE(PumpUntil([&] { return ran; }, 5000));
  again.join();
  EXPECT_TRUE(sent.load());
}

// A progress box opened over a dialog: Qt would delete its window with its
// owner's and leave the box holding it.
TEST(Safety, AChildDialogsWindowGoesFirstWhenItsOwnersWindowGoes) {
  enum : int { kBar = 60 };
  for (bool modal : {false, true}) {
    SCOPED_TRACE(modal ? "modal owner" : "modeless owner");
    testsupport::ScriptedUi script;
    FormDlg owner;
    auto child = std::make_unique<Dialog>(
        DialogTemplate{941, "Loading", 8, 120, 30, {Ctl(kBar, ControlKind::Progress, "", 5, 5, 110, 10)}}, &owner);
    auto open = [&] {
      ASSERT_TRUE(child->Create());
      child->ShowWindow(true);
      child->Progress(kBar).SetRange(0, 10);
    };
    if (modal) {
      script.ExpectDialog("Unit Form", [&](Dialog& d) {
        open();
        d.EndDialog(IDCANCEL);
      });
      owner.DoModal();
    } else {
      ASSERT_TRUE(owner.Create());
      open();
      owner.DestroyWindow();
    }
    EXPECT_FALSE(child->HasWindow());
    EXPECT_EQ(child->Progress(kBar).StepIt(), 0) << "a step after its window went reaches nothing";
    child.reset();  // the sanitizer sees a window freed twice or touched after it went
  }
}

TEST(Safety, NoDisplayMessageSaysWhatIsMissingAndHowToRunWithout) {
  struct Case {
    const char* display;
    const char* platform;
    const char* says;
  } cases[] = {{nullptr, nullptr, "no display was found (DISPLAY is not set)"},
               {":99", nullptr, "the display \":99\" could not be opened"},
               {nullptr, "eglfs", "the display platform \"eglfs\" could not be started"}};
  const char* display = std::getenv("DISPLAY");
  const std::string savedDisplay = display ? display : "";
  const std::string savedPlatform = std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const std::string savedWayland = wayland ? wayland : "";
  ::unsetenv("WAYLAND_DISPLAY");
  for (const Case& c : cases) {
    c.display ? ::setenv("DISPLAY", c.display, 1) : ::unsetenv("DISPLAY");
    c.platform ? ::setenv("QT_QPA_PLATFORM", c.platform, 1) : ::unsetenv("QT_QPA_PLATFORM");
    const std::string text = NoDisplayMessage("Corvane");
    EXPECT_NE(text.find(std::string("Corvane: ") + c.says), std::string::npos) << text;
    EXPECT_NE(text.find("QT_QPA_PLATFORM=offscreen Corvane"), std::string::npos) << text;
    EXPECT_EQ(text.find("einstall"), std::string::npos) << text;
  }
  savedDisplay.empty() ? ::unsetenv("DISPLAY") : ::setenv("DISPLAY", savedDisplay.c_str(), 1);
  savedWayland.empty() ? (void)0 : (void)::setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", savedPlatform.c_str(), 1);
}

}  // namespace
