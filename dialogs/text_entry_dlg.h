#pragma once
// A one-line name prompt (dialog 479). Least form: the caption, the prompt,
// the field of at most 40 characters and OK / Cancel; the caller reads
// `text` after OK.
#include <string>

#include "ui/dialog.h"

namespace dialogs {

enum TextEntryDlgIds : int { kTextEntryDlgId = 479, kTextEntryPrompt = 4791, kTextEntryField = 4792 };

class TextEntryDlg : public ui::Dialog {
public:
  static constexpr std::size_t kMaxText = 40;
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
