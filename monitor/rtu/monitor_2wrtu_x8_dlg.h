#pragma once
// "Monitor Two-Wire RTUx8": the capacitor voltages, input counts and
// outputs of an RTUx8 connected to the PC, polled once a second, with On
// and Off for each output in use. "Layout" steps through five arrangements
// of the points; "Show IDs" labels them by RTU id. The exchanges run on a
// worker, one link session each.
// Template 488, opened by the main dialog's "&Monitor" for an RTUx8; its
// slots in use come from devicelink::ConnectedRtu() at opening.
#include <array>
#include <optional>
#include <string>

#include "monitor/engine/rtu/rtu_x8_arrangement.h"
#include "monitor/rtu/rtu_monitor_dlg_base.h"

namespace monitor {

enum Monitor2WRtuX8Ids : int {
  kMonitor2WRtuX8DlgId = 488,
  kX8Layout = 3603,
  kX8ShowIds = 3947,
  kX8Units = 3723,
  kX8Group = 4963,
  kX8ArrangementUnit = 4968,
  kX8InputLabel = 5000,   // + input number 1..16
  kX8InputValue = 5020,   // + input number
  kX8OutputLabel = 5040,  // + output number
  kX8OutputValue = 5060,  // + output number
  kX8CapLabel = 5080,     // + capacitor 1..4
  kX8CapValue = 5085,
  kX8CapUnit = 5090,
};

// The "On" and "Off" buttons of output n (1..16).
int RtuX8OnButton(int output);
int RtuX8OffButton(int output);

class Monitor2WRTUX8Dlg : public RtuMonitorDlgBase {
public:
  Monitor2WRTUX8Dlg(ui::Dialog* parent, RtuMonitorOpening opening);
  static ui::DialogTemplate MakeTemplate();

  int LayoutNumber() const { return layout_; }
  int InUseMask() const { return inUseMask_; }

protected:
  bool OnInitDialog() override;
  void Show(const RtuPollResult& result) override;

private:
  void OnLayout();
  void Arrange();
  void ShowOutputs();
  void ShowInputs();
  void QueueOutputCommand(int output, bool on);

  RtuX8OutputRequests requests_;
  int inUseMask_ = 0;
  int firstRtuId_ = 0;
  bool showIds_ = false;
  int layout_ = 0;
  std::array<int, kRtuX8Points> inputCounts_{};
  std::optional<RtuX8OutputWords> outputWords_;
};

int OpenRtuX8Monitor(ui::Dialog* parent, RtuMonitorOpening opening);

}  // namespace monitor
