// The prompt dialog: a choice among texts or a line of text, on real widgets.
#include <gtest/gtest.h>

#include "dialogs/job_progress_dlg.h"
#include "dialogs/prompt_dlg.h"
#include "tests/support/ui/scripted_ui.h"
#include "ui/user_input.h"

namespace {

using namespace dialogs;

TEST(PromptEntry, ForbiddenCharactersCostTheEndOfTheText) {
  const struct {
    const char* typed;
    const char* kept;
    char named;
  } cases[] = {{"Gate 3", "Gate 3", '\0'}, {"a?", "a", '?'}, {"a??", "a", '?'}, {"a?b", "a?", 'b'}, {"x/", "x", '/'},
               {"\"", "", '"'}};
  for (const auto& c : cases) {
    const EntryCheck check = CheckEntryText(c.typed);
    EXPECT_EQ(check.kept, c.kept) << c.typed;
    EXPECT_EQ(check.named, c.named) << c.typed;
  }
  // The prompt's wording picks the mode: "enter" in upper or lower case makes a text entry, while
  // other prompts show the choice list.
  EXPECT_TRUE(PromptDlg::IsTextEntry("Please ENTER the name:"));
  EXPECT_TRUE(PromptDlg::IsTextEntry("Please enter the script name:"));
  EXPECT_FALSE(PromptDlg::IsTextEntry("Please select the card:"));
}

TEST(PromptDlgTest, TextEntryRefusesForbiddenCharactersAsTheyAreTyped) {
  testsupport::ScriptedUi script;
  PromptDlg dlg;
  dlg.caption = "Input box";
  dlg.prompt = "Please enter the script name:";
  dlg.defaultText = "Script";
  script.ExpectDialog("Input box", [](ui::Dialog& d) {
    EXPECT_TRUE(d.Item(kPromptEntry).IsVisible());
    EXPECT_FALSE(d.Item(kPromptChoices).IsVisible());
    EXPECT_FALSE(d.Item(kPromptSortGroup).IsVisible());
    EXPECT_EQ(d.GetItemText(kPromptEntry), "Script");
    testsupport::CheckReadableScreenshot(d, "PromptDlgEntry");
    // Typing "a?" leaves "a" and brings one message naming '?'.
    ui::user::TypeText(d, kPromptEntry, "a?");
    EXPECT_EQ(d.GetItemText(kPromptEntry), "a");
    // One in the middle: the end goes, one character a message, until it is gone.
    ui::user::TypeText(d, kPromptEntry, "a?b");
    EXPECT_EQ(d.GetItemText(kPromptEntry), "a");
    ui::user::TypeText(d, kPromptEntry, "Pump 4");
    ui::user::Click(d, ui::IDOK);
  });
  // The messages arrive in the order the checks remove characters: '?' for "a?", then 'b' and '?'
  // for "a?b".
  script.ExpectBox("Invalid character ' ? '", ui::IDOK);
  script.ExpectBox("Invalid character ' b '", ui::IDOK);
  script.ExpectBox("Invalid character ' ? '", ui::IDOK);
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.entryText, "Pump 4");
  // In text-entry mode no choice is taken, so resultIndex stays -1.
  EXPECT_EQ(dlg.resultIndex, -1);
}

TEST(PromptDlgTest, ChoicesSelectTheLastDefaultOrTheFirst) {
  // "758" appears at positions 1 and 3, and the last match, 3, is selected. A default absent from
  // the choices selects the first.
  for (const auto& [defaultText, expectedIndex] : {std::pair<std::string, int>{"758", 3}, {"none", 0}}) {
    const int expected = expectedIndex;  // clang 14 lets no lambda capture a structured binding
    testsupport::ScriptedUi script;
    PromptDlg dlg;
    dlg.caption = "Add new card";
    dlg.prompt = "Please select the card:";
    dlg.defaultText = defaultText;
    dlg.choices = {"782", "758", "826", "758"};
    // noCancel leaves Cancel visible but disabled.
    dlg.noCancel = true;
    int selected = -2;
    script.ExpectDialog("Add new card", [&](ui::Dialog& d) {
      EXPECT_FALSE(d.Item(kPromptEntry).IsVisible());
      EXPECT_FALSE(d.Item(kPromptCancel).IsEnabled());
      selected = d.Combo(kPromptChoices).GetCurSel();
      if (expected == 3) testsupport::CheckReadableScreenshot(d, "PromptDlgChoices");
      ui::user::Click(d, ui::IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), ui::IDOK);
    EXPECT_EQ(selected, expected);
    EXPECT_EQ(dlg.resultIndex, expected);
    // choiceText is the text at the selected index.
    EXPECT_EQ(dlg.choiceText, dlg.choices[static_cast<std::size_t>(expected)]);
  }
}

TEST(PromptDlgTest, SortByOffersTheSecondOrderAndCancelTakesNothing) {
  testsupport::ScriptedUi script;
  PromptDlg dlg;
  dlg.caption = "Change parent for 2 units";
  dlg.prompt = "Please select new parent ESN:";
  dlg.choices = {"7421000000000002", "7421000000000003"};
  dlg.choicesByName = {"Base", "North"};
  dlg.sortOptions = true;
  script.ExpectDialog("Change parent", [](ui::Dialog& d) {
    EXPECT_TRUE(d.Item(kPromptSortGroup).IsVisible());
    EXPECT_EQ(d.GetCheckedRadio(kPromptSortEsn), 0);
    testsupport::CheckReadableScreenshot(d, "PromptDlgSortBy");
    // Switching to sorting by name refills the combo with the names, so "Base" comes first and
    // index 1 picks "North".
    ui::user::Click(d, kPromptSortName);
    EXPECT_EQ(d.Combo(kPromptChoices).GetItemText(0), "Base");
    ui::user::ChooseItem(d, kPromptChoices, 1);
    ui::user::Click(d, ui::IDOK);
  });
  EXPECT_EQ(dlg.DoModal(), ui::IDOK);
  EXPECT_EQ(dlg.resultIndex, 1);
  EXPECT_EQ(dlg.choiceText, "North");

  // Reopening the same dialog and cancelling clears the earlier run's results: resultIndex becomes
  // -1 and choiceText becomes empty.
  script.ExpectDialog("Change parent", [](ui::Dialog& d) { ui::user::Click(d, kPromptCancel); });
  EXPECT_EQ(dlg.DoModal(), ui::IDCANCEL);
  EXPECT_EQ(dlg.resultIndex, -1);
  EXPECT_EQ(dlg.choiceText, "");
}

}  // namespace
