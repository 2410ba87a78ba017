#pragma once
// "Advanced Two-wire Settings" (dialog 440): a two-wire host's line
// settings, read when it opens and all written on Update when one changed.
// The rules and the host exchanges are hostcfg/logic/host/two_wire_settings.h's.
#include <array>

#include "hostcfg/host_maintenance_context.h"
#include "hostcfg/logic/host/two_wire_settings.h"
#include "ui/dialog.h"

namespace hostcfg {

enum Misc2WireDlgIds : int {
  kMisc2WireDlgId = 440,
  kM2Cycle = 3568,
  kM2CycleLabel = 4466,
  kM2CycleHint = 4468,
  kM2Slots = 3528,
  kM2Width = 3542,
  kM2Awol = 3561,
  kM2AwolLabel = 3867,
  kM2AwolHint = 3868,
  kM2Stagger = 3949,
  kM2StaggerRate = 3549,
  kM2TripCurrent = 3581,
  kM2TripPeriod = 3584,
  kM2CutMark = 4780,
};
// The typed fields in checking order.
constexpr std::array<int, 7> kM2Fields = {kM2Cycle, kM2Slots, kM2Width, kM2Awol, kM2StaggerRate, kM2TripCurrent,
                                         kM2TripPeriod};

class Misc2WireDlg : public ui::Dialog {
public:
  Misc2WireDlg(ui::Dialog* parent, HostMaintenanceContext context);
  static ui::DialogTemplate MakeTemplate();
  const TwoWireSettings& Read() const { return read_; }

protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

private:
  void EnableByVersion(const std::string& version);
  void CutShort(const std::string& version);

  HostMaintenanceContext context_;
  TwoWireSettings read_;
  std::string version_;
};

}  // namespace hostcfg
