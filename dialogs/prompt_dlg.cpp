/*
 * Question dialog that either offers a drop-down of choices or takes a typed line, depending on
 * whether the prompt contains ENTER. OnInitDialog shows one of the two controls and, when the Sort
 * By radios are off, hides them and pulls the lower controls up into their space. It then fills
 * the list or shows the default text. Sort By swaps the list between the caller's two orders, and
 * typed text is checked for forbidden name characters on every change. OK and Cancel fill
 * resultIndex, choiceText and entryText for the caller.
 */
#include "dialogs/prompt_dlg.h"

#include <cctype>

#include "ui/interaction.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool HasForbiddenNameChar(const std::string& text) {
  return text.find_first_of(kNameForbiddenChars) != std::string::npos;
}

EntryCheck CheckEntryText(const std::string& text) {
  EntryCheck check{text, '\0'};
  // Any forbidden character makes the check name the text's last character and strip every
  // trailing copy of it. So "ab?" keeps "ab" and names '?', while "a?bb" keeps "a?" and names 'b'.
  if (!HasForbiddenNameChar(text)) return check;
  check.named = text.back();
  while (!check.kept.empty() && check.kept.back() == check.named) check.kept.pop_back();
  return check;
}

ui::DialogTemplate PromptDlg::MakeTemplate() {
  return ui::DialogTemplate{
      kPromptDlgId,
      "",
      8,
      230,
      86,
      {Ctl(kPromptSortGroup, ControlKind::GroupBox, "Sort By", 7, 4, 216, 24),
       Ctl(kPromptSortEsn, ControlKind::Radio, "ESN", 17, 14, 60, 10, ui::kGroup),
       Ctl(kPromptSortName, ControlKind::Radio, "Unit Name", 97, 14, 80, 10),
       Ctl(kPromptText, ControlKind::Static, "", 7, 33, 216, 10),
       Ctl(kPromptChoices, ControlKind::Combo, "", 7, 46, 216, 13),
       Ctl(kPromptEntry, ControlKind::Edit, "", 7, 46, 216, 13),
       Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 60, 66, 50, 14),
       Ctl(kPromptCancel, ControlKind::PushButton, "Cancel", 120, 66, 50, 14)}};
}

PromptDlg::PromptDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CPromptDlg") {
  // Cancel has its own id rather than IDCANCEL, so its click is routed to OnCancel here.
  On(ui::BN_CLICKED, kPromptCancel, [this] { OnCancel(); });
  // Switching order selects the first entry, because the default text is matched only on the first
  // fill.
  On(ui::BN_CLICKED, kPromptSortEsn, [this] { FillChoices(choices, true); });
  On(ui::BN_CLICKED, kPromptSortName, [this] { FillChoices(choicesByName, true); });
  On(ui::EN_CHANGE, kPromptEntry, [this] { OnEntryChanged(); });
}

// The prompt is upper-cased before searching, so "Enter name" and "please ENTER" both ask for
// text.
bool PromptDlg::IsTextEntry(const std::string& prompt) { return Upper(prompt).find("ENTER") != std::string::npos; }

void PromptDlg::FillChoices(const std::vector<std::string>& list, bool selectFirst) {
  ui::ComboCtrl combo = Combo(kPromptChoices);
  combo.ResetContent();
  int selected = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    combo.AddString(list[i]);
    // The last entry equal to defaultText is selected; with no match, entry 0 is.
    if (!selectFirst && list[i] == defaultText) selected = static_cast<int>(i);
  }
  if (!list.empty()) combo.SetCurSel(selected);
  combo.SetFocus();
}

bool PromptDlg::OnInitDialog() {
  resultIndex = -1;
  const bool entry = IsTextEntry(prompt);
  SetItemText(kPromptText, prompt);
  Item(kPromptEntry).Show(entry);
  Item(kPromptChoices).Show(!entry);
  Item(kPromptSortGroup).Show(sortOptions);
  Item(kPromptSortEsn).Show(sortOptions);
  Item(kPromptSortName).Show(sortOptions);
  if (!sortOptions) {
    // The prompt, the list and the buttons take the group's space.
    const int shift = Item(kPromptText).GetRect().top - Item(kPromptSortGroup).GetRect().top;
    for (int id : {static_cast<int>(kPromptText), static_cast<int>(kPromptChoices), static_cast<int>(kPromptEntry),
                   static_cast<int>(ui::IDOK), static_cast<int>(kPromptCancel)}) {
      ui::Rect r = Item(id).GetRect();
      r.Offset(0, -shift);
      Item(id).Move(r);
    }
    const ui::Rect client = GetClientRect();
    Resize(client.Width(), client.Height() - shift);
  } else {
    CheckRadio(kPromptSortEsn, 0);
  }
  if (entry) {
    ui::Control edit = Item(kPromptEntry);
    // showingDefault_ brackets SetText so the change notification it raises skips the character
    // check.
    showingDefault_ = true;
    edit.SetText(defaultText);
    showingDefault_ = false;
    edit.SetFocus();
  } else {
    FillChoices(choices, false);
    // noCancel disables Cancel only for choice prompts; OnCancel then ignores Escape as well.
    Item(kPromptCancel).Enable(!noCancel);
  }
  SetCaption(caption);
  return true;
}

void PromptDlg::OnEntryChanged() {
  // Changes before the window exists, while the default is being set, or in a choice prompt are
  // ignored.
  if (!HasWindow() || showingDefault_ || !IsTextEntry(prompt)) return;
  const EntryCheck check = CheckEntryText(GetItemText(kPromptEntry));
  if (check.named == '\0') return;
  ui::MessageBox(std::string("Invalid character ' ") + check.named + " '", "Invalid character",
                 platform::kMbOk | platform::kMbIconError, this);
  // Putting the text back raises the change again: a forbidden character
  // before the end costs one more character each time.
  SetItemText(kPromptEntry, check.kept);
}

void PromptDlg::OnOK() {
  ui::ComboCtrl combo = Combo(kPromptChoices);
  // Both controls are read whichever was shown; for a text entry the combo was never filled,
  // giving resultIndex -1.
  resultIndex = combo.GetCurSel();
  choiceText = resultIndex >= 0 ? combo.GetItemText(resultIndex) : std::string();
  entryText = GetItemText(kPromptEntry);
  EndDialog(ui::IDOK);
}

void PromptDlg::OnCancel() {
  // A disabled Cancel also blocks Escape and closing, so a noCancel prompt ends only through OK.
  if (HasWindow() && !Item(kPromptCancel).IsEnabled()) return;
  resultIndex = -1;
  choiceText.clear();
  entryText.clear();
  EndDialog(ui::IDCANCEL);
}

}  // namespace dialogs
