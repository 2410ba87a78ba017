/*
 * Supplies the default HostArchiveService, which opens a LinkSession of its own for each host
 * operation. HostArchives returns a service installed with SetHostArchiveService, or a
 * function-static loader otherwise. BusyCaptureProgress forwards a capture read's progress to an
 * optional busy box. FetchAndQueueHostArchive chains the fetch to either a failure message or a
 * queued import.
 */
#include "app/host_archives.h"

#include <memory>

#include "app/corvane_dlg.h"
#include "app/identification.h"
#include "app/shell_state.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/shared/problem_table.h"
#include "dialogs/progress_box.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "sysdef/host/host_archives.h"
#include "sysdef/model/system_compiler.h"
#include "ui/interaction.h"

namespace app {

namespace {

// The loader's list, check and fetch over a session of their own on the
// connected host.
class LoaderHostArchives final : public HostArchiveService {
public:
  int ListHostArchives(sysdef::SystemCompiler& model) override {
    int chosen = sysdef::kArchiveListNotRead;
    {
      devicelink::LinkSession link;
      chosen = model.ListHostArchives(link, UnitInfo().unitVersion, UnitInfo().unitEsn);
    }
    return chosen == sysdef::kArchiveListNotRead ? kArchiveListNotRead : 0;
  }
  int CheckHostArchive(sysdef::SystemCompiler& model) override { return model.CheckHostArchive(); }
  int FetchHostArchive(sysdef::SystemCompiler& model, const std::string& path) override {
    std::unique_ptr<dialogs::BusyDlg> box;
    // A busy box exists only when a main dialog is current. With no box, BusyCaptureProgress shows
    // nothing.
    if (CorvaneDlg* main = CorvaneDlg::Current()) {
      box = std::make_unique<dialogs::BusyDlg>(main);
      box->Create();
    }
    BusyCaptureProgress progress(box.get());
    devicelink::LinkSession link;
    return model.FetchHostArchive(link, path, &progress);
  }
};

HostArchiveService* g_service = nullptr;

}  // namespace

HostArchiveService& HostArchives() {
  // The loader is built on the first call, even when a service is already installed.
  static LoaderHostArchives loader;
  return g_service ? *g_service : loader;
}

void SetHostArchiveService(HostArchiveService* service) { g_service = service; }

void BusyCaptureProgress::Start(const std::string& caption, const std::string& text, int steps) {
  if (!box_) return;
  box_->Start(caption, text, steps);
  box_->ShowWindow(true);
}

void BusyCaptureProgress::Step() {
  if (box_) box_->Step();
}

void BusyCaptureProgress::Finish() {
  if (!box_) return;
  // How far the box went says in the debug log how much of the capture a
  // read collected.
  devicelink::LogText("((" + box_->GetCaption() + ": " + std::to_string(box_->Steps()) + " blocks))\r\n");
  box_->ShowWindow(false);
}

std::string ImportArchiveFile() { return platform::JoinPath(ProgramFolderOfRun(), "CVimporthoststvz.TVZ"); }

std::string FetchFailureText(int result) {
  switch (result) {
    case 0: return "No system captured in Host";
    case -1: return "System captured in Host appears empty";
    case -2: return "Couldn't open TVZ file";
    case -3: return "Error extracting capture from Host";
    case -4: return "Error loading capture from Host";
    default: return "Couldn't fetch capture from Host";
  }
}

bool FetchAndQueueHostArchive(ui::Dialog* parent, sysdef::SystemCompiler& model, unsigned flags) {
  const std::string file = ImportArchiveFile();
  const int fetched = HostArchives().FetchHostArchive(model, file);
  // Only 1 counts as success. Any other value shows its text and queues nothing.
  if (fetched != 1) {
    ui::MessageBox(FetchFailureText(fetched), "Error importing system from Host",
                   platform::kMbOk | platform::kMbIconInformation, parent);
    return false;
  }
  model.QueueArchiveImport(file, flags);
  // After the import is queued, bit 4 of problem table 0 is cleared.
  devicelink::ProblemSet(0, 4, 0);
  return true;
}

}  // namespace app
