#pragma once
// "Check Live Comms": the connected host's field-bus message statistics,
// polled every 4 seconds while the dialog is open.
#include <array>
#include <memory>

#include "ui/dialog.h"
#include "unitsetup/twowire/comm_stats.h"

namespace unitsetup {

enum CommStatsIds : int {
  kCommStatsDlgId = 477,
  kCommStatsHeader = 4669,
  kCommStatsRestart = 4644,
  kCommStatsRow6Label = 4670,
  kCommStatsTimerId = 66,
};
// The Lifetime and Recent texts: six counters, seconds, rate.
inline constexpr std::array<int, 8> kLifetimeTextIds = {4663, 4664, 4665, 4666, 4667, 4668, 4681, 4684};
inline constexpr std::array<int, 8> kRecentTextIds = {4686, 4687, 4688, 4689, 4700, 4701, 4702, 4704};

class CommStatsDlg : public ui::Dialog {
public:
  explicit CommStatsDlg(ui::Dialog* parent);
  bool OnInitDialog() override;
  void OnTimer(int id) override;
  void OnCancel() override;
  int TimerId() const { return timerId_; }

private:
  void OnRestart();
  void ShowColumn(const StatsColumn& column, const std::array<int, 8>& ids, std::array<uint32_t, kStatCounters>& shown);

  bool twoWire_ = false;
  bool stopped_ = false;
  int timerId_ = 0;
  std::unique_ptr<CommStatsTracker> tracker_;
  // What each column shows, so unchanged counters are not rewritten; all
  // ones at first so every value is written once.
  std::array<uint32_t, kStatCounters> shownLifetime_{};
  std::array<uint32_t, kStatCounters> shownRecent_{};
};

}  // namespace unitsetup
