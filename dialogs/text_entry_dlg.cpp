#include "dialogs/text_entry_dlg.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate TextEntryDlg::MakeTemplate() {
  ui::DialogTemplate t{kTextEntryDlgId, "Enter Name for System", 8, 220, 66, {}};
  t.controls = {
      Ctl(kTextEntryPrompt, ControlKind::Static, "", 7, 7, 206, 10),
      Ctl(kTextEntryField, ControlKind::Edit, "", 7, 20, 206, 13),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 102, 45, 50, 14),
      Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 163, 45, 50, 14),
  };
  return t;
}

TextEntryDlg::TextEntryDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "TextEntryDlg") {}

bool TextEntryDlg::OnInitDialog() {
  SetCaption(caption);
  SetItemText(kTextEntryPrompt, prompt);
  SetItemText(kTextEntryField, text.substr(0, kMaxText));
  return true;
}

void TextEntryDlg::OnOK() {
  text = GetItemText(kTextEntryField).substr(0, kMaxText);
  EndDialog(ui::IDOK);
}

}  // namespace dialogs
