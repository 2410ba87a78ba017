/*
 * Three small modal editors built from in-code templates: a unit id, an analog input's
 * floating-point flag, and one bounded integer. The unit and analog-input editors share
 * EditBaseDlg. Its changed flag is cleared on Cancel, and OnOK sets it only when the bound value
 * differs from what the caller put in. Each constructor binds a member to its control, and OnOK
 * calls UpdateData(true) to copy the control back. If that call fails, OnOK returns and the dialog
 * stays open. The value editor instead checks its own limits in OnOK and shows them in a message
 * box.
 */
#include "dialogs/edit_dialogs.h"

#include "ui/data_exchange.h"
#include "ui/interaction.h"

namespace dialogs {

using ui::ControlKind;
using ui::Ctl;

EditBaseDlg::EditBaseDlg(ui::DialogTemplate tmpl, ui::Dialog* parent, std::string className)
    : Dialog(std::move(tmpl), parent, std::move(className)) {}

void EditBaseDlg::OnCancel() {
  // Cancel reports no change, so the caller, who reads the value only when changed is set, keeps
  // its own copy.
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

EditUnitDlg::EditUnitDlg(ui::Dialog* parent) : EditBaseDlg(MakeTemplate(), parent, "EditUnitDlg") {
  // The unit id is bound with the limits kMinUnit..kMaxUnit (2..255); OnOK goes on only when
  // UpdateData(true) succeeds.
  BindInt(kEditUnitId, &unitId, kMinUnit, kMaxUnit);
}

void EditUnitDlg::OnOK() {
  // The caller's value is kept so that OK with an untouched or retyped-identical id leaves changed
  // false.
  const int before = unitId;
  if (!UpdateData(true)) return;
  if (unitId != before) changed = true;
  EndDialog(ui::IDOK);
}

// ---- analog input ----

ui::DialogTemplate EditAiDlg::MakeTemplate() {
  return ui::DialogTemplate{428, "Analog Input Properties", 8, 170, 56,
                            {Ctl(kEditAiFloat, ControlKind::CheckBox, "Floating point data", 12, 12, 140, 10),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 24, 34, 50, 14),
                             Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 96, 34, 50, 14)}};
}

EditAiDlg::EditAiDlg(ui::Dialog* parent) : EditBaseDlg(MakeTemplate(), parent, "EditAiDlg") {
  BindCheck(kEditAiFloat, &floatingPoint);
}

void EditAiDlg::OnOK() {
  // The check box state is compared as an int, so a changed flag means the box was toggled from
  // the caller's setting.
  const int before = floatingPoint;
  if (!UpdateData(true)) return;
  if (floatingPoint != before) changed = true;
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

EditValueDlg::EditValueDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "EditValueDlg") {
  BindText(kEditValueAbove, &labelAbove);
  BindText(kEditValueAfter, &labelAfter);
  // Bound without limits: OnOK checks the range against minimum and maximum, which the caller
  // sets; with both left at 0, only 0 is accepted.
  BindInt(kEditValueNumber, &number);
}

bool EditValueDlg::OnInitDialog() {
  // The template's title is fixed, so the caller's caption member is applied once the window
  // exists.
  SetCaption(caption);
  return true;
}

void EditValueDlg::OnOK() {
  const int before = number;
  if (!UpdateData(true)) return;
  // On an out-of-range value, the member is restored to the caller's number and the range is
  // shown, e.g. "between 1 and 10". Focus goes back to the edit and the dialog stays open.
  if (number < minimum || number > maximum) {
    number = before;
    ui::MessageBox(ValueRangeMessage(minimum, maximum), ui::kProgramCaption, platform::kMbOk | platform::kMbIconError, this);
    Item(kEditValueNumber).SetFocus();
    return;
  }
  EndDialog(ui::IDOK);
}

}  // namespace dialogs
