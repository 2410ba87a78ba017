// "Log Config" over hostlogs::LogConfigModel (log_cfg_dlg.h).
#include "monitor/hostlogs/log_cfg_dlg.h"

#include "devicelink/link/connection.h"
#include "devicelink/debug/debug_log.h"
#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "dialogs/progress_box.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "ui/interaction.h"

namespace monitor {

using ui::ControlKind;
using ui::Ctl;

ui::DialogTemplate LogCfgDlg::MakeTemplate() {
  ui::DialogTemplate t{kLogCfgDlgId, "Log Config", 8, 236, 86, {}};
  t.controls = {
      Ctl(-1, ControlKind::Static, "Unit :", 10, 12, 26, 8),
      Ctl(kCfgUnit, ControlKind::Edit, "", 38, 10, 30, 12, ui::kNumber),
      Ctl(-1, ControlKind::Static, "Every", 10, 32, 26, 8),
      Ctl(kCfgDays, ControlKind::Edit, "", 38, 30, 24, 12, ui::kNumber),
      Ctl(-1, ControlKind::Static, "Day(s)", 66, 32, 28, 8),
      Ctl(kCfgHours, ControlKind::Edit, "", 96, 30, 24, 12, ui::kNumber),
      Ctl(-1, ControlKind::Static, "hour(s) and", 124, 32, 44, 8),
      Ctl(kCfgMinutes, ControlKind::Edit, "", 170, 30, 24, 12, ui::kNumber),
      Ctl(-1, ControlKind::Static, "min(s)", 198, 32, 30, 8),
      Ctl(kCfgPrevious, ControlKind::PushButton, "<", 10, 52, 16, 14),
      Ctl(kCfgNext, ControlKind::PushButton, ">", 28, 52, 16, 14),
      Ctl(kCfgAdd, ControlKind::PushButton, "&Add", 50, 52, 40, 14),
      Ctl(kCfgRemove, ControlKind::PushButton, "&Remove", 94, 52, 40, 14),
      Ctl(kCfgUpdate, ControlKind::DefPushButton, "&Update", 140, 52, 42, 14, ui::kDisabled),
      Ctl(kCfgExit, ControlKind::PushButton, "E&xit", 186, 52, 42, 14),
      Ctl(kCfgPosition, ControlKind::Static, "", 186, 72, 42, 8, ui::kRight),
  };
  return t;
}

// The unit is bound to 1..255 and the minutes to 0..59, while days and hours have no bounds here.
// Every edit change goes to OnEdited.
LogCfgDlg::LogCfgDlg(ui::Dialog* parent) : Dialog(MakeTemplate(), parent, "LogCfgDlg") {
  BindInt(kCfgUnit, &unit_, 1, 255);
  BindInt(kCfgDays, &days_);
  BindInt(kCfgHours, &hours_);
  BindInt(kCfgMinutes, &minutes_, 0, 59);
  for (int id : {kCfgUnit, kCfgDays, kCfgHours, kCfgMinutes}) On(ui::EN_CHANGE, id, [this] { OnEdited(); });
  On(ui::BN_CLICKED, kCfgAdd, [this] { OnAdd(); });
  On(ui::BN_CLICKED, kCfgRemove, [this] { OnRemove(); });
  On(ui::BN_CLICKED, kCfgPrevious, [this] { OnStep(false); });
  On(ui::BN_CLICKED, kCfgNext, [this] { OnStep(true); });
  On(ui::BN_CLICKED, kCfgUpdate, [this] { OnUpdate(); });
  On(ui::BN_CLICKED, kCfgExit, [this] { OnExit(); });
}

LogCfgDlg::~LogCfgDlg() = default;

// Float flags come from each section's "float" key, defaulting to 0, before the configs are read.
// A failed Load ends the dialog through Post, after OnInitDialog has returned.
bool LogCfgDlg::OnInitDialog() {
  devicelink::LogStamp("Dialog LogCfgDlg");
  devicelink::CommsAbortFlag() = 0;
  hostlogs::LoadUnitFloatFlags(
      [](const std::string& section) { return platform::AppProfile().GetInt(section, "float", 0); });
  model_.SetModified(false);
  if (!Load()) Post([this] { EndDialog(ui::IDCANCEL); });
  return true;
}

// busy_ is always allocated, but it is shown and started only if its window is created. EndBusy
// destroys the window only if it exists.
void LogCfgDlg::StartBusy(const std::string& caption, const std::string& text, int steps) {
  busy_ = std::make_unique<dialogs::BusyDlg>(this);
  if (busy_->Create()) {
    busy_->ShowWindow(true);
    busy_->Start(caption, text, steps);
  }
}

void LogCfgDlg::EndBusy() {
  if (busy_ && busy_->HasWindow()) busy_->DestroyWindow();
  busy_.reset();
}

// Returns false only when the connection check fails. The read's own result is ignored, and
// whatever entries the model holds are shown.
bool LogCfgDlg::Load() {
  if (devicelink::CommsCheckConnected() != 0) return false;
  StartBusy("Loading", "Loading log configs", hostlogs::kMaxLogConfigs);
  {
    devicelink::LinkSession link;
    (void)hostlogs::ReadLogConfigs(link, model_, [this] { busy_->Step(); }, timings_);
  }
  devicelink::CommsRelease(false);
  EndBusy();
  if (model_.Current()) ShowCurrent();
  return true;
}

// showing_ is set around UpdateData(false) so the EN_CHANGE notifications caused by writing the
// fields are ignored by OnEdited instead of being fed back into the model.
void LogCfgDlg::ShowCurrent() {
  const hostlogs::LogConfigEntry* e = model_.Current();
  if (!e) return;
  unit_ = e->unit;
  days_ = e->days;
  hours_ = e->hours;
  minutes_ = e->minutes;
  SetItemText(kCfgPosition, model_.PositionText());
  Item(kCfgUpdate).Enable(model_.Modified());
  Item(kCfgAdd).Enable(model_.CanAdd());
  showing_ = true;
  UpdateData(false);
  showing_ = false;
}

void LogCfgDlg::OnEdited() {
  if (showing_ || !model_.Current()) return;
  // The read fails when a bound range is broken, for example minutes at 75, and then the model
  // keeps the old values.
  if (!UpdateData(true)) return;
  model_.EditCurrent(unit_, days_, hours_, minutes_);
  ShowCurrent();
}

bool LogCfgDlg::Validated() {
  const std::string warning = model_.Validate();
  if (warning.empty()) return true;
  ui::MessageBox(warning, "Log Config", platform::kMbOk | platform::kMbIconWarning, this);
  return false;
}

void LogCfgDlg::OnAdd() {
  if (!model_.CanAdd()) {
    ui::MessageBox(hostlogs::kMaxConfigsText, "Log Config", platform::kMbOk | platform::kMbIconWarning, this);
    return;
  }
  if (model_.Add()) ShowCurrent();
}

// The current entry must pass Validate before the dialog moves to the previous or next one.
void LogCfgDlg::OnStep(bool next) {
  if (!model_.Current() || !Validated()) return;
  if (next) model_.Next();
  else model_.Previous();
  ShowCurrent();
}

void LogCfgDlg::OnRemove() {
  const hostlogs::LogConfigEntry* e = model_.Current();
  if (!e) return;
  // Confirmation is asked only when the entry being removed is the last one left.
  if (model_.Entries().size() == 1 &&
      ui::MessageBox("Delete last config?", "Log Config", platform::kMbYesNo | platform::kMbIconQuestion, this) !=
          platform::kIdYes)
    return;
  int r;
  {
    devicelink::LinkSession link;
    // The unit's slot is deleted first. If that fails, the model keeps the entry and the link is
    // released.
    r = hostlogs::DeleteLogConfig(link, e->slot, timings_);
  }
  if (r != 0) {
    devicelink::CommsRelease(false);
    return;
  }
  model_.RemoveCurrent();
  // Removing the last entry ends the dialog.
  if (model_.Entries().empty()) {
    EndDialog(ui::IDCANCEL);
    return;
  }
  ShowCurrent();
}

void LogCfgDlg::OnUpdate() {
  if (!model_.Current() || !Validated()) return;
  // The busy box takes one step per entry written.
  StartBusy("Saving", "Saving log configs", static_cast<int>(model_.Entries().size()));
  hostlogs::LogConfigWriteResult w;
  {
    devicelink::LinkSession link;
    w = hostlogs::WriteLogConfigs(link, model_, [this] { busy_->Step(); }, timings_);
  }
  if (w.result != 0) devicelink::CommsRelease(false);
  // ShowCurrent runs after the write, so Update's enabled state reflects which entries are still
  // modified.
  ShowCurrent();
  EndBusy();
  if (!w.notConfirmed.empty()) {
    // The unit does not list what was sent: saying nothing would leave the
    // user believing the configuration is in place.
    std::string slots;
    // Slots are shown counting from 1: unconfirmed slots 0 and 2 read "1, 3".
    for (int slot : w.notConfirmed) slots += (slots.empty() ? "" : ", ") + std::to_string(slot + 1);
    ui::MessageBox("The unit did not keep log config " + slots + ".\nIt is still marked as changed.", "Log Config",
                   platform::kMbOk | platform::kMbIconWarning, this);
  }
}

void LogCfgDlg::OnExit() {
  // Changes are dropped only after the user confirms.
  if (model_.Modified() &&
      ui::MessageBox("Ignore changes?", "Log Config", platform::kMbYesNo | platform::kMbIconQuestion, this) !=
          platform::kIdYes)
    return;
  EndDialog(ui::IDCANCEL);
}

}  // namespace monitor
