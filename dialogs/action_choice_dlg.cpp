/*
 * Builds a dialog that shows a situation text and up to eight radio choices, each with a value,
 * and reports the value of the confirmed one. Callers fill the public fields and use AddChoice and
 * RemoveChoice before the dialog opens. OnInitDialog then measures the template's controls and
 * lets LayOutChoices compute the new layout from the text's line count, the width percent and the
 * choice count. It then moves, hides and resizes the controls to match. Choices left at kOwnIndex
 * take their index as value, and OnOK copies the checked choice's value into resultValue.
 */
#include "dialogs/action_choice_dlg.h"

#include "ui/user_input.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

// Counts a line feed only when more text follows, so a trailing "\n" adds no line: "a\nb\n" gives
// 2, and "" gives 1.
int SituationLines(const std::string& text) {
  int lines = 1;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && i + 1 < text.size()) ++lines;
  return lines;
}

// dx is the change in group width, so 150 percent of a 286-wide group adds 143. Each situation
// line beyond four adds a sixth of the group's height, so a 70-high group with 7 lines grows by 70
// * 3 / 6 = 35.
ChoiceLayout LayOutChoices(const ChoiceLayout& in, int lines, int widthPercent, int choiceCount, bool showCancel) {
  ChoiceLayout out = in;
  int dx = 0;
  int dy = 0;
  if (widthPercent != 100) dx = in.situationGroup.Width() * widthPercent / 100 - in.situationGroup.Width();
  if (lines > 4) dy = in.situationGroup.Height() * (lines - 4) / 6;
  if (dx != 0 || dy != 0) {
    out.situationGroup.right += dx;
    out.situationGroup.bottom += dy;
    out.situationText.right += dx;
    out.situationText.bottom += dy;
  }
  // Every row starts visible; only the rows in use stretch and move down with the growth.
  for (int i = 0; i < 8; ++i) {
    out.choiceVisible[static_cast<std::size_t>(i)] = true;
    if (i < choiceCount && (dx != 0 || dy != 0)) {
      ui::Rect& r = out.choices[static_cast<std::size_t>(i)];
      r.right += dx;
      r.Offset(0, dy);
    }
  }
  // Unused rows are hidden. Their height, taken as the spacing of the first two rows times the
  // number missing, comes off the buttons, the actions group and the dialog. For example, spacing
  // 13 with 5 choices removes 39.
  if (dy != 0 || choiceCount < 8) {
    const int spare = (in.choices[1].top - in.choices[0].top) * (8 - choiceCount);
    for (int i = choiceCount; i < 8; ++i) out.choiceVisible[static_cast<std::size_t>(i)] = false;
    out.ok.Offset(0, dy - spare);
    if (showCancel) out.cancel.Offset(0, dy - spare);
    out.actionsGroup.top += dy;
    out.actionsGroup.bottom += dy - spare;
    out.actionsGroup.right += dx;
    out.dialogHeight += dy - spare;
    out.dialogWidth += dx;
  } else if (dx != 0) {
    out.actionsGroup.right += dx;
    out.dialogWidth += dx;
  }
  // The buttons shift right by half the width change. With Cancel shown, Ok also moves right by
  // its template distance from Cancel (30). In the 300-wide template, the pair then spans 95 to
  // 205 and a lone Ok spans 125 to 175, both centred on 150.
  const int half = dx / 2;
  if (showCancel) {
    out.cancel.Offset(half, 0);
    out.ok.Offset(half + (in.ok.left - in.cancel.left), 0);
  } else {
    out.ok.Offset(half, 0);
  }
  return out;
}

// Eight radio rows 13 apart from y 93, of which only the first opens the radio group; Cancel
// starts hidden.
ui::DialogTemplate ActionChoiceDlg::MakeTemplate() {
  ui::DialogTemplate t{485, " What Action Would You Like To Take?", 8, 300, 226, {}};
  t.controls = {
      Ctl(kChoiceSituationGroup, ControlKind::GroupBox, " PROBLEM ", 7, 5, 286, 70),
      Ctl(kChoiceSituationText, ControlKind::Edit, "", 14, 17, 272, 52, ui::kMultiLine | ui::kReadOnly),
      Ctl(kChoiceActionsGroup, ControlKind::GroupBox, " POSSIBLE ACTIONS TO TAKE ", 7, 80, 286, 118),
  };
  for (int i = 0; i < 8; ++i)
    t.controls.push_back(Ctl(kChoiceButtonIds[static_cast<std::size_t>(i)], ControlKind::Radio, "Choice" + std::to_string(i + 1),
                             16, 93 + 13 * i, 268, 10, i == 0 ? ui::kGroup : ui::kNoStyle));
  t.controls.push_back(Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 95, 206, 50, 14, ui::kHidden));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "Confirm", 125, 206, 50, 14));
  return t;
}

// Every choice starts at kOwnIndex, and a click on any radio enables Ok.
ActionChoiceDlg::ActionChoiceDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "ActionChoiceDlg") {
  choiceValues.fill(kOwnIndex);
  for (int id : kChoiceButtonIds) On(ui::BN_CLICKED, id, [this] { OnChoiceClicked(); });
}

// The limit is checked before the text, so a full dialog returns -1 even for a null text. A
// position out of range appends, and later choices shift up one slot to make room.
int ActionChoiceDlg::AddChoice(const char* text, int value, int position) {
  if (choiceCount >= kMaxChoices) return -1;
  if (!text) return -2;
  if (!*text) return -3;
  if (position < 0 || position > choiceCount) position = choiceCount;
  for (int i = choiceCount; i > position; --i) {
    choiceTexts[static_cast<std::size_t>(i)] = choiceTexts[static_cast<std::size_t>(i - 1)];
    choiceValues[static_cast<std::size_t>(i)] = choiceValues[static_cast<std::size_t>(i - 1)];
  }
  choiceTexts[static_cast<std::size_t>(position)] = text;
  choiceValues[static_cast<std::size_t>(position)] = value;
  ++choiceCount;
  return position;
}

// Later choices shift down, and the freed last slot is reset to empty text and kOwnIndex so a
// later AddChoice starts clean.
int ActionChoiceDlg::RemoveChoice(int index) {
  if (index < 0 || index >= choiceCount) return -1;
  for (int i = index; i + 1 < choiceCount; ++i) {
    choiceTexts[static_cast<std::size_t>(i)] = choiceTexts[static_cast<std::size_t>(i + 1)];
    choiceValues[static_cast<std::size_t>(i)] = choiceValues[static_cast<std::size_t>(i + 1)];
  }
  --choiceCount;
  choiceTexts[static_cast<std::size_t>(choiceCount)].clear();
  choiceValues[static_cast<std::size_t>(choiceCount)] = kOwnIndex;
  return index;
}

bool ActionChoiceDlg::OnInitDialog() {
  if (!caption.empty()) SetCaption(caption);
  if (!situationTitle.empty()) SetItemText(kChoiceSituationGroup, situationTitle);
  SetItemText(kChoiceSituationText, situationText);
  Item(ui::IDCANCEL).Show(showCancel);

  ChoiceLayout before;
  before.situationGroup = Item(kChoiceSituationGroup).GetRect();
  before.situationText = Item(kChoiceSituationText).GetRect();
  before.actionsGroup = Item(kChoiceActionsGroup).GetRect();
  before.ok = Item(ui::IDOK).GetRect();
  before.cancel = Item(ui::IDCANCEL).GetRect();
  for (std::size_t i = 0; i < 8; ++i) before.choices[i] = Item(kChoiceButtonIds[i]).GetRect();
  const ui::Rect client = GetClientRect();
  before.dialogWidth = client.Width();
  before.dialogHeight = client.Height();
  const ChoiceLayout after = LayOutChoices(before, SituationLines(situationText), widthPercent, choiceCount, showCancel);

  // kOwnIndex values become indexes before the comparison, so defaultValue is matched against
  // final values. The last match wins. With no match Ok stays disabled until a radio is clicked.
  int preselected = -1;
  for (int i = 0; i < choiceCount; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    if (choiceValues[k] == kOwnIndex) choiceValues[k] = i;
    if (choiceValues[k] == defaultValue) preselected = i;
    SetItemText(kChoiceButtonIds[k], choiceTexts[k]);
  }
  Item(kChoiceSituationGroup).Move(after.situationGroup);
  Item(kChoiceSituationText).Move(after.situationText);
  Item(kChoiceActionsGroup).Move(after.actionsGroup);
  Item(ui::IDOK).Move(after.ok);
  Item(ui::IDCANCEL).Move(after.cancel);
  for (std::size_t i = 0; i < 8; ++i) {
    Item(kChoiceButtonIds[i]).Move(after.choices[i]);
    Item(kChoiceButtonIds[i]).Show(after.choiceVisible[i]);
  }
  Resize(after.dialogWidth, after.dialogHeight);
  CheckRadio(kChoiceButtonIds[0], preselected);
  Item(ui::IDOK).Enable(preselected >= 0);
  return true;
}

void ActionChoiceDlg::OnChoiceClicked() { Item(ui::IDOK).Enable(true); }

// Without a checked choice in range, resultValue keeps whatever it held before.
void ActionChoiceDlg::OnOK() {
  const int selected = GetCheckedRadio(kChoiceButtonIds[0]);
  if (selected >= 0 && selected < choiceCount) resultValue = choiceValues[static_cast<std::size_t>(selected)];
  EndDialog(ui::IDOK);
}

}  // namespace dialogs
