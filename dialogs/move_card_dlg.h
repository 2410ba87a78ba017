#pragma once
// A one-of-eight choice; the card editor uses it to pick the slot a card
// moves to.
#include <array>

#include "ui/dialog.h"

namespace dialogs {

enum RadioDlgIds : int { kRadioGroupBox = 3342 };
inline constexpr std::array<int, 8> kRadioOptionIds = {3309, 3322, 3325, 3326, 3328, 3329, 3340, 3341};

class RadioDlg : public ui::Dialog {
public:
  explicit RadioDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  // Set by the caller before DoModal; texts are the caller's.
  const char* groupTitle = nullptr;
  std::array<const char*, 8> optionTexts{};  // when the first is null the template's texts stay
  const char* caption = nullptr;
  int optionCount = 8;
  int selection = -1;  // in and out
  unsigned char changed = 0;

protected:
  bool OnInitDialog() override;
  void OnOK() override;

private:
  int radioValue_ = -1;
};

}  // namespace dialogs
