#pragma once
// "Radio Compliance": the default radio compliance of this PC, one of five
// schemes, stored in the profile and applied to the default slot.
#include <string>

#include "ui/dialog.h"

namespace unitsetup {

constexpr int kComplianceDlgId = 474;
constexpr int kComplianceFirstRadioId = 4740;  // five radios, one after another
constexpr int kComplianceWarningId = 4750;

class ComplianceDlg : public ui::Dialog {
public:
  explicit ComplianceDlg(ui::Dialog* parent, std::string programFolder);
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  std::string programFolder_;
  int stored_ = 1;
};

// Reads the profile's scheme and applies it to the default slot; the main
// dialog calls it once at start-up.
void ApplyDefaultCompliance(const std::string& programFolder);

}  // namespace unitsetup
