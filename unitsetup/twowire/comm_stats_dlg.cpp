// "Check Live Comms" (comm_stats_dlg.h).
#include "unitsetup/twowire/comm_stats_dlg.h"

#include "devicelink/link/link_session.h"
#include "devicelink/link/link_state.h"
#include "platform/clock.h"
#include "sysdef/state/control_mode.h"

namespace unitsetup {

using ui::ControlKind;
using ui::Ctl;

namespace {

// Shows the host's field-bus statistics, refreshed on a timer. OnInitDialog picks the two-wire or
// the other command set, creates the tracker and starts the polling timer. Each tick sends the
// stats command in a link session, reads reply lines until a read fails, feeds each parsed line to
// the tracker and redraws the header and both columns. Restart clears the host's counters and
// restarts the tracker; cancel stops polling. Reply lines are read up to this size with a 200 ms
// timeout, and polls are 4 s apart.
constexpr int kReplySize = 201;
constexpr uint32_t kReplyTimeoutMs = 200;
constexpr uint32_t kPollMs = 4000;

// There are eight rows: six counters, then the seconds and rate rows that ShowColumn fills from
// ids[6] and ids[7].
const char* const kRowLabels[] = {"Normal messages sent",
                                  "Error messages sent",
                                  "Messages received that appear valid",
                                  "Messages received and acted on",
                                  "Messages which failed after header",
                                  "Messages which failed during header",
                                  "Seconds running",
                                  "Messages received per second"};

ui::DialogTemplate CommStatsTemplate() {
  ui::DialogTemplate t{kCommStatsDlgId, "Check Live Comms", 8, 300, 160, {}};
  t.controls.push_back(Ctl(kCommStatsHeader, ControlKind::Static, "", 7, 7, 286, 10));
  t.controls.push_back(Ctl(-1, ControlKind::Static, "Lifetime", 170, 22, 55, 10, ui::kRight));
  t.controls.push_back(Ctl(-1, ControlKind::Static, "Recent", 235, 22, 55, 10, ui::kRight));
  for (int row = 0; row < 8; ++row) {
    const int y = 36 + row * 12;
    // Only the sixth label gets an id, so that it can be renamed under Modbus control.
    t.controls.push_back(Ctl(row == 5 ? kCommStatsRow6Label : -1, ControlKind::Static, kRowLabels[row], 7, y, 160, 10));
    t.controls.push_back(Ctl(kLifetimeTextIds[static_cast<std::size_t>(row)], ControlKind::Static, "", 170, y, 55, 10,
                             ui::kRight));
    t.controls.push_back(
        Ctl(kRecentTextIds[static_cast<std::size_t>(row)], ControlKind::Static, "", 235, y, 55, 10, ui::kRight));
  }
  t.controls.push_back(Ctl(kCommStatsRestart, ControlKind::PushButton, "Restart Statistics", 7, 139, 80, 14));
  t.controls.push_back(Ctl(ui::IDOK, ControlKind::DefPushButton, "OK", 243, 139, 50, 14));
  return t;
}

}  // namespace

CommStatsDlg::CommStatsDlg(ui::Dialog* parent) : ui::Dialog(CommStatsTemplate(), parent, "CommStatsDlg") {
  On(ui::BN_CLICKED, kCommStatsRestart, [this] { OnRestart(); });
}

bool CommStatsDlg::OnInitDialog() {
  twoWire_ = devicelink::LinkLinkType() == devicelink::DeviceType::TwoWireHost;
  if (twoWire_ && sysdef::ControlModes().controlMode.load() == sysdef::kControlModbus)
    SetItemText(kCommStatsRow6Label, "Messages attempted to receive");
  // ~0u marks every counter as not yet shown, so the first ShowColumn writes all six.
  shownLifetime_.fill(~0u);
  shownRecent_.fill(~0u);
  tracker_ = std::make_unique<CommStatsTracker>(platform::GetClock().Now());
  ShowColumn(tracker_->Lifetime(), kLifetimeTextIds, shownLifetime_);
  ShowColumn(tracker_->Recent(), kRecentTextIds, shownRecent_);
  stopped_ = false;
  // Tries up to eight ids, 29 apart, until SetTimer returns nonzero; timerId_ stays 0 if every
  // attempt fails.
  for (int k = 0; k < 8 && timerId_ == 0; ++k) timerId_ = SetTimer(kCommStatsTimerId + 29 * k, kPollMs);
  return true;
}

void CommStatsDlg::OnTimer(int id) {
  // Ticks after cancel, or from another timer, are ignored. A failed send skips this poll until
  // the next tick.
  if (stopped_ || id != timerId_) return;
  devicelink::LinkSession link;
  if (link.Send(twoWire_ ? "w2s stats" : "show stats") != devicelink::LinkResult::Ok) return;
  std::string line;
  // Each tick reads until a read fails or times out, so it consumes the whole reply. Empty lines
  // and lines without six numbers are skipped.
  while (link.ReadLine(line, kReplySize, kReplyTimeoutMs) == devicelink::LinkResult::Ok) {
    if (line.empty()) continue;
    const std::optional<StatsLine> stats = ParseStatsLine(line);
    if (!stats) continue;
    tracker_->Feed(*stats, platform::GetClock().Now());
    SetItemText(kCommStatsHeader, tracker_->Header());
    ShowColumn(tracker_->Lifetime(), kLifetimeTextIds, shownLifetime_);
    ShowColumn(tracker_->Recent(), kRecentTextIds, shownRecent_);
  }
}

void CommStatsDlg::ShowColumn(const StatsColumn& column, const std::array<int, 8>& ids,
                              std::array<uint32_t, kStatCounters>& shown) {
  const StatsColumnTexts texts = ColumnTexts(column);
  for (std::size_t i = 0; i < kStatCounters; ++i) {
    // Counters equal to what was last shown are not rewritten, but seconds and rate are always
    // rewritten.
    if (column.values[i] == shown[i]) continue;
    SetItemText(ids[i], texts.values[i]);
    shown[i] = column.values[i];
  }
  SetItemText(ids[6], texts.seconds);
  SetItemText(ids[7], texts.rate);
}

void CommStatsDlg::OnRestart() {
  {
    devicelink::LinkSession link;
    // The send's result is ignored and the tracker restarts anyway, so the next line read becomes
    // the new zero.
    static_cast<void>(link.Send(twoWire_ ? "w2s clear stats" : "clear stats"));
  }
  tracker_->Restart(platform::GetClock().Now());
}

void CommStatsDlg::OnCancel() {
  // stopped_ is set before the timer is killed, so a tick already queued does nothing.
  stopped_ = true;
  if (timerId_ != 0) KillTimer(timerId_);
  EndDialog(ui::IDCANCEL);
}

}  // namespace unitsetup
