#pragma once
// Which dialog "Con&figure Controller" and "&Playback" open, by the control
// mode and the link type of the connected device.
#include <string>

namespace hostcfg {

enum class ControllerDialog { IvcSetup, ParallelMapLauncher, MappingDesigner, ModbusSetup, Elgal, HostId, NoMode };

struct ControllerChoice {
  ControllerDialog dialog = ControllerDialog::NoMode;
  std::string name;           // the dialog's class name
  int launcherMode = 0;       // ParallelMapLauncher: 1 interface, 2 playback
  int ivcVariant = -1;        // IVC setup: the variant to set first (-1: leave it)
  bool playbackFlag = false;  // the playback-setup flag while the dialog runs
};

extern const char* const kNoControlModeText;

// `twoWireHost`: the link type is the two-wire host's.
ControllerChoice ChooseControllerDialog(int controlMode, bool twoWireHost, bool playback);

}  // namespace hostcfg
