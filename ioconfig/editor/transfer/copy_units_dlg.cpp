// "Copy Units" (template 154) (copy_units_dlg.h).
#include "ioconfig/editor/transfer/copy_units_dlg.h"

#include "configdb/lookups/esn.h"
#include "ui/interaction.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

// Each ui::kGroup flag starts a new radio group. "Child of Base"/"Same Parent" form one group and
// the two naming radios form another, so each BindRadio field holds a 0-based index within its
// group.
ui::DialogTemplate CopyUnitsDlg::MakeTemplate() {
  return ui::DialogTemplate{
      kCopyUnitsDlgId,
      "Copy Units",
      8,
      250,
      196,
      {Ctl(-1, ControlKind::Static, "Copies:", 10, 10, 50, 10),
       Ctl(kCopyUnitsCopies, ControlKind::Edit, "", 64, 8, 40, 13),
       Ctl(-1, ControlKind::Static, "Start ESN:", 10, 28, 50, 10),
       Ctl(kCopyUnitsStartEsn, ControlKind::Edit, "", 64, 26, 110, 13),
       Ctl(1201, ControlKind::GroupBox, "Mapping", 7, 44, 236, 42),
       Ctl(kCopyUnitsMap, ControlKind::CheckBox, "Copy map setting", 14, 56, 100, 10),
       Ctl(kCopyUnitsAlignmentLabel, ControlKind::Static, "Alignment", 14, 70, 50, 10),
       Ctl(kCopyUnitsAlignment, ControlKind::Combo, "", 64, 68, 110, 60, ui::kEditable),
       Ctl(1205, ControlKind::GroupBox, "Routing", 7, 90, 236, 26),
       Ctl(kCopyUnitsChildOfBase, ControlKind::Radio, "Child of Base", 14, 101, 90, 10, ui::kGroup),
       Ctl(kCopyUnitsSameParent, ControlKind::Radio, "Same Parent", 120, 101, 90, 10),
       Ctl(1221, ControlKind::GroupBox, "Naming", 7, 120, 236, 52),
       Ctl(kCopyUnitsSourceName, ControlKind::Radio, "Source unit name - Copy()", 14, 131, 200, 10, ui::kGroup),
       Ctl(kCopyUnitsEsnName, ControlKind::Radio, "Name + last 5 digits of ESN ", 14, 144, 120, 10),
       Ctl(kCopyUnitsPrefix, ControlKind::Edit, "", 136, 142, 60, 13),
       Ctl(kCopyUnitsPreview, ControlKind::Static, "", 136, 158, 100, 10),
       Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 64, 176, 50, 14),
       Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 136, 176, 50, 14)}};
}

// Each BindRadio is given the first radio of its group. The handlers keep enabling and the preview
// in step with the live controls, because the bound fields change only on UpdateData.
CopyUnitsDlg::CopyUnitsDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CCopyUnitsDlg") {
  BindRadio(kCopyUnitsChildOfBase, &routing);
  BindText(kCopyUnitsCopies, &copies);
  BindCheck(kCopyUnitsMap, &copyMap);
  BindText(kCopyUnitsStartEsn, &startEsn);
  BindText(kCopyUnitsAlignment, &alignment);
  BindRadio(kCopyUnitsSourceName, &naming);
  BindText(kCopyUnitsPrefix, &prefix);
  On(ui::BN_CLICKED, kCopyUnitsMap, [this] { EnableControls(); });
  On(ui::BN_CLICKED, kCopyUnitsSourceName, [this] { EnableControls(); });
  // Choosing the ESN naming moves focus to the prefix, which EnableControls has just enabled.
  On(ui::BN_CLICKED, kCopyUnitsEsnName, [this] {
    EnableControls();
    Item(kCopyUnitsPrefix).SetFocus();
  });
  On(ui::EN_CHANGE, kCopyUnitsPrefix, [this] { ShowPreview(); });
  On(ui::EN_CHANGE, kCopyUnitsStartEsn, [this] { ShowPreview(); });
}

// The combo is filled before the bound alignment text reaches it.
bool CopyUnitsDlg::OnInitDialog() {
  ui::ComboCtrl combo = Combo(kCopyUnitsAlignment);
  for (const char* choice : {"1 (Next address)", "8", "10"}) combo.AddString(choice);
  // For a two-wire system both routing radios are disabled, so `routing` keeps the value the
  // caller set (default 1, same parent).
  const bool twoWire = systemTypeId == 2;
  Item(kCopyUnitsChildOfBase).Enable(!twoWire);
  Item(kCopyUnitsSameParent).Enable(!twoWire);
  // The bound values reach the controls after this returns: the states
  // follow the fields here.
  Item(kCopyUnitsAlignmentLabel).Enable(copyMap);
  Item(kCopyUnitsAlignment).Enable(copyMap);
  Item(kCopyUnitsPrefix).Enable(naming == 1);
  // The preview is the prefix plus the last five characters of the ESN. For example, "Unit " and
  // "1234567" give "Unit 34567"; an ESN of five characters or fewer is shown whole.
  SetItemText(kCopyUnitsPreview, prefix + (startEsn.size() > 5 ? startEsn.substr(startEsn.size() - 5) : startEsn));
  Item(kCopyUnitsCopies).SetFocus();
  // Returns false because focus has been set on the copies edit by hand.
  return false;
}

// This reads the controls, not the fields, because the fields are stale until UpdateData.
void CopyUnitsDlg::EnableControls() {
  const bool mapping = Button(kCopyUnitsMap).GetCheck();
  Item(kCopyUnitsAlignmentLabel).Enable(mapping);
  Item(kCopyUnitsAlignment).Enable(mapping);
  // The index counts from the source-name radio, so 1 means the ESN-name radio is checked.
  Item(kCopyUnitsPrefix).Enable(GetCheckedRadio(kCopyUnitsSourceName) == 1);
}

void CopyUnitsDlg::ShowPreview() {
  const std::string esn = GetItemText(kCopyUnitsStartEsn);
  SetItemText(kCopyUnitsPreview, GetItemText(kCopyUnitsPrefix) + (esn.size() > 5 ? esn.substr(esn.size() - 5) : esn));
}

void CopyUnitsDlg::OnOK() {
  CString message;
  const CString esn(GetItemText(kCopyUnitsStartEsn));
  // The ESN is validated against the catalogue before UpdateData, so a rejected ESN leaves every
  // bound field unchanged.
  if (configdb::ValidateEsn(esn, message, catalogue, 0) != configdb::kEsnValid) {
    ui::MessageBox(message.str(), "Invalid ESN", platform::kMbOk | platform::kMbIconWarning, this);
    Edit(kCopyUnitsStartEsn).SetSel(0, -1);
    Item(kCopyUnitsStartEsn).SetFocus();
    return;
  }
  // This copies all controls into the fields; if that fails, the dialog stays open.
  if (!UpdateData(true)) return;
  // The prefix holds at most 40 characters.
  if (prefix.size() > 40) prefix.resize(40);
  EndDialog(ui::IDOK);
}

// Without UpdateData, every field except `copies` keeps the value it had before the dialog ran.
void CopyUnitsDlg::OnCancel() {
  copies = "0";
  EndDialog(ui::IDCANCEL);
}

}  // namespace ioconfig
