// "Merge" (template 167) (merge_dlg.h).
#include "ioconfig/editor/transfer/merge_dlg.h"

#include <utility>

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

// The three name and bus-type edits are read-only, so only Swap can change the names the caller
// reads back.
ui::DialogTemplate MergeDlg::MakeTemplate() {
  return ui::DialogTemplate{
      kMergeDlgId,
      "Merge",
      8,
      250,
      122,
      {Ctl(-1, ControlKind::Static, "Reference", 7, 9, 50, 10),
       Ctl(kMergeReference, ControlKind::Edit, "", 60, 7, 130, 13, ui::kReadOnly),
       Ctl(kMergeSwap, ControlKind::PushButton, "Swap", 196, 16, 46, 14),
       Ctl(-1, ControlKind::Static, "Subsidiary", 7, 27, 50, 10),
       Ctl(kMergeSubsidiary, ControlKind::Edit, "", 60, 25, 130, 13, ui::kReadOnly),
       Ctl(-1, ControlKind::Static, "Bustype", 7, 45, 50, 10),
       Ctl(kMergeBusType, ControlKind::Edit, "", 60, 43, 130, 13, ui::kReadOnly),
       Ctl(kMergeAddUnits, ControlKind::CheckBox, "Add any extra units from Subsidiary", 7, 64, 230, 10),
       Ctl(kMergeHonourRouting, ControlKind::CheckBox, "Honour Routing from Subsidiary", 7, 79, 230, 10),
       Ctl(ui::IDOK, ControlKind::DefPushButton, "Merge", 64, 100, 50, 14),
       Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 136, 100, 50, 14)}};
}

// Only Swap needs a handler here; OK comes through the OnOK override.
MergeDlg::MergeDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CMergeDlg") {
  On(ui::BN_CLICKED, kMergeSwap, [this] { OnSwap(); });
}

// The bus-type edit always shows referenceBusType, so after a swap it shows the new reference's
// bus.
void MergeDlg::ShowNames() {
  SetItemText(kMergeReference, referenceName.str());
  SetItemText(kMergeSubsidiary, subsidiaryName.str());
  SetItemText(kMergeBusType, referenceBusType.str());
}

// Swap stays disabled unless the caller set swapAllowed. The check boxes start from the caller's
// addUnits and honourRouting.
bool MergeDlg::OnInitDialog() {
  Item(kMergeSwap).Enable(swapAllowed);
  Button(kMergeAddUnits).SetCheck(addUnits);
  Button(kMergeHonourRouting).SetCheck(honourRouting);
  ShowNames();
  return true;
}

// The names need no reading here: OnSwap has already exchanged them in the fields the caller reads
// after DoModal.
void MergeDlg::OnOK() {
  addUnits = Button(kMergeAddUnits).GetCheck();
  honourRouting = Button(kMergeHonourRouting).GetCheck();
  EndDialog(ui::IDOK);
}

// The check boxes keep their states; pressing Swap twice restores the order.
void MergeDlg::OnSwap() {
  // The bus types move with the names, so each stays paired with its own system.
  std::swap(referenceName, subsidiaryName);
  std::swap(referenceBusType, subsidiaryBusType);
  ShowNames();
}

}  // namespace ioconfig
