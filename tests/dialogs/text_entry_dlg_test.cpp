// The one-line text prompt on real widgets: its default and caller-set
// texts, the 40-character limit and the refusal of control characters as a
// person types or pastes, and Cancel.
#include <gtest/gtest.h>

#include "dialogs/text_entry_dlg.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using namespace dialogs;

// The field starts empty under the default caption and prompt. The keys typed are 39 'a', then 'b'
// as the 40th character, then 'c', which the field drops, so both the field and dlg.text after OK
// end at 'b'.
TEST(TextEntryDlgTest, DefaultsAndAFortyFirstCharacterThatCannotBeEntered) {
  testsupport::ScriptedUi script;
  TextEntryDlg dlg;
  script.ExpectDialog("Enter Name for System", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetCaption(), "Enter Name for System");
    EXPECT_EQ(d.GetItemText(kTextEntryPrompt), "Name for system to be exported:");
    EXPECT_EQ(d.GetItemText(kTextEntryField), "");
    ASSERT_TRUE(ui::user::TypeKeys(d, kTextEntryField, std::string(39, 'a') + "bc"));
    EXPECT_EQ(d.GetItemText(kTextEntryField), std::string(39, 'a') + "b");
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.text, std::string(39, 'a') + "b");
}

TEST(TextEntryDlgTest, ControlCharactersAreRefusedTypedPastedOrGivenAtTheStart) {
  testsupport::ScriptedUi script;
  TextEntryDlg dlg;
  dlg.caption = "Enter Info for UI cmd";
  dlg.prompt = "Enter UI Cmd";
  // The dialog drops the '\r' and then cuts the text at 40 characters: the 7 letters of "showcfg"
  // plus 33 of the 40 'x'.
  dlg.text = std::string("show\rcfg") + std::string(40, 'x');
  script.ExpectDialog("Enter Info for UI cmd", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kTextEntryPrompt), "Enter UI Cmd");
    const std::string start = "showcfg" + std::string(33, 'x');
    EXPECT_EQ(d.GetItemText(kTextEntryField), start) << "the starting text keeps the rules too";
    EXPECT_FALSE(testsupport::CheckReadableScreenshot(d, "text_entry_dlg_ui_cmd").empty());
    // Empties the field first. Without this the 40-character start would leave no room for the
    // keys typed next.
    ui::user::TypeText(d, kTextEntryField, "");
    ui::user::TypeKeys(d, kTextEntryField, "show cfg");
    // Each of these pastes holds a control character and is refused whole, so neither "reset" nor
    // "x" reaches the field.
    ui::user::PasteText(d, kTextEntryField, "\nreset");
    ui::user::PasteText(d, kTextEntryField, "\tx");
    EXPECT_EQ(d.GetItemText(kTextEntryField), "show cfg");
    // A paste with no control character is added after the text already there.
    ui::user::PasteText(d, kTextEntryField, " now");
    EXPECT_EQ(d.GetItemText(kTextEntryField), "show cfg now");
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.text, "show cfg now");
}

// Cancel returns IDCANCEL and keeps the caller's text, even though the field was retyped.
TEST(TextEntryDlgTest, CancelLeavesTheCallersText) {
  testsupport::ScriptedUi script;
  TextEntryDlg dlg;
  dlg.text = "North Farm";
  script.ExpectDialog("Enter Name for System", [](ui::Dialog& d) {
    EXPECT_EQ(d.GetItemText(kTextEntryField), "North Farm");
    ui::user::TypeText(d, kTextEntryField, "South Farm");
    ui::user::Click(d, ui::IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(dlg.text, "North Farm");
}

}  // namespace
