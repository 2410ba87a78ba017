// The two device runs of the route-table dialog, each on a worker behind
// the Saving box: the base check as the dialog opens and the programming.
// Their outcome is shown, and the dialog closed, on the UI thread once the
// box has gone.
#include <fstream>

#include "devicelink/link/link_session.h"
#include "dialogs/saving_dlg.h"
#include "monitor/engine/dcp/dcp_monitor_engine.h"
#include "route/dialog/route_table_dlg.h"
#include "route/route_compile_file.h"
#include "route/route_marks.h"
#include "ui/interaction.h"

namespace routedlg {

namespace {

// The run's progress on the Saving box, from the worker.
class SavingProgress final : public route::RouteProgress {
public:
  explicit SavingProgress(dialogs::SavingDlg& box) : box_(box) {}
  void Status(const std::string& text) override { box_.SetTexts(text, ""); }
  void Range(int steps) override { box_.SetStepRange(steps); }
  void Step() override { box_.StepProgress(); }

private:
  dialogs::SavingDlg& box_;
};

// Route commands to the base as the DCP engine's text tasks.
class EngineCommands final : public route::RouteCommandSink {
public:
  explicit EngineCommands(monitor::DcpMonitorEngine& engine) : engine_(engine) {}
  void SendText(const std::string& word, const std::string& argument, uint32_t pauseMs) override {
    (void)engine_.SendTextTask(monitor::BaseTargetCode, word, argument, pauseMs);
  }

private:
  monitor::DcpMonitorEngine& engine_;
};

}  // namespace

route::BaseTarget RouteTableDlg::Target() {
  route::BaseTarget target;
  target.hostV3 = opening_.hostV3;
  target.hostVersionText = opening_.connectedVersion;
  target.hostFirmwareNumber = opening_.deviceFirmwareNumber;
  target.reconnect = opening_.reconnect;
  return target;
}

bool RouteTableDlg::CheckBaseBehindSavingBox() {
  dialogs::SavingDlg box(this);
  box.captionText = "Checking Base";
  box.statusText = "Waiting for Base";
  box.canCancel = false;
  SavingProgress progress(box);
  route::CheckResult result;
  int baseUnit = 0;
  box.worker = [&](dialogs::SavingDlg& saving) {
    route::BaseTarget target = Target();
    target.progress = &progress;
    route::BaseProgrammer programmer(target);
    result = programmer.CheckBase(route::CheckMode::Full);
    baseUnit = programmer.BaseUnit();
    saving.EndDialog(ui::IDOK);
  };
  // Closed from outside meanwhile: nothing more is shown, and the opening stops.
  if (!box.RunForOwner()) return false;
  if (result.value == 0) {
    if (!result.warning.empty()) Warn(result.warning);
    return false;
  }
  baseVersion_ = result.value;
  baseUnit_ = baseUnit;
  return true;
}

void RouteTableDlg::OnProgram() {
  if (loadedLayout_.empty()) return;
  route::MarkRouteRun(route::kMarkProgramStart);
  const std::string routeFile = route::RouteFilePath(loadedLayout_);
  if (!std::ifstream(routeFile, std::ios::binary)) {
    char text[300];
    std::snprintf(text, sizeof text, "Error opening temporary file %.220s", routeFile.c_str());
    Warn(text);
    return;
  }
  if (opening_.hostV3 && !engine_) engine_ = std::make_unique<monitor::DcpMonitorEngine>();
  dialogs::SavingDlg box(this);
  box.captionText = "Programming Route Table";
  box.statusText = "";
  box.canCancel = false;
  SavingProgress progress(box);
  std::unique_ptr<EngineCommands> commands;
  if (engine_) {
    engine_->baseUnitId = baseUnit_;
    commands = std::make_unique<EngineCommands>(*engine_);
  }
  route::ProgramOutcome outcome;
  box.worker = [&](dialogs::SavingDlg& saving) {
    route::BaseTarget target = Target();
    target.progress = &progress;
    target.commands = commands.get();
    route::BaseProgrammer programmer(target);
    programmer.SetBaseVersion(baseVersion_);
    outcome = programmer.ProgramRouteData(routeFile, linesWritten_);
    saving.EndDialog(ui::IDOK);
  };
  // Closed from outside while it programmed: the programming has finished
  // (cut short it would leave the base without a table); there is no window
  // left to tell or to close.
  if (!box.RunForOwner()) return;
  if (outcome.success) Inform(outcome.text);
  else Warn(outcome.text);
  route::MarkRouteRun(route::kMarkProgramOutcomeShown);
  if (outcome.closeDialog) OnCancel();
}

}  // namespace routedlg
