#pragma once
// The Elgal configuration dialog, opened from "&Elgal Configuration" on a
// Kestrum unit and from "Con&figure Controller" / "&Playback" in the Elgal
// control mode, with the identified device and the host restart.
#include "ui/dialog.h"

namespace app {

int LaunchElgalDialog();

}  // namespace app
