// "Radio Compliance", the PC's default radio compliance (compliance_dlg.h).
#include "unitsetup/radiosetup/compliance_dlg.h"

#include "configdb/connections/db_connections.h"
#include "devicelink/link/link_state.h"
#include "platform/profile.h"
#include "unitsetup/radio/compliance.h"

namespace unitsetup {

namespace {

ui::DialogTemplate ComplianceTemplate() {
  ui::DialogTemplate t{kComplianceDlgId, "Radio Compliance", 8, 262, 142, {}};
  // Row i of kRows gives button i its name, band and power texts, so the row order is the order
  // CheckRadio and GetCheckedRadio count in.
  static const char* const kRows[radio::kComplianceButtons][3] = {
      {"None", "Unlimited", "Unlimited"},
      {"Australia", "433.050 - 434.790 MHz", "25 mW"},
      {"CE  (EU)", "433.050 - 434.790 MHz", "10 mW"},
      {"FCC", "450.000 - 470.000 MHz", "120 mW"},
      {"U.K.", "458.500 - 459.100 MHz", "10 mW"},
  };
  t.controls.push_back(ui::Ctl(4739, ui::ControlKind::GroupBox, "Radio Compliance", 7, 4, 248, 96));
  for (int i = 0; i < radio::kComplianceButtons; ++i) {
    const int y = 16 + i * 14;
    // Only the first button carries kGroup, starting the group the following buttons join.
    t.controls.push_back(ui::Ctl(kComplianceFirstRadioId + i, ui::ControlKind::Radio, kRows[i][0], 14, y, 64, 11,
                                 i == 0 ? ui::kGroup : ui::kNoStyle));
  }
  // The radios form one group only when no other control stands between
  // them, so their texts follow them.
  for (int i = 0; i < radio::kComplianceButtons; ++i) {
    const int y = 16 + i * 14;
    // Band texts take ids from 4760 and power texts from 4770, one of each per row.
    t.controls.push_back(ui::Ctl(4760 + i, ui::ControlKind::Static, kRows[i][1], 84, y + 1, 100, 10));
    t.controls.push_back(ui::Ctl(4770 + i, ui::ControlKind::Static, kRows[i][2], 190, y + 1, 58, 10));
  }
  t.controls.push_back(ui::Ctl(kComplianceWarningId, ui::ControlKind::Static,
                               "WARNING !    Failure to observe local regulations may invalidate your authority to "
                               "operate this equipment.",
                               7, 104, 150, 32));
  t.controls.push_back(ui::Ctl(ui::IDOK, ui::ControlKind::DefPushButton, "OK", 162, 120, 44, 14));
  t.controls.push_back(ui::Ctl(ui::IDCANCEL, ui::ControlKind::PushButton, "Cancel", 211, 120, 44, 14));
  return t;
}

}  // namespace

// The template is built afresh for each dialog; programFolder is kept for OnOK.
ComplianceDlg::ComplianceDlg(ui::Dialog* parent, std::string programFolder)
    : ui::Dialog(ComplianceTemplate(), parent, "ComplianceDlg"), programFolder_(std::move(programFolder)) {}

bool ComplianceDlg::OnInitDialog() {
  // Clears the abort flag that Cancel sets.
  devicelink::CommsAbortFlag().store(0);
  // With no stored value the dialog starts from scheme 1.
  stored_ = platform::AppProfile().GetInt("Radio", "Compliance", 1);
  // A scheme no button stands for (one chosen from the country) shows no
  // choice rather than "None", which would widen it.
  CheckRadio(kComplianceFirstRadioId, radio::ComplianceButtonOf(stored_));
  return true;
}

void ComplianceDlg::OnOK() {
  // ComplianceChoiceOnOk works from the checked button together with the stored scheme; the result
  // is saved to the profile, then applied to a connection set given the program folder.
  const int scheme = radio::ComplianceChoiceOnOk(GetCheckedRadio(kComplianceFirstRadioId), stored_);
  platform::AppProfile().WriteInt("Radio", "Compliance", scheme);
  configdb::DbConnectionSet set;
  set.programFolder = programFolder_;
  radio::ApplyComplianceScheme(set, radio::kDefaultCompliance, scheme);
  EndDialog(ui::IDOK);
}

void ComplianceDlg::OnCancel() {
  // Sets the abort flag to 1, the value OnInitDialog cleared, and closes without saving.
  devicelink::CommsAbortFlag().store(1);
  EndDialog(ui::IDCANCEL);
}

// Applies the stored scheme without showing the dialog; with nothing stored it uses 0, not the
// dialog's starting 1.
void ApplyDefaultCompliance(const std::string& programFolder) {
  configdb::DbConnectionSet set;
  set.programFolder = programFolder;
  radio::ApplyComplianceScheme(set, radio::kDefaultCompliance,
                               platform::AppProfile().GetInt("Radio", "Compliance", 0));
}

}  // namespace unitsetup
