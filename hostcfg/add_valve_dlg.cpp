/*
 * Edits one valve block in a form. The fields open with the block's values, and OK writes the
 * whole block back only when every field passes its check. The output is shown counted from 1 and
 * stored counted from 0. The block is held by reference, so it must outlive the dialog.
 */
#include "hostcfg/add_valve_dlg.h"

#include "platform/message_box.h"
#include "ui/interaction.h"

namespace hostcfg {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate AddValveDlg::MakeTemplate() {
  return ui::DialogTemplate{405, "Add Valve", 8, 186, 136,
                            {Ctl(-1, ControlKind::Static, "Valve Name :", 7, 9, 48, 10),
                             Ctl(kValveName, ControlKind::Edit, "", 60, 7, 80, 13),
                             Ctl(-1, ControlKind::Static, "Net :", 7, 27, 48, 10),
                             Ctl(kValveNet, ControlKind::Edit, "", 60, 25, 40, 13, ui::kNumber),
                             Ctl(-1, ControlKind::Static, "Unit :", 7, 45, 48, 10),
                             Ctl(kValveUnit, ControlKind::Edit, "", 60, 43, 40, 13, ui::kNumber),
                             Ctl(-1, ControlKind::Static, "Output :", 7, 63, 48, 10),
                             Ctl(kValveOutput, ControlKind::Edit, "", 60, 61, 40, 13, ui::kNumber),
                             Ctl(-1, ControlKind::GroupBox, "Spray Duration (minutes)", 7, 80, 120, 48),
                             Ctl(-1, ControlKind::Static, "Water :", 14, 95, 44, 10),
                             Ctl(kValveWater, ControlKind::Edit, "", 62, 93, 50, 13, ui::kNumber),
                             Ctl(-1, ControlKind::Static, "Fertiliser :", 14, 111, 44, 10),
                             Ctl(kValveFertiliser, ControlKind::Edit, "", 62, 109, 50, 13, ui::kNumber),
                             Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 134, 94, 46, 14),
                             Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 134, 113, 46, 14)}};
}

// edit only changes the caption; both modes fill and save the fields the same way.
AddValveDlg::AddValveDlg(ui::Dialog* parent, bool edit, ValveBlock& shared)
    : Dialog(MakeTemplate(), parent, "AddValveDlg"), edit_(edit), shared_(shared) {}

bool AddValveDlg::OnInitDialog() {
  if (edit_) SetCaption("Edit Valve");
  SetItemText(kValveName, shared_.name);
  SetItemInt(kValveNet, shared_.net);
  SetItemInt(kValveUnit, shared_.unit);
  // A stored output of 0 shows as 1.
  SetItemInt(kValveOutput, shared_.output + 1);
  SetItemInt(kValveWater, shared_.water);
  SetItemInt(kValveFertiliser, shared_.fertiliser);
  return true;
}

void AddValveDlg::OnOK() {
  int net = 0, unit = 0, output = 0, water = 0, fertiliser = 0;
  // Fields are checked in this order, and the first one out of range stops OK, leaving the dialog
  // open and the block untouched. The ranges fit the casts below: net up to 254 and unit up to 255
  // in a byte, output 1 to 8 stored as 0 to 7, and water from 1 and fertiliser from 0 up to 65535
  // in 16 bits.
  if (!ui::GetIntInRange(*this, kValveNet, 0, 254, &net) || !ui::GetIntInRange(*this, kValveUnit, 0, 255, &unit) ||
      !ui::GetIntInRange(*this, kValveOutput, 1, 8, &output) ||
      !ui::GetIntInRange(*this, kValveWater, 1, 65535, &water) ||
      !ui::GetIntInRange(*this, kValveFertiliser, 0, 65535, &fertiliser))
    return;
  std::string name = GetItemText(kValveName);
  // An empty name is reported before spaces. Only a space or a tab counts, and the focus goes back
  // to the name field.
  const char* refusal = name.empty() ? kEnterValveName
                        : name.find_first_of(" \t") != std::string::npos ? kNoSpacesInName
                                                                         : nullptr;
  if (refusal) {
    ui::MessageBox(refusal, ui::kProgramCaption, platform::kMbOk | platform::kMbIconWarning, this);
    Item(kValveName).SetFocus();
    return;
  }
  // The host keeps 15 characters of a name, as the field takes them.
  if (name.size() > kValveNameMax) name.resize(kValveNameMax);
  // One assignment after all the checks, so Cancel or a refused OK leaves the caller's block as it
  // was.
  shared_ = ValveBlock{name,
                       static_cast<uint8_t>(net),
                       static_cast<uint8_t>(unit),
                       static_cast<uint8_t>(output - 1),
                       static_cast<uint16_t>(water),
                       static_cast<uint16_t>(fertiliser)};
  EndDialog(ui::IDOK);
}

}  // namespace hostcfg
