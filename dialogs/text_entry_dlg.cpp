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
  ui::EditCtrl field = Edit(kTextEntryField);
  field.SetLimitText(kMaxText);
  field.RefuseControlCharacters();
  // The limit and the filter govern typing only: a starting text gets them
  // here, so what OK hands back always obeys both.
  std::string start;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) start += c;
  field.SetText(start);
  field.SetFocus();
  return false;  // the focus was set here
}

void TextEntryDlg::OnOK() {
  text = GetItemText(kTextEntryField);
  EndDialog(ui::IDOK);
}

}  // namespace dialogs
