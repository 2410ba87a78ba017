#include "dialogs/edit_dialogs.h"

#include "ui/data_exchange.h"
#include "ui/interaction.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

EditBaseDlg::EditBaseDlg(ui::DialogTemplate tmpl, ui::Dialog* parent, std::string className)
    : Dialog(std::move(tmpl), parent, std::move(className)) {}

EditBaseDlg::~EditBaseDlg() { DestroyWindow(); }

void EditBaseDlg::OnCancel() {
  changed = false;
  EndDialog(ui::IDCANCEL);
}

// ---- unit id ----

ui::DialogTemplate EditUnitDlg::MakeTemplate() {
  return ui::DialogTemplate{427, "Unit Properties", 8, 170, 60,
                            {Ctl(-1, ControlKind::Static, "Unit ID:", 10, 12, 50, 10),
                             Ctl(kEditUnitId, ControlKind::Edit, "", 64, 10, 60, 13, ui::kNumber),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 24, 38, 50, 14),
                             Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 96, 38, 50, 14)}};
}

EditUnitDlg::EditUnitDlg(ui::Dialog* parent) : EditBaseDlg(MakeTemplate(), parent, "EditUnitDlg") {}

bool EditUnitDlg::OnInitDialog() {
  SetItemInt(kEditUnitId, unitId);
  return true;
}

void EditUnitDlg::OnOK() {
  int value = 0;
  if (!ui::GetIntInRange(*this, kEditUnitId, kMinUnit, kMaxUnit, &value)) return;
  if (value != unitId || changed) changed = true;
  unitId = value;
  EndDialog(ui::IDOK);
}

// ---- analog input ----

ui::DialogTemplate EditAiDlg::MakeTemplate() {
  return ui::DialogTemplate{428, "Analog Input Properties", 8, 170, 56,
                            {Ctl(kEditAiFloat, ControlKind::CheckBox, "Floating point data", 12, 12, 140, 10),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 24, 34, 50, 14),
                             Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 96, 34, 50, 14)}};
}

EditAiDlg::EditAiDlg(ui::Dialog* parent) : EditBaseDlg(MakeTemplate(), parent, "EditAiDlg") {}

bool EditAiDlg::OnInitDialog() {
  Button(kEditAiFloat).SetCheck(floatingPoint != 0);
  return true;
}

void EditAiDlg::OnOK() {
  const int value = Button(kEditAiFloat).GetCheck() ? 1 : 0;
  if (value != floatingPoint || changed) changed = true;
  floatingPoint = value;
  EndDialog(ui::IDOK);
}

// ---- one number with limits ----

std::string ValueRangeMessage(int minimum, int maximum) {
  return "Error !\n\nValue must be between " + std::to_string(minimum) + " and " + std::to_string(maximum);
}

ui::DialogTemplate EditValueDlg::MakeTemplate() {
  return ui::DialogTemplate{463, "Edit Value", 8, 200, 74,
                            {Ctl(kEditValueAbove, ControlKind::Static, "", 10, 8, 180, 18),
                             Ctl(kEditValueNumber, ControlKind::Edit, "", 10, 30, 70, 13, ui::kNumber),
                             Ctl(kEditValueAfter, ControlKind::Static, "", 86, 32, 104, 10),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 40, 52, 50, 14),
                             Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 110, 52, 50, 14)}};
}

EditValueDlg::EditValueDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "EditValueDlg") {}

EditValueDlg::~EditValueDlg() { DestroyWindow(); }

bool EditValueDlg::OnInitDialog() {
  SetCaption(caption);
  SetItemText(kEditValueAbove, labelAbove);
  SetItemText(kEditValueAfter, labelAfter);
  SetItemInt(kEditValueNumber, number);
  return true;
}

void EditValueDlg::OnOK() {
  int value = 0;
  if (!ui::GetInt(*this, kEditValueNumber, &value)) return;
  if (value < minimum || value > maximum) {
    ui::MessageBox(ValueRangeMessage(minimum, maximum), ui::kProgramCaption, platform::kMbOk | platform::kMbIconError, this);
    Item(kEditValueNumber).SetFocus();
    return;
  }
  number = value;
  EndDialog(ui::IDOK);
}

}  // namespace dialogs
