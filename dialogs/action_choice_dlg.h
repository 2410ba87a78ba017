#pragma once
// The question box with up to eight choices that grows to fit its text.
#include <array>
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace dialogs {

// Control ids of the choice dialog.
enum ActionChoiceIds : int {
  kChoiceSituationGroup = 4145,
  kChoiceSituationText = 4760,
  kChoiceActionsGroup = 4143,
};
// The eight radio buttons, in order.
inline constexpr std::array<int, 8> kChoiceButtonIds = {4744, 4745, 4746, 4747, 4748, 4749, 4761, 4762};

// The resizing rules, apart from any window: rectangles in the dialog's
// pixels before and after.
struct ChoiceLayout {
  ui::Rect situationGroup, situationText, actionsGroup, ok, cancel;
  std::array<ui::Rect, 8> choices;
  int dialogWidth = 0;
  int dialogHeight = 0;
  std::array<bool, 8> choiceVisible{};
};

// 1 + the line feeds that are followed by more text.
int SituationLines(const std::string& text);

// Applies the rules to the template's layout for the given text lines, width
// percent, number of choices in use and Cancel shown or not.
ChoiceLayout LayOutChoices(const ChoiceLayout& layout, int lines, int widthPercent, int choiceCount, bool showCancel);

class ActionChoiceDlg : public ui::Dialog {
public:
  static constexpr int kOwnIndex = 0x8000;  // a choice value that stands for the choice's index
  static constexpr int kMaxChoices = 8;

  explicit ActionChoiceDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Returns the index where the choice went; -1 when eight exist already,
  // -2 when the text is missing, -3 when it is empty.
  int AddChoice(const char* text, int value = kOwnIndex, int position = -1);
  // Returns the index, -1 when out of range.
  int RemoveChoice(int index);

  // Set by the caller before running the dialog.
  std::string caption;           // empty keeps the template's
  std::string situationTitle;    // empty keeps the template's
  std::string situationText;
  std::array<std::string, kMaxChoices> choiceTexts;
  std::array<int, kMaxChoices> choiceValues;
  int choiceCount = 0;
  int defaultValue = -1;
  int widthPercent = 100;
  bool showCancel = true;
  // The value of the confirmed choice; -1 when cancelled.
  int resultValue = -1;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  void OnChoiceClicked();
};

}  // namespace dialogs
