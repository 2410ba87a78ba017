// "System Problems" (system_problems_dlg.h).
#include "unitsetup/system/system_problems_dlg.h"

#include "devicelink/settings/comms_settings.h"
#include "platform/clock.h"
#include "sysdef/host/host_capture_info.h"
#include "ui/interaction.h"
#include "unitsetup/system/system_problems_report.h"

namespace unitsetup {

namespace {
// Shows the system problems report. BuildReport gathers the host capture's system name and
// version, the comms appearance, the tree and the local time; it builds the text, and with any
// flag set it also writes the report files and shows the report. OnInitDialog builds it once, for
// both the box and the dialog text. This separator must match the builder's own, because it is
// found and cut out by its text.
constexpr const char* kSeparator = "---------------------------------\n";
}  // namespace

ui::DialogTemplate SystemProblemsDlgTemplate() {
  ui::DialogTemplate t;
  t.id = kSystemProblemsDlgId;
  t.caption = "System Problems";
  t.width = 400;
  t.height = 260;
  t.controls = {
      ui::Ctl(kSystemProblemsTextId, ui::ControlKind::Static, "CURRENT PROBLEMS IN THE TAVIX SYSTEM", 8, 8, 384, 222),
      ui::Ctl(ui::IDOK, ui::ControlKind::DefPushButton, "Close", 172, 236, 56, 16),
      ui::Ctl(ui::IDCANCEL, ui::ControlKind::PushButton, "Cancel", 336, 236, 56, 16, ui::kHidden),
  };
  return t;
}

SystemProblemsDlg::SystemProblemsDlg(ui::Dialog* parent, const sysdef::SystemTree* tree)
    : ui::Dialog(SystemProblemsDlgTemplate(), parent, "SystemProblemsDlg"), tree_(tree) {}

std::string SystemProblemsDlg::BuildReport(int flags) {
  const sysdef::HostCaptureInfo host = sysdef::HostCapture();
  ProblemsReportContext context;
  context.hostSystemName = host.systemName;
  context.hostSystemVersion = host.systemVersion;
  context.appearance = devicelink::Comms().appearance;
  context.tree = tree_;
  context.now = platform::LocalTimeNow();
  // The separator line is added only when some flag is set, which is also when the files are
  // written.
  report_ = BuildProblemsReport(context, flags != 0);
  // With no flags the report is only kept and returned; it never holds a separator.
  if (flags == 0) return report_;
  std::string lastPath;
  // The last-viewed file is opened only when it was asked for, the folder could be made and its
  // write succeeded; otherwise lastPath stays empty.
  if (WriteProblemsReport(report_, host.systemName, (flags & kProblemsOpenLastViewed) != 0, &lastPath) &&
      !lastPath.empty())
    (void)ui::OpenFile(lastPath);
  // The files keep the separator; what is shown does not.
  if (const std::size_t at = report_.find(kSeparator); at != std::string::npos)
    report_.erase(at, std::string(kSeparator).size());
  if (flags & kProblemsShowInBox) ui::MessageBox(report_, "System Problems", platform::kMbOk | platform::kMbIconInformation, this);
  // The static text is set only when the dialog's window exists; a windowless caller gets just the
  // return value.
  if ((flags & kProblemsShowInDialog) && HasWindow()) SetItemText(kSystemProblemsTextId, report_);
  return report_;
}

bool SystemProblemsDlg::OnInitDialog() {
  BuildReport(kProblemsShowInDialog | kProblemsShowInBox);
  return true;
}

}  // namespace unitsetup
