// The dialog each control mode's "Con&figure Controller" and "&Playback" open.
#include <gtest/gtest.h>

#include "hostcfg/logic/host/controller_dispatch.h"

namespace {

using namespace hostcfg;

// Checks ChooseControllerDialog against a table of inputs (control mode, two-wire link, playback)
// and compares each result's dialog name, launcher mode, IVC variant and playback flag. In the
// table, modes 3 and 4 switch to ParallelMapLauncher on a two-wire link, and playback sets the
// flag for mode 3 off a two-wire link. Mode -1 gives an empty name, and mode 9 yields NoMode.
TEST(ControllerDispatch, ByControlModeAndLinkType) {
  struct Row {
    int mode;
    bool twoWire;
    bool playback;
    const char* name;
    int launcher;
    int variant;
    bool flag;
  } rows[] = {
      {0, false, false, "IVC64Dlg", 0, 2, false},
      {1, false, false, "IVC64Dlg", 0, 1, false},
      {2, false, false, "IVC64Dlg", 0, 0, false},
      {3, false, false, "TavixIVCDlg", 0, -1, false},
      {3, true, false, "ParallelMapLauncher", 1, -1, false},
      {3, false, true, "TavixIVCDlg", 0, -1, true},
      {4, true, true, "ParallelMapLauncher", 2, -1, false},
      {4, false, false, "CModbusDlg", 0, -1, false},
      {5, false, false, "ElgalDlg", 0, -1, false},
      {6, false, false, "CHostIdDlg", 0, -1, false},
      {-1, false, true, "", 0, -1, false},
  };
  for (const Row& r : rows) {
    const ControllerChoice c = ChooseControllerDialog(r.mode, r.twoWire, r.playback);
    // Several rows share a dialog name, so the inputs are streamed to tell a failing row apart.
    EXPECT_EQ(c.name, r.name) << r.mode << r.twoWire << r.playback;
    EXPECT_EQ(c.launcherMode, r.launcher) << r.name;
    EXPECT_EQ(c.ivcVariant, r.variant) << r.name;
    EXPECT_EQ(c.playbackFlag, r.flag) << r.name << r.playback;
  }
  EXPECT_EQ(ChooseControllerDialog(9, false, false).dialog, ControllerDialog::NoMode);
}

}  // namespace
