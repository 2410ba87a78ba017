#pragma once
// "System Problems" (dialog 484): the system problems report of
// system_problems_report.h, built once when the dialog opens and shown in a
// box and in the dialog. Other callers (the DCP monitor's snapshot) build
// the report without showing the dialog.
#include <string>

#include "ui/dialog.h"

namespace sysdef {
class SystemTree;
}

namespace unitsetup {

enum SystemProblemsDlgIds : int {
  kSystemProblemsDlgId = 484,
  kSystemProblemsTextId = 4740,
};

// What BuildReport does besides building (flags may be combined; any of
// them adds the separator and appends to the history file).
enum SystemProblemsFlags : int {
  kProblemsShowInDialog = 1,
  kProblemsShowInBox = 2,
  kProblemsOpenLastViewed = 4,
};

ui::DialogTemplate SystemProblemsDlgTemplate();

class SystemProblemsDlg final : public ui::Dialog {
public:
  // `tree`: the current system, whose bad cards the report names.
  explicit SystemProblemsDlg(ui::Dialog* parent = nullptr, const sysdef::SystemTree* tree = nullptr);

  // The report from the problem table, the host's system and the clock, as
  // the flags say; returns it without the separator line.
  std::string BuildReport(int flags);
  const std::string& Report() const { return report_; }

protected:
  bool OnInitDialog() override;

private:
  const sysdef::SystemTree* tree_;
  std::string report_;
};

}  // namespace unitsetup
