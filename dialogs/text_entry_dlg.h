#pragma once
// A one-line text prompt (dialog 479): the host transcript export asks for
// the system's name with the default caption and prompt; the DCP monitor
// sets its own to take a UI command. The caller reads `text` after OK;
// Cancel leaves it as the caller set it.
#include <string>

#include "ui/dialog.h"

namespace dialogs {

enum TextEntryDlgIds : int { kTextEntryDlgId = 479, kTextEntryPrompt = 4125, kTextEntryField = 4707 };

class TextEntryDlg : public ui::Dialog {
public:
  // The edit takes no more: a 41st character cannot be typed or pasted.
  static constexpr int kMaxText = 40;
  explicit TextEntryDlg(ui::Dialog* parent = nullptr);
  static ui::DialogTemplate MakeTemplate();

  std::string caption = "Enter Name for System";
  std::string prompt = "Name for system to be exported:";
  std::string text;

protected:
  bool OnInitDialog() override;
  void OnOK() override;
};

}  // namespace dialogs
