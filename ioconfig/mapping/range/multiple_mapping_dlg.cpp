// Dialog 166 "Multiple Mapping" (multiple_mapping_dlg.h).
#include "ioconfig/mapping/range/multiple_mapping_dlg.h"

#include <string>

namespace ioconfig {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate MultipleMappingDlg::MakeTemplate() {
  // The controls follow: the three radios form one group starting at Stop Operation, and the check
  // box starts a group of its own.
  ui::DialogTemplate t{kMultipleMappingDlgId, "Multiple Mapping", 8, 330, 190, {}, true};
  t.controls = {
      Ctl(kMultipleMappingQuestion, ControlKind::Edit, "", 15, 12, 300, 24, ui::kReadOnly),
      Ctl(kMultipleMappingActions, ControlKind::GroupBox, "Actions", 15, 45, 190, 110),
      Ctl(kStopOperationRadio, ControlKind::Radio, "Stop Operation", 28, 68, 160, 22, ui::kGroup),
      Ctl(kSkipAddressRadio, ControlKind::Radio, "Skip Address", 28, 94, 160, 22),
      Ctl(kUnmapAllRadio, ControlKind::Radio, "Unmap All", 28, 120, 160, 22),
      Ctl(kSameForOthersBox, ControlKind::CheckBox, "Same for Others", 215, 68, 110, 22, ui::kGroup),
      Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 235, 155, 80, 26),
  };
  return t;
}

MultipleMappingDlg::MultipleMappingDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "CMultipleMappingDlg") {
  // Each click records its action at once, so action holds the last radio clicked even before OK.
  On(ui::BN_CLICKED, kStopOperationRadio, [this] { action = MultipleMappingAction::kStop; });
  On(ui::BN_CLICKED, kSkipAddressRadio, [this] { action = MultipleMappingAction::kSkip; });
  On(ui::BN_CLICKED, kUnmapAllRadio, [this] { action = MultipleMappingAction::kUnmapAll; });
}

bool MultipleMappingDlg::OnInitDialog() {
  // The question names the address the caller set before DoModal.
  SetItemText(kMultipleMappingQuestion, "Address " + std::to_string(address) + " has multiple mappings.");
  // "Same for Others" starts checked, so an OK that leaves it alone makes the answer stand for
  // every later address.
  Button(kSameForOthersBox).SetCheck(true);
  // The radio already checked sets the starting action; with none checked, Stop is checked and
  // chosen.
  if (Button(kSkipAddressRadio).GetCheck()) {
    action = MultipleMappingAction::kSkip;
  } else if (Button(kUnmapAllRadio).GetCheck()) {
    action = MultipleMappingAction::kUnmapAll;
  } else {
    Button(kStopOperationRadio).SetCheck(true);
    action = MultipleMappingAction::kStop;
  }
  return true;
}

void MultipleMappingDlg::OnOK() {
  // Only the check box is read here; action is already kept up to date by the click handlers.
  sameForOthers = Button(kSameForOthersBox).GetCheck();
  EndDialog(ui::IDOK);
}

MultipleMappingAnswer AskMultipleMapping(ui::Dialog* parent, int address) {
  MultipleMappingDlg prompt(parent);
  prompt.address = address;
  // A prompt closed another way must not unmap what the user did not agree to.
  if (prompt.DoModal() != ui::IDOK) return {};
  return {prompt.action, prompt.sameForOthers};
}

// Walks the addresses in order and keeps those with at most one mapping without asking. The first
// answer with sameForOthers is reused for every later multi-mapped address. For example, A(2),
// B(1), C(3) with the answer Skip plus Same for A gives {B}, and C is never asked.
std::optional<std::vector<UnmapAddress>> ChooseAddressesToUnmap(const std::vector<UnmapAddress>& selected,
                                                                const MultipleMappingPrompt& ask) {
  std::vector<UnmapAddress> kept;
  std::optional<MultipleMappingAnswer> standing;
  for (const UnmapAddress& a : selected) {
    if (a.mappings > 1) {
      MultipleMappingAnswer answer;
      if (standing) {
        answer = *standing;
      } else {
        answer = ask(a.address);
        if (answer.sameForOthers) standing = answer;
      }
      // Stop discards the whole choice, including the addresses already kept.
      if (answer.action == MultipleMappingAction::kStop) return std::nullopt;
      if (answer.action == MultipleMappingAction::kSkip) continue;
    }
    kept.push_back(a);
  }
  return kept;
}

}  // namespace ioconfig
