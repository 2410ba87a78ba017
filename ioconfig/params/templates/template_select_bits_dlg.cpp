// The "Select Bits" dialog (template_select_bits_dlg.h).
#include "ioconfig/params/templates/template_select_bits_dlg.h"

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

// The mask's width, which caps the list at 32 names.
constexpr std::size_t kMaskBits = 32;

// Names are copied in order until the first empty one or the 32nd: {"A", "", "C"} shows only "A",
// and 40 names show the first 32.
std::vector<CString> ShownBitNames(const std::vector<CString>& names) {
  std::vector<CString> shown;
  for (const CString& name : names) {
    if (name.IsEmpty() || shown.size() == kMaskBits) break;
    shown.push_back(name);
  }
  return shown;
}

ui::DialogTemplate SelectBitsDlg::MakeTemplate() {
  return {kSelectBitsDlgId,
          "Select Bits",
          8,
          186,
          150,
          {Ctl(kSelectBitsList, ControlKind::ListBox, "", 7, 7, 116, 136, ui::kVScroll),
           Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 129, 7, 50, 14),
           Ctl(ui::IDCANCEL, ControlKind::PushButton, "Cancel", 129, 24, 50, 14)}};
}

SelectBitsDlg::SelectBitsDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CSelectBitsDlg") {}

bool SelectBitsDlg::OnInitDialog() {
  for (const CString& name : ShownBitNames(bitNames)) ListBox(kSelectBitsList).AddString(name.str());
  return true;
}

// The mask is set to 0 whatever the list's selection; bitNames is left as it was.
void SelectBitsDlg::OnOK() {
  mask = 0;
  EndDialog(ui::IDOK);
}

}  // namespace ioconfig
