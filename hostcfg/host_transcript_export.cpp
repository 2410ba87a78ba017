/*
 * Runs the user-started host transcript export. It asks for a name until TranscriptNameProblem
 * finds nothing or the user cancels, then opens the file and passes on any nonzero result. It
 * records the transcript under a busy box through a progress adapter, and reports a failed close
 * with 0. Incomplete sections are only warned about, and the result is still 1.
 */
#include "hostcfg/host_transcript_export.h"

#include "devicelink/unit/host_restart.h"
#include "dialogs/progress_box.h"
#include "dialogs/text_entry_dlg.h"
#include "hostcfg/logic/host/host_transcript.h"
#include "platform/message_box.h"
#include "ui/interaction.h"

namespace hostcfg {
namespace {

// Forwards the restart-progress calls to a busy box. It holds only a reference, so it must not
// outlive the box.
class BoxProgress final : public devicelink::RestartProgress {
public:
  explicit BoxProgress(dialogs::BusyDlg& box) : box_(box) {}
  void Start(const std::string& caption, const std::string& text, int steps) override {
    box_.Start(caption, text, steps);
  }
  void Step() override { box_.Step(); }

private:
  dialogs::BusyDlg& box_;
};

}  // namespace

int ExportHostTranscript(unsigned version, ui::Dialog* owner, const std::string& hostVersion,
                         const std::string& programFolder) {
  std::string name;
  for (;;) {
    dialogs::TextEntryDlg prompt(owner);
    // The last rejected name is offered again, so the user can correct it instead of retyping.
    prompt.text = name;
    if (prompt.DoModal() != ui::IDOK) return -1;
    name = prompt.text;
    const std::string problem = TranscriptNameProblem(name);
    if (problem.empty()) break;
    ui::MessageBox(problem, "Corvane", platform::kMbOk | platform::kMbIconWarning, owner);
  }
  const int opened = OpenTranscriptFile(programFolder, version, false, name, false, false);
  if (opened != 0) return opened;
  RecordedTranscript recorded;
  {
    dialogs::BusyDlg box(owner);
    box.Create();
    BoxProgress progress(box);
    recorded = RecordHostTranscript(version, hostVersion, progress);
    // The box goes before any message, so the warnings are not hidden behind it.
    box.DestroyWindow();
  }
  if (!recorded.closed) {
    ui::MessageBox(kExportFailedText, "Corvane", platform::kMbOk | platform::kMbIconWarning, owner);
    return 0;
  }
  const std::string warning = IncompleteSectionsWarning(recorded.incomplete);
  if (!warning.empty()) ui::MessageBox(warning, "Corvane", platform::kMbOk | platform::kMbIconWarning, owner);
  return 1;
}

}  // namespace hostcfg
