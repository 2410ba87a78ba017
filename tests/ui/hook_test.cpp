// The one interaction hook: scripted answers, failures on the unexpected,
// boxes from workers and from code below ui/, menus, and the script file.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/message_box.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/dialog.h"
#include "ui/interaction.h"
#include "ui/menu.h"
#include "ui/user_input.h"

namespace {

using namespace ui;

// Only the caption varies between dialogs built here, and it is what scripted dialog expectations
// match on. Both ExpectDialog("Edit Name") and the script file's "dialog Edit Name" rely on it.
// Control 10 is the edit box that the tests type into and read back.
DialogTemplate SmallTemplate(const std::string& caption) {
  return DialogTemplate{900, caption, 8, 160, 60,
                        {Ctl(IDOK, ControlKind::DefPushButton, "OK", 20, 36, 50, 14),
                         Ctl(IDCANCEL, ControlKind::PushButton, "Cancel", 90, 36, 50, 14),
                         Ctl(10, ControlKind::Edit, "", 10, 10, 140, 14)}};
}

TEST(InteractionHook, BoxIsAnsweredByCaptionOrText) {
  testsupport::ScriptedUi script;
  // This expectation is keyed by the caption. The next one is keyed by a fragment of the box text,
  // so a key may match either.
  script.ExpectBox("Cancel Operation", platform::kIdYes);
  script.ExpectBox("already completed", platform::kIdOk);
  EXPECT_EQ(ui::MessageBox("Do you really want to cancel?", "Cancel Operation", platform::kMbYesNo), IDYES);
  // Boxes of code below ui/ pass the same hook.
  EXPECT_EQ(platform::ShowMessageBox("The operation is already completed.", "Not Canceled"), IDOK);
  // Both boxes were recorded: the one from ui::MessageBox and the one from
  // platform::ShowMessageBox.
  EXPECT_EQ(script.Transcript().size(), 2u);
}

TEST(InteractionHook, UnexpectedBoxFailsTheTestAndGetsTheDefaultAnswer) {
  testsupport::ScriptedUi script;
  int answer = 0;
  // With no expectation, the hook reports a nonfatal failure naming the caption in brackets and
  // then the text. It still answers with the box's default button.
  EXPECT_NONFATAL_FAILURE(answer = ui::MessageBox("Surprise", "Nobody expects", platform::kMbYesNo | platform::kMbDefButton2),
                          "unexpected message box [Nobody expects] Surprise");
  // kMbDefButton2 on a Yes/No box makes No the default, hence IDNO.
  EXPECT_EQ(answer, IDNO);
  EXPECT_EQ(script.UnexpectedCount(), 1);
}

TEST(InteractionHook, UnusedExpectationFailsTheTest) {
  // Leftover expectations are reported when ScriptedUi is destroyed. The scope must therefore
  // close inside EXPECT_NONFATAL_FAILURE for the failure to be caught there.
  EXPECT_NONFATAL_FAILURE(
      {
        testsupport::ScriptedUi script;
        script.ExpectBox("never shown", IDOK);
      },
      "expected but never shown: box never shown");
}

TEST(InteractionHook, WorkerBoxIsShownOnTheUiThreadWhileTheWorkerWaits) {
  testsupport::ScriptedUi script;
  script.ExpectBox("from a worker", IDRETRY);
  // It is atomic because the worker writes it while this thread polls it. Zero means not answered
  // yet.
  std::atomic<int> answer{0};
  std::thread worker([&] { answer = platform::ShowMessageBox("from a worker", "Worker", platform::kMbRetryCancel); });
  // The worker only gets its answer while this thread pumps messages. Without PumpUntil the worker
  // would wait and the join would hang.
  EXPECT_TRUE(PumpUntil([&] { return answer.load() != 0; }, 5000));
  // Joined before the lambda's captured references go out of scope.
  worker.join();
  EXPECT_EQ(answer.load(), IDRETRY);
  ASSERT_EQ(script.BoxThreads().size(), 1u);
  // The hook answered on the test's own thread, not on the worker's.
  EXPECT_EQ(script.BoxThreads()[0], std::this_thread::get_id());
}

TEST(InteractionHook, PopupMenuChangedAtRunTimeIsChosenByText) {
  testsupport::ScriptedUi script;
  class Owner : public Dialog {
  public:
    Owner() : Dialog(SmallTemplate("Owner")) {}
    std::vector<int> commands;
    bool OnCommand(int id, int code) override {
      // Only ids from 100 up are menu commands, so OK and Cancel are not recorded.
      if (id >= 100) commands.push_back(id);
      return Dialog::OnCommand(id, code);
    }
  } owner;
  ASSERT_TRUE(owner.Create());
  Menu menu{{100, "Properties ..."}, {101, "Delete"}};
  menu.Rename(101, "&Remove unit");
  menu.Insert(0, 102, "Add &slave");
  menu.Gray(100);
  menu.Check(102);
  ASSERT_EQ(menu.Items().size(), 3u);
  EXPECT_EQ(menu.Items()[0].id, 102);

  // The script's key is matched ignoring case and the '&' mnemonic, so "remove UNIT" finds
  // "&Remove unit".
  script.ExpectMenu("remove UNIT");
  EXPECT_EQ(owner.TrackPopupMenu(menu, Point{10, 10}), 101);
  // A grayed item cannot be chosen, not even by a script.
  script.ExpectMenu("Properties ...");
  // Item 100 is grayed, so the script's choice counts as unexpected and 0 comes back.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(owner.TrackPopupMenu(menu, Point{10, 10}), 0), "unexpected menu");
  EXPECT_EQ(owner.commands, std::vector<int>{101});
  menu.Remove(100);
  EXPECT_EQ(menu.Find(100), nullptr);
  std::vector<std::string> unused = script.Unused();
  ASSERT_EQ(unused.size(), 1u);  // the grayed choice stays unused
  script.ExpectMenu("Add slave");
  // With false, the id is only returned and not sent, so commands stays at one entry.
  EXPECT_EQ(owner.TrackPopupMenu(menu, Point{}, false), 102);
  EXPECT_EQ(owner.commands.size(), 1u);  // returned, not sent
  // Use up the expectation the grayed item left behind.
  Menu gray{{7, "Properties ..."}};
  // The leftover "Properties ..." expectation is consumed here on an enabled item. Without this,
  // ScriptedUi's destructor would fail the test.
  EXPECT_EQ(ChooseFromMenu(gray, Point{}), 7);
}

TEST(InteractionHook, SubmenuItemsAreChosenByTheirPath) {
  testsupport::ScriptedUi script;
  Menu menu{{100, "Properties ..."}};
  menu.AppendSubmenu("&Add", Menu{{201, "&Unit"}, {202, "Card"}});
  menu.AppendSeparator();
  menu.Append(101, "Delete");
  EXPECT_EQ(menu.TextOf(202), "Card");
  // Separators are skipped, submenu items appear as "parent > child", and '&' is dropped.
  EXPECT_EQ(menu.Paths(), (std::vector<std::string>{"Properties ...", "Add > Unit", "Add > Card", "Delete"}));

  script.ExpectMenu("add > CARD");
  EXPECT_EQ(ChooseFromMenu(menu, Point{}), 202);
  menu.Gray(202);
  // Paths that lead nowhere: a grayed item, a missing one, a submenu rather
  // than an item, a level that does not open, empty parts.
  for (const char* path : {"Add > Card", "Add > Missing", "Add", "Delete > Unit", "", ">", "Add >"})
    EXPECT_EQ(menu.FindByPath(path), nullptr) << path;
  // Spaces around '>' and letter case do not matter to FindByPath.
  ASSERT_NE(menu.FindByPath("Add>unit"), nullptr);
  EXPECT_EQ(menu.FindByPath("Add>unit")->id, 201);
  EXPECT_EQ(menu.FindByPath("Delete")->id, 101);

  // A script's path that the menu does not have is refused, and said so.
  script.ExpectMenu("Add > Missing");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(ChooseFromMenu(menu, Point{}), 0),
                          "unexpected menu: no item \"Add > Missing\" in Properties ... | Add > Unit | Delete");
  Menu other;
  other.AppendSubmenu("Add", Menu{{300, "Missing"}});
  // The refused expectation stayed pending and is used up by another menu that has the path, so
  // matching goes by path and not by menu.
  EXPECT_EQ(ChooseFromMenu(other, Point{}), 300);

  // The script file names the item the same way.
  ScriptHook fromFile;
  std::string error;
  // Script lines read "kind key => answer"; for menus the answer is the item path.
  ASSERT_TRUE(fromFile.Load("menu => Add > Unit\n", &error)) << error;
  EXPECT_EQ(fromFile.ChooseMenu(MenuRequest{&menu, nullptr, Point{}}), 201);
  EXPECT_TRUE(fromFile.Unused().empty());
}

TEST(InteractionHook, PromptFileAndFolderAnswers) {
  testsupport::ScriptedUi script;
  script.ExpectPrompt("New name", "Unit 9");
  // A false third argument answers as if the user cancelled, so Prompt returns false.
  script.ExpectPrompt("Second", "", false);
  script.ExpectFile("Export", "/tmp/out.csv");
  // An empty folder answer makes ChooseFolder return false.
  script.ExpectFolder("Choose", "");
  std::string answer = "old";
  EXPECT_TRUE(Prompt("Rename", "New name:", &answer));
  EXPECT_EQ(answer, "Unit 9");
  EXPECT_FALSE(Prompt("Second", "x", &answer));
  std::string path;
  EXPECT_TRUE(ChooseFile(FileRequest{true, "Export mapping", "", "CSV (*.csv)|*.csv", "", nullptr}, &path));
  EXPECT_EQ(path, "/tmp/out.csv");
  EXPECT_FALSE(ChooseFolder("Choose a folder", &path));
}

TEST(InteractionHook, ModalDialogIsDrivenByScriptAndUnexpectedOneIsCancelled) {
  testsupport::ScriptedUi script;
  Dialog dialog(SmallTemplate("Edit Name"));
  std::string seen;
  dialog.On(EN_CHANGE, 10, [&] { seen = dialog.GetItemText(10); });
  script.ExpectDialog("Edit Name", [](Dialog& d) {
    ASSERT_TRUE(user::TypeText(d, 10, "typed"));
    ASSERT_TRUE(user::Click(d, IDOK));
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(seen, "typed");
  // After DoModal returns, the dialog's window is gone.
  EXPECT_FALSE(dialog.HasWindow());

  int result = 0;
  // The one dialog expectation was spent above, so a second run is unexpected and ends as
  // IDCANCEL.
  EXPECT_NONFATAL_FAILURE(result = dialog.DoModal(), "unexpected dialog [Edit Name]");
  EXPECT_EQ(result, IDCANCEL);
}

TEST(InteractionHook, ScriptFileNamedByEnvironmentDrivesTheProgram) {
  testsupport::TempFolder temp;
  const std::string path = temp.Path() + "/run.script";
  std::ofstream(path) << "# answers for one run\n"
                         "box Cancel Operation => Yes\n"
                         "menu => Delete\n"
                         "prompt Rename => Unit 7\n"
                         "file Open => !cancel\n"
                         "dialog Edit Name => set 10 from file; click 1\n";
  ::setenv("CORVANE_UI_SCRIPT", path.c_str(), 1);
  InteractionHook* before = GetInteractionHook();
  // The variable is read while installing, which is why it can be unset right after.
  ASSERT_TRUE(InstallInteraction());
  ::unsetenv("CORVANE_UI_SCRIPT");
  InteractionHook* installed = GetInteractionHook();
  ASSERT_NE(installed, nullptr);

  EXPECT_EQ(platform::ShowMessageBox("Really?", "Cancel Operation", platform::kMbYesNo), IDYES);
  EXPECT_EQ(ChooseFromMenu(Menu{{1, "Properties ..."}, {2, "Delete"}}, Point{}), 2);
  std::string text;
  EXPECT_TRUE(Prompt("Rename", "Name", &text));
  EXPECT_EQ(text, "Unit 7");
  EXPECT_FALSE(ChooseFile(FileRequest{false, "Open", "", "", "", nullptr}, &text));
  Dialog dialog(SmallTemplate("Edit Name"));
  std::string typed;
  dialog.On(BN_CLICKED, IDOK, [&] {
    typed = dialog.GetItemText(10);
    dialog.EndDialog(IDOK);
  });
  // "set 10 from file" fills the edit box, and "click 1" reaches the IDOK handler that reads it.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(typed, "from file");
  // The installed hook is a ScriptHook, so its leftovers and surprises can be checked.
  auto* script = dynamic_cast<ScriptHook*>(installed);
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->Unused().empty());
  EXPECT_EQ(script->UnexpectedCount(), 0);
  SetInteractionHook(before);
}

TEST(InteractionHook, PlatformScriptInstalledOverTheFrameworkAnswersDialogBoxesToo) {
  testsupport::ScriptedMessageBoxes boxes;
  boxes.Expect("Can not delete", IDOK);
  // The platform-level script answers framework boxes too, matching "Can not delete" against the
  // text. IDOK wins over the Cancel default.
  EXPECT_EQ(ui::MessageBox("Can not delete master unit", "Corvane", platform::kMbOkCancel | platform::kMbDefButton2), IDOK);
}

TEST(InteractionHook, OffscreenWithoutScriptTakesDefaultsInsteadOfWaiting) {
  // SetInteractionHook returns the previous hook. With none set, every request takes its default
  // at once: No, no menu item, IDCANCEL.
  InteractionHook* before = SetInteractionHook(nullptr);
  EXPECT_EQ(ui::MessageBox("Keep?", "Nobody", platform::kMbYesNo | platform::kMbDefButton2), IDNO);
  EXPECT_EQ(ChooseFromMenu(Menu{{1, "Only"}}, Point{}), 0);
  Dialog dialog(SmallTemplate("Unattended"));
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  SetInteractionHook(before);
}

TEST(InteractionHook, ScriptWithBadLineIsRefused) {
  ScriptHook hook;
  std::string error;
  // Refused with the line number in the error: "Maybe" is no answer, "press" is no dialog action,
  // and a line without "=>" has no answer.
  EXPECT_FALSE(hook.Load("box A => Maybe\n", &error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  EXPECT_FALSE(hook.Load("dialog X => press 1\n", &error));
  EXPECT_FALSE(hook.Load("box without arrow\n", &error));
}

}  // namespace
